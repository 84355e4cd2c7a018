#include "user_formula_edit.h"

#include "app_error.h"
#include "atomic_file.h"
#include "bounded_file.h"
#include "gbk.h"
#include "user_formula_lines.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringEncoder>

std::optional<qint64> LineId(const QString& line)
{
    if (IsSkippedLine(line))
        return std::nullopt;
    const qsizetype bar = line.indexOf(QLatin1Char('|'));
    bool ok = false;
    const qint64 id = (bar < 0 ? line : line.left(bar)).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

QList<qsizetype> LinesWithoutId(const QStringList& lines)
{
    QList<qsizetype> bad;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!IsSkippedLine(lines.at(i)) && !LineId(lines.at(i)))
            bad.append(i);
    }
    return bad;
}

QString LinesWithoutIdNotice(const QList<qsizetype>& indices)
{
    QStringList numbers;
    for (qsizetype i = 0; i < indices.size() && i < 10; ++i)
        numbers << QString::number(indices.at(i) + 1);
    if (indices.size() > 10)
        numbers << QStringLiteral("…");
    return QStringLiteral("自定义暴雨强度公式文件第%1行的编号不是整数，这些行未作改动，请检查！")
        .arg(numbers.join(QStringLiteral("、")));
}

qint64 NextUserFormulaId(const QStringList& lines)
{
    QSet<qint64> used;
    for (const QString& line : lines) {
        if (const auto id = LineId(line); id && *id > FirstUserFormulaId)
            used.insert(*id);
    }
    qint64 id = FirstUserFormulaId + 1;
    while (used.contains(id))
        ++id;
    return id;
}

void ReplaceFormulaLine(QStringList& lines, qint64 id, const QString& line)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (IsDeletedIdsLine(lines.at(i)))
            continue;
        if (const auto lineId = LineId(lines.at(i)); lineId && *lineId == id)
            lines.removeAt(i);
    }
    lines.append(line);
}

bool DeleteFormulaFromLines(QStringList& lines, const QString& id)
{
    const QString key = id.trimmed();
    if (key.isEmpty())
        return false;
    bool changed = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (IsSkippedLine(line))
            continue;
        const QString first = SplitFields(line).constFirst().trimmed();
        if (first != QLatin1String("0") && first == key) {
            lines.removeAt(i);
            changed = true;
            break;
        }
    }

    bool ok = false;
    const qint64 number = key.toLongLong(&ok);
    if (!ok || number >= FirstUserFormulaId)
        return changed;
    for (QString& line : lines) {
        if (IsDeletedIdsLine(line)) {
            QStringList fields = SplitFields(line);
            fields.append(key);
            line = fields.join(QLatin1Char('|'));
            return true;
        }
    }
    lines.append(QStringLiteral("0|") + key);
    return true;
}

UserFileEncoding DetectUserFileEncoding(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return UserFileEncoding::Utf8;
    if (bytes.startsWith("\xFF\xFE"))
        return UserFileEncoding::Utf16Le;
    if (bytes.startsWith("\xFE\xFF"))
        return UserFileEncoding::Utf16Be;
    return UserFileEncoding::Gbk;
}

namespace {

// Raw GBK lines split like Gbk::splitLines: CR and LF never occur inside a GBK character.
QList<QByteArray> splitRawLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(bytes.mid(start, i - start));
        if (c == '\r' && i + 1 < size && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(bytes.mid(start));
    return lines;
}

QByteArray encodeUnicode(const QStringList& lines, QStringConverter::Encoding encoding, const QByteArray& mark)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
    QByteArray out = mark;
    for (const QString& line : lines)
        out += encoder.encode(line + QStringLiteral("\r\n"));
    return out;
}

} // namespace

QByteArray EncodeUserFormulaLines(const QStringList& lines, const QByteArray& original)
{
    switch (DetectUserFileEncoding(original)) {
    case UserFileEncoding::Utf8:
        return encodeUnicode(lines, QStringConverter::Utf8, QByteArrayLiteral("\xEF\xBB\xBF"));
    case UserFileEncoding::Utf16Le:
        return encodeUnicode(lines, QStringConverter::Utf16LE, QByteArrayLiteral("\xFF\xFE"));
    case UserFileEncoding::Utf16Be:
        return encodeUnicode(lines, QStringConverter::Utf16BE, QByteArrayLiteral("\xFE\xFF"));
    case UserFileEncoding::Gbk:
        break;
    }

    // Lines whose bytes a decode and encode would change, by their decoded text, in file order.
    QHash<QString, QList<QByteArray>> lossy;
    for (const QByteArray& raw : splitRawLines(original)) {
        const QString text = Gbk::decode(raw);
        if (Gbk::encode(text) != raw)
            lossy[text].append(raw);
    }
    QByteArray out;
    for (const QString& line : lines) {
        auto it = lossy.find(line);
        if (it != lossy.end() && !it->isEmpty())
            out += it->takeFirst();
        else
            out += Gbk::encode(line);
        out += "\r\n";
    }
    // A first line whose bytes look like a byte-order mark would make the next read take the file
    // for UTF-8 or UTF-16; a blank line in front, ignored by every reader, keeps it GBK.
    if (DetectUserFileEncoding(out) != UserFileEncoding::Gbk)
        out.prepend("\r\n");
    return out;
}

void WriteUserFormulaFile(const QString& path, const QStringList& lines)
{
    QByteArray original;
    if (QFileInfo::exists(path))
        original = readBoundedFile(path, FileLimits::UserFormulas);
    writeFileAtomically(path, EncodeUserFormulaLines(lines, original));
}
