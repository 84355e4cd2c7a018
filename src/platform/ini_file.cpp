#include "ini_file.h"

#include "app_error.h"
#include "atomic_file.h"
#include "bounded_file.h"
#include "gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

namespace {

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

QString decodeLine(QByteArrayView line)
{
    // A mark at the start of a later line is a character like any other.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(line);
    if (!utf8.hasError())
        return text;
    return Gbk::decode(line.toByteArray());
}

} // namespace

// UTF-8 is what we write; a line edited by hand in GBK (an old editor, a pasted comment) must not
// turn the whole file into GBK mojibake, so each line is taken as UTF-8 when it is valid UTF-8
// and as GBK otherwise. CR and LF never occur inside a GBK or UTF-8 character.
QString DecodeIniBytes(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return Gbk::decodeFile(bytes);
    {
        // The usual case, a file all in UTF-8, in one go: each of its lines is valid UTF-8.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString whole = utf8.decode(bytes);
        if (!utf8.hasError())
            return whole;
    }
    QString text;
    text.reserve(bytes.size());
    const QByteArrayView all(bytes);
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = start;
        while (end < all.size() && !isLineEnd(all[end]))
            ++end;
        text += decodeLine(all.sliced(start, end - start));
        while (end < all.size() && isLineEnd(all[end]))
            text += QLatin1Char(all[end++]);
        start = end;
    }
    return text;
}

namespace {

bool isBlank(const QString& line)
{
    return line.trimmed().isEmpty();
}

// A line break inside a value would split it into two lines of the file.
QString singleLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

IniFile::IniFile(const QString& path) : m_path(path)
{
    if (!QFileInfo::exists(path))
        return;
    parse(DecodeIniBytes(readBoundedFile(path, FileLimits::Ini)));
}

bool IniFile::exists() const
{
    return !m_path.isEmpty() && QFileInfo::exists(m_path);
}

void IniFile::parse(const QString& input)
{
    m_lines.clear();
    // Byte-order marks are no content, however many a tool put in front: a mark left over would
    // hide the first line's section or key until the file is saved and read again.
    QString text = input;
    qsizetype marks = 0;
    while (marks < text.size() && text.at(marks) == QChar(0xFEFF))
        ++marks;
    text.remove(0, marks);
    m_lineEnd = text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");

    QString section;
    const QStringList rawLines = Gbk::splitLines(text);
    m_lines.reserve(rawLines.size()); // growing a list of lines copies every line again
    for (const QString& raw : rawLines) {
        Line line;
        const QString trimmed = raw.trimmed();
        if (trimmed.size() >= 2 && trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            section = trimmed.mid(1, trimmed.size() - 2).trimmed();
            line.isSection = true;
            line.text = raw;
        } else if (const qsizetype eq = raw.indexOf(u'='); eq > 0 && !trimmed.startsWith(u';') &&
                                                           !trimmed.startsWith(u'#') &&
                                                           !raw.left(eq).trimmed().isEmpty()) {
            line.isKey = true;
            line.key = raw.left(eq).trimmed();
            line.text = raw.mid(eq + 1);
            line.raw = raw;
        } else {
            line.text = raw;
        }
        line.section = section;
        m_lines.append(std::move(line));
    }
}

QString IniFile::toText() const
{
    QString text;
    for (const Line& line : m_lines) {
        if (line.isKey)
            text += line.raw.isNull() ? line.key + u'=' + line.text : line.raw;
        else
            text += line.text;
        text += m_lineEnd;
    }
    return text;
}

void IniFile::save() const
{
    writeFileAtomically(m_path, toText().toUtf8());
}

QStringList IniFile::sections() const
{
    QStringList names;
    QSet<QString> seen;
    for (const Line& line : m_lines) {
        if (line.isSection && !seen.contains(line.section)) {
            seen.insert(line.section);
            names.append(line.section);
        }
    }
    return names;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList names;
    QSet<QString> seen;
    for (const Line& line : m_lines) {
        if (line.isKey && line.section == section && !seen.contains(line.key)) {
            seen.insert(line.key);
            names.append(line.key);
        }
    }
    return names;
}

bool IniFile::hasSection(const QString& section) const
{
    for (const Line& line : m_lines) {
        if (line.isSection && line.section == section)
            return true;
    }
    return false;
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    return findKey(section, key) >= 0;
}

int IniFile::findKey(const QString& section, const QString& key) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines.at(i);
        if (line.isKey && line.section == section && line.key == key)
            return i;
    }
    return -1;
}

// After the last non-blank line of the section (its last occurrence when the name repeats),
// so blank lines that separate it from the next section stay after the new key. -1 when the
// section has no line yet.
int IniFile::insertPosition(const QString& section) const
{
    int last = -1;
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines.at(i);
        if (line.section == section && (line.isSection || line.isKey || !isBlank(line.text)))
            last = i;
    }
    if (last >= 0)
        return last + 1;
    if (section.isEmpty()) // keys before the first section header
        return 0;
    return -1;
}

QString IniFile::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int i = findKey(section, key);
    return i >= 0 ? m_lines.at(i).text : defaultValue;
}

int IniFile::intValue(const QString& section, const QString& key, int defaultValue) const
{
    bool ok = false;
    const int number = value(section, key).trimmed().toInt(&ok, 10);
    return ok ? number : defaultValue;
}

bool IniFile::boolValue(const QString& section, const QString& key, bool defaultValue) const
{
    bool ok = false;
    const qlonglong number = value(section, key).trimmed().toLongLong(&ok, 10);
    return ok ? number != 0 : defaultValue;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    const QString text = singleLine(value);
    if (const int i = findKey(section, key); i >= 0) {
        m_lines[i].text = text;
        m_lines[i].raw = QString();
        return;
    }

    Line line;
    line.section = section;
    line.key = singleLine(key).trimmed();
    line.text = text;
    line.isKey = true;

    int pos = insertPosition(section);
    if (pos < 0) {
        if (!m_lines.isEmpty()) {
            const Line& lastLine = m_lines.constLast();
            if (lastLine.isSection || lastLine.isKey || !isBlank(lastLine.text)) {
                Line blank;
                blank.section = lastLine.section;
                m_lines.append(blank);
            }
        }
        Line header;
        header.section = section;
        header.text = u'[' + section + u']';
        header.isSection = true;
        m_lines.append(header);
        pos = int(m_lines.size());
    }
    m_lines.insert(pos, line);
}

void IniFile::setInt(const QString& section, const QString& key, int value)
{
    setValue(section, key, QString::number(value));
}

void IniFile::setBool(const QString& section, const QString& key, bool value)
{
    setValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::removeSection(const QString& section)
{
    m_lines.removeIf([&](const Line& line) { return line.section == section; });
}
