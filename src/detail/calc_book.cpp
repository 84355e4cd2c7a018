/*
 * Builds an .xlsx calculation book from a zipped template whose XML parts mark values with
 * comments such as "<!--name-->". buildCalcBook unpacks the template into a temporary folder and
 * splits each part once into literal and placeholder pieces. It renders one fragment per segment
 * from the Row_ parts into sharedStrings.xml and sheet1.xml, fills in the last row and the
 * creation time, and deletes the Row_ parts. Finally it checks that every .xml and .rels part
 * parses, zips the folder and returns the bytes. Table text goes through appendXmlText, plain
 * numbers stay numeric cells, and row heights are estimated from the wrapped text.
 */
#include "calc_book.h"

#include "app_error.h"
#include "atomic_file.h"
#include "bounded_file.h"
#include "numbers.h"
#include "zip_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <functional>

namespace {

// The template and each of its parts are small; the finished sheet of a long chain is not.
constexpr qint64 TemplateLimit = 16LL * 1024 * 1024;
// Bounds each unpacked part, each part read back, and the packed book itself.
constexpr qint64 PartLimit = 256LL * 1024 * 1024;

// Rows 1–13 of the sheet are fixed, 31 shared strings come before the segments' own.
constexpr int FixedRows = 13;
// Segment r's three strings get indices 3r+28 to 3r+30, so segment 1 uses 31, 32 and 33, directly
// after the fixed 0–30.
constexpr int FixedStrings = 31;

const QString SharedStringsPart = QStringLiteral("xl/sharedStrings.xml");
const QString RowStringsPart = QStringLiteral("xl/Row_sharedStrings.xml");
const QString SheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
const QString RowSheetPart = QStringLiteral("xl/worksheets/Row_sheet1.xml");
const QString WorkbookPart = QStringLiteral("xl/workbook.xml");
const QString CorePart = QStringLiteral("docProps/core.xml");

[[noreturn]] void damaged(const QString& why)
{
    throw AppError(QStringLiteral("计算书模板已损坏：%1").arg(why));
}

QString cellText(const QStringList& row, int column)
{
    // A short row counts its missing cells as empty.
    return column < row.size() ? row.at(column) : QString();
}

// Blank as the table sees it: nothing but blanks and control characters.
bool isBlank(const QString& text)
{
    // An empty text is blank too, because all_of holds on an empty range.
    return std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.unicode() <= 0x20; });
}

bool isHex(QChar ch)
{
    return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
}

// Spreadsheet programs read "_xHHHH_" in a text as an escaped character.
bool looksLikeEscape(QStringView text, qsizetype i)
{
    // Needs seven characters starting at i: "_x0041_" at i = 0 in a 7-character text passes, since
    // i+6 = 6 < 7.
    if (i + 6 >= text.size() || text[i + 1] != u'x' || text[i + 6] != u'_')
        return false;
    return isHex(text[i + 2]) && isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]);
}

// Table texts and names are user data: reserved characters are escaped, characters XML 1.0 does
// not allow are dropped, so every text gives a well-formed part.
void appendXmlText(QByteArray& out, QStringView text)
{
    QString buffer;
    buffer.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        switch (ch) {
        case u'&':
            buffer += u"&amp;";
            break;
        case u'<':
            buffer += u"&lt;";
            break;
        case u'>':
            buffer += u"&gt;";
            break;
        case u'"':
            buffer += u"&quot;";
            break;
        case u'\'':
            buffer += u"&apos;";
            break;
        case u'\r':
            buffer += u"&#13;";
            break;
        case u'_':
            // "_x0041_" is written as "_x005F_x0041_", so the program shows the underscore
            // literally instead of decoding the sequence.
            buffer += looksLikeEscape(text, i) ? QStringView(u"_x005F_") : QStringView(u"_");
            break;
        default:
            // Control characters other than tab and newline are dropped, along with U+FFFE and
            // U+FFFF; \r is kept above as a character reference.
            if ((ch < 0x20 && ch != u'\t' && ch != u'\n') || ch == 0xFFFE || ch == 0xFFFF)
                break;
            // A surrogate pair is copied as a unit, and a lone high or low surrogate is dropped.
            if (QChar::isHighSurrogate(ch)) {
                if (i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                    buffer += QChar(ch);
                    buffer += text[++i];
                }
                break;
            }
            if (QChar::isLowSurrogate(ch))
                break;
            buffer += QChar(ch);
        }
    }
    out += buffer.toUtf8();
}

