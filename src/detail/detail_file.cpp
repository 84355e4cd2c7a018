/*
 * Reads and writes the detailed-calculation data file. It holds a header line and then one line
 * per table column, each a comma-separated list that starts with the column title and continues
 * with one cell per segment. Saving builds these lines, encodes them as GBK, or as UTF-8 with a
 * byte-order mark when GBK would lose characters, and writes atomically. Loading decodes the
 * bytes, matches lines to columns by title, requires equal lengths, builds a SegmentTable and
 * checks its cells. Files marked version 1.00 get an extra-flow column of zeros.
 */
#include "detail_file.h"

#include "app_config.h"
#include "app_error.h"
#include "atomic_file.h"
#include "bounded_file.h"
#include "gbk.h"
#include "segment_input.h"

#include <QFileInfo>
#include <QHash>

namespace DetailFile {

namespace {

const QString Header = QStringLiteral("室外详细计算文件，版本号1.10，");
const QString KindMark = QStringLiteral("室外详细计算文件");
const QString OldVersionMark = QStringLiteral("版本号1.00");

bool blankOrControl(QChar c)
{
    // NUL is excluded because splitFields cuts each line at the first NUL.
    return c.unicode() >= 1 && c.unicode() <= 32;
}

bool needsQuotes(const QString& field)
{
    for (const QChar c : field) {
        // An empty field has no characters, so it is written with no quotes.
        if (c.unicode() <= 32 || c == QLatin1Char('"') || c == QLatin1Char(','))
            return true;
    }
    return false;
}

// Columns whose non-blank cells must be numbers for the table to be usable. The additional
// flow is left out: a text there counts as 0.
bool isNumberColumn(int col)
{
    return (col >= Col::Length && col <= Col::UnitFlow) || col == Col::DesignFlow ||
           (col >= Col::Slope && col <= Col::Drop);
}

void checkCells(const SegmentTable& t)
{
    for (int r = 1; r < t.rowCount(); ++r) {
        const QString number = trimCell(t.cell(r, Col::Number));
        const QString segment = number.isEmpty() ? QStringLiteral("第%1个管段").arg(r) : QStringLiteral("管段“%1”").arg(number);
        for (int c = 1; c < SegmentColumns::Count; ++c) {
            const QString& text = t.cell(r, c);
            if (isNumberColumn(c) && !isBlankCell(text) && !parseNumberText(text))
                throw AppError(QStringLiteral("%1的“%2”不是有效的数值：“%3”")
                                   .arg(segment, SegmentColumns::titles().at(c), text.left(40)));
        }
        const QString& material = t.cell(r, Col::Material);
        if (isDitchText(material)) {
            const bool trapezoid = isTrapezoidText(material);
            if (!material.contains(QStringLiteral("n=")) || (trapezoid && !material.contains(QStringLiteral("m="))))
                throw AppError(QStringLiteral("%1的明沟材质缺少%2：“%3”")
                                   .arg(segment, trapezoid ? QStringLiteral("粗糙系数n=或边坡系数m=")
                                                           : QStringLiteral("粗糙系数n="),
                                        material.left(40)));
        }
    }
}

} // namespace

QString quoteField(const QString& field)
{
    if (!needsQuotes(field))
        return field;
    QString quoted = field;
    // Example: a"b is written as "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QStringList splitFields(const QString& lineText, int maxFields)
{
    const qsizetype nul = lineText.indexOf(QChar(0));
    const QString line = nul >= 0 ? lineText.left(nul) : lineText; // the old reader stopped at NUL
    const qsizetype len = line.size();
    QStringList fields;
    qsizetype p = 0;
    auto skip = [&] {
        while (p < len && blankOrControl(line.at(p)))
            ++p;
    };
    auto add = [&](const QString& field) {
        // The field after the maxFields-th throws, so an oversized line aborts the load.
        if (fields.size() >= maxFields)
            throw AppError(QStringLiteral("文件中一行的数据超过%1个，无法载入").arg(maxFields));
        fields.append(field);
    };
    skip();
    while (p < len) {
        QString field;
        // Inside quotes, "" gives one quote; an unterminated quote runs to the end of the line.
        if (line.at(p) == QLatin1Char('"')) {
            ++p;
            while (p < len) {
                if (line.at(p) == QLatin1Char('"')) {
                    if (p + 1 < len && line.at(p + 1) == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                const qsizetype start = p;
                while (p < len && line.at(p) != QLatin1Char('"'))
                    ++p;
                field += QStringView(line).mid(start, p - start);
            }
        } else {
            const qsizetype start = p;
            // An unquoted field ends at a blank, a control character or a comma.
            while (p < len && line.at(p).unicode() > 32 && line.at(p) != QLatin1Char(','))
                ++p;
            field = line.mid(start, p - start);
        }
        add(field);
        skip();
        // "a,,b" gives a, an empty field and b; a trailing comma as in "a," adds a final empty
        // field.
        if (p < len && line.at(p) == QLatin1Char(',')) {
            if (p + 1 == len)
                add(QString());
            ++p;
            skip();
        }
    }
    return fields;
}

QStringList buildLines(const SegmentTable& table)
{
    QStringList lines;
    lines.reserve(SegmentColumns::Count + 1);
    lines.append(Header + QString::fromUtf8(AppConfig::MakerWebAddress));
    // The table is written column by column: row 0 holds the title, which parse uses to find the
    // column.
    for (int c = 0; c < SegmentColumns::Count; ++c) {
        QString line;
        for (int r = 0; r < table.rowCount(); ++r) {
            if (r > 0)
                line += QLatin1Char(',');
            line += quoteField(table.cell(r, c));
        }
        lines.append(line);
    }
    return lines;
}

QByteArray encode(const SegmentTable& table)
{
    QString text = buildLines(table).join(QStringLiteral("\r\n"));
    text += QStringLiteral("\r\n");
    const QByteArray gbk = Gbk::encode(text);
    // The round trip shows whether GBK kept every character.
    if (Gbk::decode(gbk) == text)
        return gbk;
    // A character GBK lacks would turn into "?": keep it, in UTF-8 marked by its byte-order mark.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

void save(const QString& path, const SegmentTable& table)
{
    writeFileAtomically(path, encode(table));
}

SegmentTable parse(const QByteArray& bytes, const SegmentTable& current)
{
    const QString text = Gbk::decodeFile(bytes);
    QStringList lines = Gbk::splitLines(text);
    // A distinct exception type lets callers tell a file of another kind from a broken data file.
    if (lines.isEmpty() || !lines.first().contains(KindMark))
        throw NotDetailFile{};
    if (text.contains(QChar(QChar::ReplacementCharacter)) || !QStringView(text).isValidUtf16())
        throw AppError(QStringLiteral("文件中有无法识别的字符（编码错误），无法载入"));

    // Adds an ExtraFlow line with one "0" per segment, counted from the third line's fields minus
    // its title.
    if (lines.first().contains(OldVersionMark) && lines.size() > 2) {
        const qsizetype n = splitFields(lines.at(2)).size();
        QString extra = SegmentColumns::titles().at(Col::ExtraFlow);
        for (qsizetype i = 1; i < n; ++i)
            extra += QStringLiteral(",0");
        lines.append(extra);
    }

    const QStringList& titles = SegmentColumns::titles();
    QHash<int, QStringList> columns;
    for (const QString& line : std::as_const(lines)) {
        QStringList fields = splitFields(line);
        if (fields.isEmpty())
            continue;
        // Lines with unknown titles are ignored; for a repeated title, the later line replaces the
        // earlier one.
        const int col = int(titles.indexOf(fields.first()));
        if (col >= 0)
            columns.insert(col, std::move(fields));
    }
    if (columns.isEmpty())
        throw AppError(QStringLiteral("文件中没有管段数据"));
    // The count includes the title field, so 2 means one segment.
    const qsizetype count = columns.cbegin().value().size();
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        if (it.value().size() != count)
            throw AppError(QStringLiteral("文件中各列的数据个数不一致，无法载入"));
    }
    if (count < 2)
        throw AppError(QStringLiteral("文件中没有管段数据"));

    SegmentTable table;
    // The totals come from the current table, not from the file.
    table.totalPipeLength = current.totalPipeLength;
    table.totalArea = current.totalArea;
    table.setRowCount(int(count));
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        for (qsizetype r = 1; r < count; ++r)
            table.setCell(int(r), it.key(), it.value().at(r));
    }
    if (!columns.contains(Col::Number))
        table.renumber();
    checkCells(table);
    return table;
}

SegmentTable load(const QString& path, const SegmentTable& current)
{
    return parse(readBoundedFile(path, FileLimits::DetailData), current);
}

QString withTxtExtension(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // dot > 0 keeps a leading-dot name whole: ".cfg" gives ".cfg.txt", "a.dat" gives "a.txt", and
    // "a" gives "a.txt".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString folder = path.left(path.size() - name.size());
    return folder + base + QStringLiteral(".txt");
}

} // namespace DetailFile
