// Input: three short strings (section, key, value, each ended by a backslash and another byte, as
// FuzzedDataProvider reads them), then the bytes of an INI file. The file is read as the program
// reads it; writing it back (in memory and through save()) and reading it again gives the same
// sections, keys and values; so does setting the value of a key and reading the result back.
// The bytes are also decoded line by line on their own (see checkLineDecoding).
#include "app_error.h"
#include "ini_file.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// (section, key, value) triples in file order of sections and keys; keys before the first
// section header belong to "".
QStringList contents(const IniFile& ini)
{
    QStringList sections = ini.sections();
    if (!sections.contains(QString()))
        sections.prepend(QString());
    QStringList out;
    for (const QString& section : sections) {
        out.append(u'[' + section + u']');
        for (const QString& key : ini.keys(section))
            out.append(key + u'=' + ini.value(section, key));
    }
    return out;
}

void requireSame(const IniFile& a, const IniFile& b, const char* what)
{
    if (a.sections() == b.sections() && contents(a) == contents(b))
        return;
    std::fprintf(stderr, "%s: documents differ\n--- first\n%s\n--- second\n%s\n", what,
                 qPrintable(contents(a).join(u'\n')), qPrintable(contents(b).join(u'\n')));
    std::abort();
}

// Names the file format can hold; the program writes only fixed names of this kind.
bool isWritableSection(const QString& name)
{
    return name == name.trimmed() && !name.contains(u'\r') && !name.contains(u'\n');
}

bool isWritableKey(const QString& name)
{
    return isWritableSection(name) && !name.isEmpty() && !name.contains(u'=') && !name.startsWith(u';') &&
           !name.startsWith(u'#') && !name.startsWith(u'[') && !name.startsWith(QChar(0xFEFF));
}

// A value is written on one line: line breaks become blanks.
QString asWritten(QString value)
{
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

// Texts that survive UTF-8 (no unpaired surrogates from a UTF-16 file) come back from save() unchanged.
bool survivesUtf8(const QString& text)
{
    return QString::fromUtf8(text.toUtf8()) == text;
}

const QString& folder()
{
    static const QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                       ? QStringLiteral("/dev/shm/fuzz_ini-XXXXXX")
                                       : QDir::tempPath() + "/fuzz_ini-XXXXXX");
    static const QString path = dir.path();
    return path;
}

IniFile readFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    file.close();
    return IniFile(path);
}

// Written back and read again, in memory and through the file.
void checkRoundTrip(const IniFile& ini, const char* what)
{
    const QString text = ini.toText();
    IniFile again;
    again.parse(text);
    requireSame(ini, again, what);
    if (again.toText() != text) {
        std::fprintf(stderr, "%s: text not stable\n", what);
        std::abort();
    }
    if (!survivesUtf8(text))
        return;
    ini.save();
    requireSame(ini, IniFile(ini.path()), what);
}

// Line-by-line decoding: every line that is valid UTF-8 keeps its text whatever the other lines
// hold, no line is lost or split, and the decoded text read again as UTF-8 (what save() writes)
// decodes to itself, so saving never makes a file worse.
void checkLineDecoding(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return;
    const QString text = DecodeIniBytes(bytes);
    QList<QByteArray> rawLines;
    QStringList lines;
    for (const QByteArray& piece : bytes.split('\n'))
        rawLines += piece.split('\r');
    for (const QString& piece : text.split(u'\n'))
        lines += piece.split(u'\r');
    if (rawLines.size() != lines.size()) {
        std::fprintf(stderr, "decode: %d lines became %d\n", int(rawLines.size()), int(lines.size()));
        std::abort();
    }
    for (qsizetype i = 0; i < rawLines.size(); ++i) {
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        const QString asUtf8 = utf8.decode(rawLines[i]);
        if (!utf8.hasError() && asUtf8 != lines[i]) {
            std::fprintf(stderr, "decode: UTF-8 line %d changed\n", int(i + 1));
            std::abort();
        }
    }
    const QByteArray saved = text.toUtf8();
    if (!saved.startsWith("\xEF\xBB\xBF") && survivesUtf8(text) && DecodeIniBytes(saved) != text) {
        std::fprintf(stderr, "decode: text not stable when saved\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString section = QString::fromStdString(input.ConsumeRandomLengthString(40));
    const QString key = QString::fromStdString(input.ConsumeRandomLengthString(40));
    const QString value = QString::fromStdString(input.ConsumeRandomLengthString(80));
    const std::vector<std::uint8_t> rest = input.ConsumeRemainingBytes<std::uint8_t>();
    const QByteArray bytes(reinterpret_cast<const char*>(rest.data()), qsizetype(rest.size()));

    const QString path = folder() + QStringLiteral("/options.ini");
    checkLineDecoding(bytes);
    try {
        IniFile ini = readFile(path, bytes);
        checkRoundTrip(ini, "read");
        for (const QString& s : ini.sections()) {
            for (const QString& k : ini.keys(s)) {
                (void)ini.intValue(s, k, 0);
                (void)ini.boolValue(s, k, false);
            }
        }

        if (!isWritableSection(section) || !isWritableKey(key))
            return 0;
        const IniFile original = ini;
        ini.setValue(section, key, value);
        if (ini.value(section, key, QStringLiteral("<missing>")) != asWritten(value)) {
            std::fprintf(stderr, "setValue: value not set\n");
            std::abort();
        }
        checkRoundTrip(ini, "setValue");
        // Read back: the key has the value, its section exists, every other key is as it was.
        IniFile again;
        again.parse(ini.toText());
        if (again.value(section, key, QStringLiteral("<missing>")) != asWritten(value) ||
            !(section.isEmpty() || again.hasSection(section))) {
            std::fprintf(stderr, "setValue: value lost in the file\n");
            std::abort();
        }
        QStringList sections = original.sections();
        sections.prepend(QString());
        for (const QString& s : sections) {
            QStringList keys = again.keys(s);
            if (s == section)
                keys.removeOne(key);
            QStringList originalKeys = original.keys(s);
            if (s == section)
                originalKeys.removeOne(key);
            if (keys != originalKeys) {
                std::fprintf(stderr, "setValue: keys of [%s] changed\n", qPrintable(s));
                std::abort();
            }
            for (const QString& k : keys) {
                if (again.value(s, k) != original.value(s, k)) {
                    std::fprintf(stderr, "setValue: [%s] %s changed\n", qPrintable(s), qPrintable(k));
                    std::abort();
                }
            }
        }
    } catch (const AppError& e) {
        std::fprintf(stderr, "AppError: %s\n", qPrintable(e.message()));
        std::abort();
    }
    return 0;
}
