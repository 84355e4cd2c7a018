#include "pipe_catalog.h"

#include "formula_db.h"
#include "ini_file.h"

#include <cmath>

namespace {

const QString DitchTrapezoid = QStringLiteral("梯形明沟");

} // namespace

QStringList SplitPipeList(const QString& text)
{
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('|'));
}

PipeCatalog::PipeCatalog(FormulaDb& db, const QString& customPipeFile) : m_db(db), m_customPipeFile(customPipeFile) {}

QStringList PipeCatalog::materialList() const
{
    QStringList list;
    m_db.query(QStringLiteral("SELECT * FROM pipe"));
    for (; !m_db.eof(); m_db.next())
        list.append(m_db.text(QStringLiteral("PipeName")));

    const IniFile custom(m_customPipeFile);
    const QStringList sections = custom.sections();
    for (auto it = sections.crbegin(); it != sections.crend(); ++it) {
        if (!list.contains(*it, Qt::CaseInsensitive))
            list.append(*it);
    }
    return list;
}

PipeParams PipeCatalog::LookupPipeParams(const QString& name) const
{
    const IniFile custom(m_customPipeFile);
    if (!custom.hasSection(name))
        return LookupDbPipeParams(name);

    PipeParams p;
    p.name = name;
    p.nominal = SplitPipeList(custom.value(name, QStringLiteral("Diamter")));
    p.inner = SplitPipeList(custom.value(name, QStringLiteral("InnerDiamter")));
    p.prefix = custom.value(name, QStringLiteral("Prefix"));
    bool ok = false;
    const double roughness = custom.value(name, QStringLiteral("CrudeRadio")).toDouble(&ok);
    p.roughness = ok && std::isfinite(roughness) ? roughness : 0;
    p.pipeType = custom.value(name, QStringLiteral("PipeType"));
    return p;
}

PipeParams PipeCatalog::LookupDbPipeParams(const QString& name) const
{
    PipeParams p;
    p.name = name;
    m_db.query(QStringLiteral("SELECT * FROM pipe WHERE PipeName = ?"), {name});
    if (m_db.eof())
        return p;
    p.nominal = SplitPipeList(m_db.text(QStringLiteral("Diamter")));
    p.inner = SplitPipeList(m_db.text(QStringLiteral("InnerDiamter")));
    p.prefix = m_db.text(QStringLiteral("Prefix"));
    p.roughness = m_db.real(QStringLiteral("CrudeRadio"));
    p.pipeType = m_db.text(QStringLiteral("PipeType"));
    return p;
}

QStringList PipeCatalog::CopyForTool(const QStringList& mainList, int mainIndex, int* selectedIndex)
{
    QStringList copy = mainList;
    if (!copy.isEmpty() && copy.last() == DitchTrapezoid) {
        copy.removeLast();
        if (!copy.isEmpty())
            copy.removeLast();
    }
    int selected = mainIndex >= 0 && mainIndex < copy.size() ? mainIndex : -1;
    if (selected < 0 && !copy.isEmpty())
        selected = 0;
    if (selectedIndex)
        *selectedIndex = selected;
    return copy;
}
