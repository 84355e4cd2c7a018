#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// An INI file kept in file order: "[section]" lines and "key=value" lines, UTF-8, readable
// Chinese (no escaping). Setting an existing key overwrites it in place; new keys go to the
// end of their section, new sections to the end of the file. Lines it does not understand
// (comments, blank lines) are kept as they are. Section and key names compare exactly.
// Text of an INI file's bytes: a byte-order mark selects its encoding; otherwise each line is
// UTF-8 when it is valid UTF-8 and GBK when not. Line ends are kept as they are.
QString DecodeIniBytes(const QByteArray& bytes);

class IniFile
{
public:
    IniFile() = default;
    // Reads the file when it exists; a missing file gives an empty document.
    explicit IniFile(const QString& path);

    const QString& path() const { return m_path; }
    bool exists() const;

    QStringList sections() const;                       // in file order
    QStringList keys(const QString& section) const;     // in file order
    bool hasSection(const QString& section) const;
    bool contains(const QString& section, const QString& key) const;

    QString value(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Integer: any text that is no whole number reads as the default.
    int intValue(const QString& section, const QString& key, int defaultValue) const;
    // Boolean: an integer other than 0 is true; missing or no number gives the default.
    bool boolValue(const QString& section, const QString& key, bool defaultValue) const;

    void setValue(const QString& section, const QString& key, const QString& value);
    void setInt(const QString& section, const QString& key, int value);
    void setBool(const QString& section, const QString& key, bool value); // "1" / "0"
    void removeSection(const QString& section);

    // Writes atomically to path() (temporary file in the same folder, then rename).
    // Throws AppError when the file cannot be written.
    void save() const;

    // Parses INI text (used by the constructor; handy for tests).
    void parse(const QString& text);
    QString toText() const;

private:
    struct Line
    {
        QString section; // section this line belongs to ("" before the first section line)
        QString key;     // empty for section headers and other lines
        QString text;    // the raw line (for section headers and unparsed lines) or the value
        QString raw;     // a key line as read, written back unchanged until its value is set
        bool isSection = false;
        bool isKey = false;
    };
    int findKey(const QString& section, const QString& key) const;
    int insertPosition(const QString& section) const;
    QString m_path;
    QList<Line> m_lines;
    QString m_lineEnd = QStringLiteral("\n"); // the file's own line end is kept
};
