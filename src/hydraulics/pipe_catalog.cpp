/*
 * Builds the pipe material list and each material's diameter data from two sources: the formula
 * database table pipe and the custom INI file at m_customPipeFile. materialList merges both
 * sources by case-folded name. LookupPipeParams prefers a custom section and otherwise falls
 * through to LookupDbPipeParams. Both lookups fill PipeParams and then run paramsFault over the
 * result. The INI file is opened again on every call, and the database is read through m_db's
 * cursor in the order query, then eof/text/real, then next.
 */
#include "pipe_catalog.h"

#include "formula_db.h"
#include "ini_file.h"

#include <QSet>

#include <cmath>

namespace {

const QString DitchTrapezoid = QStringLiteral("梯形明沟");
const QString DitchRect = QStringLiteral("矩形明沟");
// Used only to name the file in messages; the path actually read is m_customPipeFile.
const QString CustomFileName = QStringLiteral("自定义管道.ini");

// The two ditch entries are no materials: a custom section of that name would turn a roof
// calculation into a ditch calculation.
bool isDitchName(const QString& name)
{
    return name == DitchRect || name == DitchTrapezoid;
}

// First fault of a diameter list: a piece that is no number or not above zero.
QString listFault(const QString& where, const QString& key, const QStringList& pieces)
{
    // The position in the message is 1-based: pieces {"50","x"} give 第2项“x”.
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        bool ok = false;
        const double x = pieces[i].toDouble(&ok);
        // isfinite rejects infinite or NaN values even when the text converts.
        if (!ok || !std::isfinite(x))
            return QStringLiteral("%1的 %2 第%3项“%4”不是数值").arg(where, key).arg(i + 1).arg(pieces[i]);
        if (x <= 0)
            return QStringLiteral("%1的 %2 第%3项“%4”不大于 0").arg(where, key).arg(i + 1).arg(pieces[i]);
    }
    return {};
}

// roughnessText is the value as it stands in the source (empty when the key is missing).
QString paramsFault(const QString& where, const PipeParams& p, const QString& roughnessText)
{
    // Checks run in a fixed order and the first failure is returned: empty nominal list, unequal
    // counts, a bad nominal piece, a bad inner piece, then roughness.
    if (p.nominal.isEmpty())
        return QStringLiteral("%1没有公称直径（Diamter）").arg(where);
    // Example: nominal "50|75|110" with inner "46|70" gives 3 against 2 and stops here, before any
    // piece is checked.
    if (p.nominal.size() != p.inner.size())
        return QStringLiteral("%1的公称直径（Diamter，%2个）与内径（InnerDiamter，%3个）个数不等")
            .arg(where)
            .arg(p.nominal.size())
            .arg(p.inner.size());
    QString fault = listFault(where, QStringLiteral("Diamter"), p.nominal);
    if (fault.isEmpty())
        fault = listFault(where, QStringLiteral("InnerDiamter"), p.inner);
    if (!fault.isEmpty())
        return fault;
    // Roughness is judged from its text, not from p.roughness, because a missing or unparsable
    // value is stored there as 0 and could not be told from a written 0.
    if (roughnessText.trimmed().isEmpty())
        return QStringLiteral("%1没有粗糙系数（CrudeRadio）").arg(where);
    bool ok = false;
    const double n = roughnessText.toDouble(&ok);
    if (!ok || !std::isfinite(n))
        return QStringLiteral("%1的 CrudeRadio“%2”不是数值").arg(where, roughnessText);
    if (n <= 0)
        return QStringLiteral("%1的 CrudeRadio“%2”不大于 0").arg(where, roughnessText);
    return {};
}

} // namespace

QStringList SplitPipeList(const QString& text)
{
    // QString::split on an empty text would give one empty piece, which listFault would report as
    // no number; returning no pieces lets paramsFault report 没有公称直径 instead.
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('|'));
}

PipeCatalog::PipeCatalog(FormulaDb& db, const QString& customPipeFile) : m_db(db), m_customPipeFile(customPipeFile) {}

