// Any bytes: decode, decodeFile and splitLines neither crash nor hang. Text decoded without
// replacement characters encodes back to the same bytes; encoding any text gives valid GBK.
#include "gbk.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what, const QByteArray& bytes)
{
    std::fprintf(stderr, "%s: %s\n", what, bytes.toHex(' ').constData());
    std::abort();
}

// Lines as splitLines should give them: CR LF, LF and lone CR end a line, a final line end adds
// no empty line.
QStringList expectedLines(QString text)
{
    if (text.isEmpty())
        return {};
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}

void checkLines(const QString& text, const QByteArray& bytes)
{
    if (Gbk::splitLines(text) != expectedLines(text))
        fail("splitLines", bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QChar replacement(0xFFFD);

    // Every GBK character is one UTF-16 unit and takes at least one byte.
    const QString text = Gbk::decode(bytes);
    if (text.size() > bytes.size())
        fail("decode longer than its bytes", bytes);
    const QByteArray encoded = Gbk::encode(text);
    if (!text.contains(replacement) && encoded != bytes)
        fail("encode(decode(x)) != x", bytes);
    // Replacement characters have no GBK form and come back as '?'.
    QString withQuestionMarks = text;
    withQuestionMarks.replace(replacement, u'?');
    if (Gbk::decode(encoded) != withQuestionMarks)
        fail("decode(encode(text)) != text", bytes);
    checkLines(text, bytes);

    checkLines(Gbk::decodeFile(bytes), bytes);

    // The bytes as UTF-16 (unpaired surrogates included) and as UTF-8: encoding never fails and
    // gives bytes that decode without replacement characters.
    const QString utf16(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    for (const QString& any : {utf16, QString::fromUtf8(bytes)}) {
        const QByteArray gbk = Gbk::encode(any);
        if (Gbk::decode(gbk).contains(replacement))
            fail("encode gave invalid GBK", bytes);
    }
    return 0;
}
