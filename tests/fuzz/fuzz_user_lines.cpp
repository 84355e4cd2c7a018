// Input: the bytes of a user formula file. Its lines go through the line readers, the initials
// and the region pair list, and build the city formula sets of a copy of the fixture database:
// nothing crashes, the readers agree with each other, and a set never holds a deleted id twice.
#include "app_config.h"
#include "app_error.h"
#include "city_formula_set.h"
#include "formula_db.h"
#include "gbk.h"
#include "pair_list.h"
#include "pinyin.h"
#include "test_config.h"
#include "user_formula_lines.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(text));
    std::abort();
}

FormulaDb& database()
{
    // The connection locks its file: work on a copy. Opening derives the key, so it is done once;
    // the open connection keeps reading the copy after its folder is gone, even when a run aborts.
    static FormulaDb db;
    if (!db.isOpen()) {
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("storm.db"));
        if (!QFile::copy(QStringLiteral(NIMBREL_FIXTURE_DB), copy))
            fail("cannot copy", QStringLiteral(NIMBREL_FIXTURE_DB));
        db.open(copy, QByteArray(AppConfig::DatabasePassPhrase));
        FormulaList formulas;
        LoadCityFormulas(db, {}, QStringLiteral("某省"), QStringLiteral("某市"), formulas);
        if (formulas.empty())
            fail("no formulas in", QStringLiteral(NIMBREL_FIXTURE_DB));
    }
    return db;
}

void checkInitials(const QString& name)
{
    const QString initials = PinyinInitials(name);
    if (initials.contains(u'[') || initials.contains(u']'))
        fail("brackets in initials", name);
    if (initials.size() > Gbk::encode(name).size())
        fail("initials longer than the name's bytes", name);
    // ASCII, or 80 (the euro sign of code page 936, a single byte kept as it is).
    for (QChar c : initials) {
        if (c.unicode() > 0x80)
            fail("initials hold a byte of a double-byte character", name);
    }
    // The initials of a name are those of its characters one after another.
    if (name != QStringLiteral("重庆")) {
        QString joined;
        for (qsizetype i = 0; i < name.size(); ++i) {
            const qsizetype n =
                name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate() ? 2 : 1;
            joined += PinyinInitials(name.mid(i, n));
            i += n - 1;
        }
        if (joined != initials)
            fail("initials are not those of the characters", name);
    }
    const QString key = SearchKey(name);
    for (QChar c : key) {
        if (c >= u'a' && c <= u'z')
            fail("lower-case letter in search key", name);
    }
}

void checkLineReaders(const QStringList& lines)
{
    qsizetype firstDeleted = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const QStringList fields = SplitFields(line);
        if (fields.isEmpty() || fields.join(u'|') != line)
            fail("SplitFields", line);
        const bool deleted = !IsSkippedLine(line) && fields.constFirst().trimmed() == QLatin1String("0");
        if (IsDeletedIdsLine(line) != deleted)
            fail("IsDeletedIdsLine", line);
        if (deleted && firstDeleted < 0)
            firstDeleted = i;
    }
    const QStringList ids = DeletedIds(lines);
    if (ids != (firstDeleted < 0 ? QStringList() : SplitFields(lines[firstDeleted]).mid(1)))
        fail("DeletedIds", lines.join(u'\n'));
    (void)DeletedIdsForCityList(lines);
}

void checkPairList(const QStringList& lines)
{
    PairList list;
    QStringList added;
    for (const QString& line : lines) {
        for (const QString& field : SplitFields(line)) {
            if (added.size() >= 64)
                break;
            const QString name = field.trimmed();
            list.addName(name);
            added.append(name);
            checkInitials(name);
        }
    }
    const QStringList entries = list.entries();
    for (qsizetype i = 1; i < entries.size(); ++i) {
        if (QString::compare(entries[i - 1], entries[i], Qt::CaseInsensitive) >= 0)
            fail("pair list not sorted", entries.join(u'\n'));
    }
    for (const QString& name : added) {
        const QString entry = PinyinInitials(name) + u'=' + name;
        if (!entries.contains(entry, Qt::CaseInsensitive))
            fail("name missing from the pair list", name);
        const QStringList found = list.namesMatching(PinyinInitials(name));
        if (list.containsName(name) && !found.contains(name))
            fail("name not found by its initials", name);
    }
}

void checkCityFormulas(const QStringList& lines, const QString& province, const QString& city)
{
    FormulaList formulas;
    try {
        LoadCityFormulas(database(), lines, province, city, formulas);
    } catch (const AppError& e) {
        if (e.message().isEmpty())
            std::abort();
        return;
    }
    QSet<QString> ids;
    for (const auto& f : formulas) {
        if (ids.contains(f->id))
            fail("id listed twice", f->id);
        ids.insert(f->id);
    }
    for (const QString& id : DeletedIds(lines)) {
        if (ids.contains(id))
            fail("deleted id listed", id);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = Gbk::splitLines(Gbk::decodeFile(bytes));

    checkLineReaders(lines);
    checkPairList(lines);

    // The fixture's cities, and the place of the first formula line.
    const QString province = QStringLiteral("某省");
    for (const QString& city : {QStringLiteral("某市"), QStringLiteral("乙市")})
        checkCityFormulas(lines, province, city);
    for (const QString& line : lines) {
        const QStringList fields = SplitFields(line);
        if (!IsSkippedLine(line) && !IsDeletedIdsLine(line) && fields.size() >= 3) {
            checkCityFormulas(lines, fields[1].trimmed(), fields[2].trimmed());
            break;
        }
    }
    return 0;
}