QStringList PipeCatalog::materialList(QStringList* ignored) const
{
    QStringList list;
    // Case-folded names already listed: a linear search per section made large custom files
    // take quadratic time.
    QSet<QString> listed;
    // Database names are appended as stored, without checking them against each other; only custom
    // sections are tested against listed.
    m_db.query(QStringLiteral("SELECT * FROM pipe"));
    for (; !m_db.eof(); m_db.next()) {
        list.append(m_db.text(QStringLiteral("PipeName")));
        listed.insert(list.constLast().toCaseFolded());
    }

    const IniFile custom(m_customPipeFile);
    const QStringList sections = custom.sections();
    // Walking backwards means that, of two custom sections differing only in letter case, the
    // later one in the file is listed.
    for (auto it = sections.crbegin(); it != sections.crend(); ++it) {
        if (isDitchName(*it)) {
            if (ignored)
                ignored->append(QStringLiteral("%1 中的“%2”是明沟的名称，不能作为管材，已忽略")
                                    .arg(CustomFileName, *it));
            continue;
        }
        const QString key = it->toCaseFolded();
        if (!listed.contains(key)) {
            listed.insert(key);
            list.append(*it);
        }
    }
    return list;
}

PipeParams PipeCatalog::LookupPipeParams(const QString& name) const
{
    const IniFile custom(m_customPipeFile);
    // A ditch name always goes to the database, even when the custom file has such a section,
    // matching materialList, which leaves those sections out.
    if (isDitchName(name) || !custom.hasSection(name))
        return LookupDbPipeParams(name);

    PipeParams p;
    p.name = name;
    p.nominal = SplitPipeList(custom.value(name, QStringLiteral("Diamter")));
    p.inner = SplitPipeList(custom.value(name, QStringLiteral("InnerDiamter")));
    p.prefix = custom.value(name, QStringLiteral("Prefix"));
    bool ok = false;
    const QString roughnessText = custom.value(name, QStringLiteral("CrudeRadio"));
    const double roughness = roughnessText.toDouble(&ok);
    // An unparsable roughness is stored as 0; paramsFault reports it from roughnessText.
    p.roughness = ok && std::isfinite(roughness) ? roughness : 0;
    p.pipeType = custom.value(name, QStringLiteral("PipeType"));
    p.fault = paramsFault(QStringLiteral("%1 中管材“%2”").arg(CustomFileName, name), p, roughnessText);
    return p;
}

PipeParams PipeCatalog::LookupDbPipeParams(const QString& name) const
{
    PipeParams p;
    p.name = name;
    m_db.query(QStringLiteral("SELECT * FROM pipe WHERE PipeName = ?"), {name});
    // An unknown name returns only the name, with empty lists and an empty fault.
    if (m_db.eof())
        return p;
    p.nominal = SplitPipeList(m_db.text(QStringLiteral("Diamter")));
    p.inner = SplitPipeList(m_db.text(QStringLiteral("InnerDiamter")));
    p.prefix = m_db.text(QStringLiteral("Prefix"));
    p.roughness = m_db.real(QStringLiteral("CrudeRadio"));
    p.pipeType = m_db.text(QStringLiteral("PipeType"));
    p.fault = paramsFault(QStringLiteral("公式数据库中管材“%1”").arg(name), p, m_db.text(QStringLiteral("CrudeRadio")));
    return p;
}

QStringList PipeCatalog::CopyForTool(const QStringList& mainList, int mainIndex, int* selectedIndex)
{
    QStringList copy = mainList;
    // The entry before 梯形明沟 is dropped without comparing its text.
    if (!copy.isEmpty() && copy.last() == DitchTrapezoid) {
        copy.removeLast();
        if (!copy.isEmpty())
            copy.removeLast();
    }
    // Example: a list of 5 ending in the two ditch entries becomes 3; mainIndex 4 is then out of
    // range, so selection falls to 0; an empty copy gives -1.
    int selected = mainIndex >= 0 && mainIndex < copy.size() ? mainIndex : -1;
    if (selected < 0 && !copy.isEmpty())
        selected = 0;
    if (selectedIndex)
        *selectedIndex = selected;
    return copy;
}