// A decimal number as a cell value may hold it: optional minus, digits with at most one point,
// optional exponent. Anything else ("0.4×0.5", "1,5") is not written as a number.
bool isPlainNumber(QStringView s)
{
    // Examples: "-1.5e3", ".5" and "5." pass; "1e" fails at the exponent; "1,5" stops at the
    // comma, so i != n.
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto digit = [&](qsizetype k) { return k < n && s[k] >= u'0' && s[k] <= u'9'; };
    if (i < n && s[i] == u'-')
        ++i;
    int digits = 0;
    while (digit(i)) {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == u'.') {
        ++i;
        while (digit(i)) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    if (i != n)
        return false;
    // The last check rejects text that fits the pattern but gives no finite double, such as an
    // exponent that overflows.
    bool ok = false;
    const double value = s.toDouble(&ok);
    return ok && std::isfinite(value);
}

// The rest of a cell whose value placeholder sat in <v>…</v>: a number stays a number, an empty
// text leaves the cell empty, any other text becomes an inline string.
void appendValueCellTail(QByteArray& out, const QString& text)
{
    // The trimmed text decides empty or number, while an inline string keeps the text as given.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        // "/>" closes the <c …> element left open by the preceding literal, whose "><v>"
        // compileTemplate chopped off.
        out += "/>";
    } else if (isPlainNumber(trimmed)) {
        out += "><v>";
        // Latin-1 is exact here because isPlainNumber lets through only ASCII digits, signs, the
        // point and e/E.
        out += trimmed.toLatin1();
        out += "</v></c>";
    } else {
        out += R"( t="inlineStr"><is><t xml:space="preserve">)";
        appendXmlText(out, text);
        out += "</t></is></c>";
    }
}

// Widths of the sheet's columns A–T in characters (O has the default width).
constexpr double ColumnWidths[20] = {9, 9.5, 9, 9,     5.625, 6.625, 9,     9.25, 7.75, 9,
                                     9, 9,   9, 14.75, 9,     9,     8.125, 9,    9,    9};

// Lines a wrapped 9 pt text takes in a column: a character's width is 12 pixels for CJK and 6
// for the rest, a column of w characters holds about 7w pixels.
int wrappedLines(const QString& text, double widthChars)
{
    const double usable = widthChars * 7 - 1;
    double line = 0;
    int lines = 1;
    for (const QChar ch : text) {
        // Every code point from U+2E80 upward counts as wide.
        const double w = ch.unicode() >= 0x2E80 ? 12 : 6;
        // The line > 0 test puts a single character wider than the column on the current line
        // instead of opening an empty one.
        if (line > 0 && line + w > usable) {
            ++lines;
            line = 0;
        }
        line += w;
    }
    return lines;
}

// Spreadsheet programs keep the stored row height when they open a book, so a row whose texts
// wrap (a long material name, a ditch description) gets the height of its longest text.
QByteArray rowHeight(const QStringList& row)
{
    int lines = 1;
    for (int c = 0; c < 20; ++c) {
        const QString text = cellText(row, c);
        // Columns 0, 13 and 14 always count as text; other columns count only when they don't hold
        // a plain number.
        const bool textCell = c == 0 || c == 13 || c == 14 || !isPlainNumber(text.trimmed());
        if (textCell && !text.isEmpty())
            lines = std::max(lines, wrappedLines(text, ColumnWidths[c]));
    }
    // One line keeps the template's 14.25; three lines give 3×12+2.25 = 38.25.
    return lines == 1 ? QByteArray("14.25") : QByteArray::number(lines * 12 + 2.25);
}

// ---- placeholders ----

// Slots 0–19 are the table columns; the others name the book's own values.
enum Slot : int
{
    // Starts at 100 so named slots never clash with column slots 0–19.
    StringCount = 100,
    ReturnPeriod,
    FormulaText,
    Region,
    Material,
    RowStrings,
    RowSheet,
    LastRow,
    Created,
    RowNumber,
    StringIndex1,
    StringIndex2,
    StringIndex3,
    RowHeight,
};

int slotOf(const QString& name)
{
    static const QHash<QString, int> named{
        {QStringLiteral("字符串数量31+3"), StringCount},
        {QStringLiteral("重现期"), ReturnPeriod},
        {QStringLiteral("暴雨强度公式"), FormulaText},
        {QStringLiteral("地区"), Region},
        {QStringLiteral("默认管材"), Material},
        {QStringLiteral("Row_sharedStrings"), RowStrings},
        {QStringLiteral("Row_sheet1"), RowSheet},
        {QStringLiteral("末行"), LastRow},
        {QStringLiteral("创建时间"), Created},
        {QStringLiteral("id13+1"), RowNumber},
        {QStringLiteral("字符串编号30+1"), StringIndex1},
        {QStringLiteral("字符串编号30+2"), StringIndex2},
        {QStringLiteral("字符串编号30+3"), StringIndex3},
        {QStringLiteral("行高"), RowHeight},
        {QStringLiteral("编号"), 0},
        {QStringLiteral("管材"), 13},
        {QStringLiteral("管径"), 14},
    };
    const auto it = named.constFind(name);
    if (it != named.cend())
        return *it;
    // "<!--2-->" … "<!--20-->": table columns 1–19 of the sheet row.
    bool ok = false;
    const int number = name.toInt(&ok);
    // The round-trip test rejects "02" or "+5", which toInt accepts; "<!--7-->" maps to slot 6,
    // and 2–20 map to 1–19.
    if (ok && number >= 2 && number <= 20 && name == QString::number(number))
        return number - 1;
    return -1;
}

// A Literal piece carries text; the other kinds carry a slot, and ValueCell means the placeholder
// was the whole <v> content of a cell.
struct Piece
{
    enum Kind
    {
        Literal,
        Value,
        ValueCell
    } kind;
    QByteArray text;
    int slot = -1;
};

// Splits a part at its placeholders once, so filling it for N segments is linear in N.
QList<Piece> compileTemplate(const QByteArray& text, const QString& part, const QList<int>& allowed)
{
    QList<Piece> pieces;
    qsizetype pos = 0;
    for (;;) {
        // Every "<!--" in a part, including an ordinary XML comment, must name an allowed
        // placeholder, or the template is reported damaged.
        const qsizetype open = text.indexOf("<!--", pos);
        if (open < 0) {
            pieces.append({Piece::Literal, text.mid(pos)});
            return pieces;
        }
        const qsizetype close = text.indexOf("-->", open + 4);
        if (close < 0)
            damaged(QStringLiteral("%1 中有未结束的占位符").arg(part));
        const QString name = QString::fromUtf8(text.mid(open + 4, close - open - 4));
        const int slot = slotOf(name);
        if (slot < 0 || !allowed.contains(slot))
            damaged(QStringLiteral("%1 中有未知的占位符“%2”").arg(part, name));
        QByteArray before = text.mid(pos, open - pos);
        pos = close + 3;
        Piece::Kind kind = Piece::Value;
        static const QByteArray cellEnd = "</v></c>";
        // Example: `<c r="B14" s="3"><v><!--2--></v></c>` becomes the literal `<c r="B14" s="3"`
        // plus a ValueCell for slot 1, and appendValueCellTail writes the rest.
        if (slot < 20 && before.endsWith("><v>") && text.mid(pos, cellEnd.size()) == cellEnd) {
            before.chop(4);
            pos += cellEnd.size();
            kind = Piece::ValueCell;
        }
        pieces.append({Piece::Literal, before});
        pieces.append({kind, {}, slot});
    }
}

int countSlot(const QList<Piece>& pieces, int slot)
{
    // Used to require exactly one per-segment insertion point in the parts that receive the
    // rendered rows.
    return int(std::count_if(pieces.cbegin(), pieces.cend(), [&](const Piece& p) { return p.slot == slot; }));
}

using PutValue = std::function<void(QByteArray& out, const Piece& piece)>;

// put is called for each placeholder in template order, between the literals.
void render(QByteArray& out, const QList<Piece>& pieces, const PutValue& put)
{
    for (const Piece& p : pieces) {
        if (p.kind == Piece::Literal)
            out += p.text;
        else
            put(out, p);
    }
}

// ---- the working folder ----

QByteArray readPart(const QString& folder, const QString& part)
{
    const QString path = QDir(folder).filePath(part);
    // A missing part is reported as a damaged template, not as a file error.
    if (!QFile::exists(path))
        damaged(QStringLiteral("缺少 %1").arg(part));
    return readBoundedFile(path, PartLimit);
}

// Working files only: the book itself reaches its place through writeFileAtomically.
void writePart(const QString& folder, const QString& part, const QByteArray& data)
{
    const QString path = QDir(folder).filePath(part);
    QFile file(path);
    // A short write counts as a failure just like an open failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        throw AppError(QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

void removePart(const QString& folder, const QString& part)
{
    const QString path = QDir(folder).filePath(part);
    if (!QFile::remove(path))
        throw AppError(QStringLiteral("无法删除文件：%1").arg(QDir::toNativeSeparators(path)));
}

// Every part of the finished book must be well-formed, whatever the template held.
void checkWellFormed(const QString& folder)
{
    const QStringList required{QStringLiteral("[Content_Types].xml"),
                               QStringLiteral("_rels/.rels"),
                               WorkbookPart,
                               QStringLiteral("xl/_rels/workbook.xml.rels"),
                               SheetPart,
                               SharedStringsPart,
                               QStringLiteral("xl/styles.xml")};
    for (const QString& part : required) {
        if (!QFile::exists(QDir(folder).filePath(part)))
            damaged(QStringLiteral("缺少 %1").arg(part));
    }
    const QDir root(folder);
    // Walks the folders breadth-first; files other than .xml and .rels are skipped.
    QList<QString> pending{folder};
    while (!pending.isEmpty()) {
        const QDir dir(pending.takeFirst());
        for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (info.isDir()) {
                pending.append(info.filePath());
                continue;
            }
            if (info.suffix() != QLatin1String("xml") && info.suffix() != QLatin1String("rels"))
                continue;
            const QString part = root.relativeFilePath(info.filePath());
            // Reads each document to its end, so any parse error is reported with its part and
            // line number.
            QXmlStreamReader reader(readBoundedFile(info.filePath(), PartLimit));
            while (!reader.atEnd())
                reader.readNext();
            if (reader.hasError())
                damaged(QStringLiteral("%1 第 %2 行：%3").arg(part).arg(reader.lineNumber()).arg(reader.errorString()));
        }
    }
}

} // namespace

bool isSegmentTableEmpty(const QList<QStringList>& rows)
{
    // Row 0 holds the titles: two rows with a blank number cell count as empty, while three rows
    // never do.
    return rows.size() < 2 || (rows.size() == 2 && isBlank(cellText(rows.at(1), 0)));
}

QByteArray buildCalcBook(const QList<QStringList>& rows, const CalcBookInfo& info, const QString& templatePath)
{
    if (isSegmentTableEmpty(rows))
        throw AppError(QString::fromUtf8(CalcBookEmptyTableMessage));
    if (info.province.trimmed().isEmpty() || info.city.trimmed().isEmpty())
        throw AppError(QStringLiteral("没有选择省份或城市"));
    // Drops the title row; n is at least 1 here.
    const QList<QStringList> segments = rows.mid(1);
    const int n = int(segments.size());

    const QByteArray archive = readBoundedFile(templatePath, TemplateLimit);
    // QTemporaryDir removes the folder when it goes out of scope, on success or on a throw.
    QTemporaryDir work;
    if (!work.isValid())
        throw AppError(QStringLiteral("无法创建临时文件夹：%1").arg(work.errorString()));
    const QString book = work.filePath(QStringLiteral("book"));
    try {
        // Unpacking errors are reported as a damaged template.
        extractZipToFolder(archive, book, PartLimit);
    } catch (const AppError& e) {
        damaged(e.message());
    }

    // Shared strings: the fixed ones with the project's data, then three per segment.
    QByteArray escapedRegion, escapedMaterial, escapedFormula;
    // The region text is "province-city" followed by three spaces.
    appendXmlText(escapedRegion, QStringView(info.province + QLatin1Char('-') + info.city + QStringLiteral("   ")));
    appendXmlText(escapedMaterial, info.material);
    appendXmlText(escapedFormula, info.formulaText);
    // Example: 5 segments give last row 18.
    const QByteArray lastRow = QByteArray::number(FixedRows + n);

    // Only columns 0, 13 and 14 may appear, which gives the three strings per segment counted in
    // StringCount.
    const auto rowStrings = compileTemplate(readPart(book, RowStringsPart), RowStringsPart, {0, 13, 14});
    QByteArray segmentStrings;
    segmentStrings.reserve(n * 256);
    for (const QStringList& row : segments)
        render(segmentStrings, rowStrings,
               [&](QByteArray& out, const Piece& p) { appendXmlText(out, cellText(row, p.slot)); });

    const auto strings = compileTemplate(readPart(book, SharedStringsPart), SharedStringsPart,
                                         {StringCount, ReturnPeriod, FormulaText, Region, Material, RowStrings});
    if (countSlot(strings, RowStrings) != 1)
        damaged(QStringLiteral("%1 中没有唯一的每段字符串位置").arg(SharedStringsPart));
    QByteArray stringsOut;
    stringsOut.reserve(segmentStrings.size() + 8192);
    render(stringsOut, strings, [&](QByteArray& out, const Piece& p) {
        switch (p.slot) {
        case StringCount:
            // Example: 5 segments give 31+15 = 46 strings.
            out += QByteArray::number(FixedStrings + 3 * n);
            break;
        case ReturnPeriod:
            out += FormatG(info.returnPeriod).toUtf8();
            break;
        case FormulaText:
            out += escapedFormula;
            break;
        case Region:
            out += escapedRegion;
            break;
        case Material:
            out += escapedMaterial;
            break;
        case RowStrings:
            out += segmentStrings;
            break;
        }
    });
    writePart(book, SharedStringsPart, stringsOut);
    // Removed only after it has been read, so the packed book doesn't carry the template-only
    // part.
    removePart(book, RowStringsPart);

    // Sheet: one row per segment after the 13 fixed rows.
    const auto rowSheet =
        compileTemplate(readPart(book, RowSheetPart), RowSheetPart,
                        {RowNumber, RowHeight, StringIndex1, StringIndex2, StringIndex3, 1,  2,  3,  4,  5,  6,  7,
                         8,         9,         10,           11,           12,           13, 14, 15, 16, 17, 18, 19});
    QByteArray sheetRows;
    sheetRows.reserve(qsizetype(n) * 2400);
    // r starts at 1, so the first segment lands on sheet row 14 and string index 31.
    for (int r = 1; r <= n; ++r) {
        const QStringList& row = segments.at(r - 1);
        const QByteArray rowNumber = QByteArray::number(r + FixedRows);
        render(sheetRows, rowSheet, [&](QByteArray& out, const Piece& p) {
            switch (p.slot) {
            case RowNumber:
                out += rowNumber;
                break;
            case RowHeight:
                out += rowHeight(row);
                break;
            case StringIndex1:
                // r = 1 gives 31, 32, 33; r = 2 gives 34, 35, 36.
                out += QByteArray::number(3 * r + 28);
                break;
            case StringIndex2:
                out += QByteArray::number(3 * r + 29);
                break;
            case StringIndex3:
                out += QByteArray::number(3 * r + 30);
                break;
            default:
                // A ValueCell placeholder writes the cell's tail; a placeholder anywhere else
                // writes escaped text.
                if (p.kind == Piece::ValueCell)
                    appendValueCellTail(out, cellText(row, p.slot));
                else
                    appendXmlText(out, cellText(row, p.slot));
            }
        });
    }
    const auto sheet = compileTemplate(readPart(book, SheetPart), SheetPart, {RowSheet, LastRow});
    if (countSlot(sheet, RowSheet) != 1)
        damaged(QStringLiteral("%1 中没有唯一的每段行位置").arg(SheetPart));
    QByteArray sheetOut;
    sheetOut.reserve(sheetRows.size() + 16384);
    // The sheet holds only two kinds of slot, so anything other than RowSheet is the last row.
    render(sheetOut, sheet, [&](QByteArray& out, const Piece& p) { out += p.slot == RowSheet ? sheetRows : lastRow; });
    writePart(book, SheetPart, sheetOut);
    removePart(book, RowSheetPart);

    // The print area covers the segment rows; the book carries the time it was made.
    QByteArray workbookOut;
    // The workbook part may hold only LastRow placeholders.
    render(workbookOut, compileTemplate(readPart(book, WorkbookPart), WorkbookPart, {LastRow}),
           [&](QByteArray& out, const Piece&) { out += lastRow; });
    writePart(book, WorkbookPart, workbookOut);
    // The core properties part is optional in the template.
    if (QFile::exists(QDir(book).filePath(CorePart))) {
        const QByteArray now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1();
        QByteArray coreOut;
        render(coreOut, compileTemplate(readPart(book, CorePart), CorePart, {Created}),
               [&](QByteArray& out, const Piece&) { out += now; });
        writePart(book, CorePart, coreOut);
    }

    // Runs after every edit, so a bad template part fails here instead of producing a broken book.
    checkWellFormed(book);
    const QString packed = work.filePath(QStringLiteral("book.bin"));
    packFolderToZip(book, packed, {QStringLiteral("[Content_Types].xml")});
    // The packed book is read back under the same PartLimit.
    return readBoundedFile(packed, PartLimit);
}

void writeCalcBook(const QString& path, const QList<QStringList>& rows, const CalcBookInfo& info,
                   const QString& templatePath)
{
    writeFileAtomically(path, buildCalcBook(rows, info, templatePath));
}
