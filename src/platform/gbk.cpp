#include "gbk.h"

#include "app_error.h"
#include "atomic_file.h"
#include "bounded_file.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <iconv.h>

namespace {

// One iconv descriptor per direction, opened on first use and reset before each conversion.
class Converter
{
public:
    Converter(const char* to, const char* from)
    {
        m_cd = iconv_open(to, from);
        if (m_cd == invalid()) {
            // glibc knows code page 936 under both names; other libraries may know only one.
            m_cd = iconv_open(qstrcmp(to, "CP936") == 0 ? "GBK" : to, qstrcmp(from, "CP936") == 0 ? "GBK" : from);
        }
    }
    ~Converter()
    {
        if (m_cd != invalid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // skip(p, left) gives how many input bytes to drop after an invalid or unrepresentable
    // sequence; replacement is written in their place.
    template <typename Skip> QByteArray run(const QByteArray& input, const QByteArray& replacement, Skip skip)
    {
        if (m_cd == invalid())
            throw AppError(QStringLiteral("系统不支持 GBK 编码转换"));
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);

        QByteArray out;
        out.resize(input.size() * 3 / 2 + 16);
        char* in = const_cast<char*>(input.constData());
        size_t inLeft = size_t(input.size());
        size_t done = 0; // bytes of out already filled
        while (inLeft > 0) {
            char* dst = out.data() + done;
            size_t dstLeft = size_t(out.size()) - done;
            const size_t rc = iconv(m_cd, &in, &inLeft, &dst, &dstLeft);
            done = size_t(dst - out.data());
            if (rc != size_t(-1))
                break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2 + 16);
                continue;
            }
            // EILSEQ: bad or unrepresentable sequence; EINVAL: sequence cut off at the end.
            const size_t drop = errno == EILSEQ ? std::min(inLeft, std::max<size_t>(1, skip(in, inLeft))) : inLeft;
            if (size_t(out.size()) - done < size_t(replacement.size()))
                out.resize(out.size() * 2 + replacement.size());
            memcpy(out.data() + done, replacement.constData(), size_t(replacement.size()));
            done += size_t(replacement.size());
            in += drop;
            inLeft -= drop;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        out.truncate(qsizetype(done));
        return out;
    }

private:
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }
    iconv_t m_cd;
};

// Length of the UTF-8 character starting at p (input from QString::toUtf8 is well formed).
size_t utf8CharLength(const char* p, size_t left)
{
    const auto lead = static_cast<unsigned char>(*p);
    size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::min(n, left);
}

QString decodeWith(QStringDecoder::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace

namespace Gbk {

QByteArray encode(const QString& text)
{
    thread_local Converter converter("CP936", "UTF-8");
    return converter.run(text.toUtf8(), QByteArrayLiteral("?"), utf8CharLength);
}

QString decode(const QByteArray& bytes)
{
    thread_local Converter converter("UTF-8", "CP936");
    // A broken double-byte pair drops only its lead byte, so a following ASCII byte survives.
    const QByteArray utf8 =
        converter.run(bytes, QByteArrayLiteral("\xEF\xBF\xBD"), [](const char*, size_t) { return size_t(1); });
    return QString::fromUtf8(utf8);
}

QString decodeFile(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeWith(QStringDecoder::Utf8, QByteArrayView(bytes).sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return decodeWith(QStringDecoder::Utf16LE, QByteArrayView(bytes).sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return decodeWith(QStringDecoder::Utf16BE, QByteArrayView(bytes).sliced(2));
    return decode(bytes);
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

QStringList readLines(const QString& path, qint64 maxBytes)
{
    return splitLines(decodeFile(readBoundedFile(path, maxBytes)));
}

void writeLines(const QString& path, const QStringList& lines)
{
    QByteArray data;
    for (const QString& line : lines) {
        data += encode(line);
        data += "\r\n";
    }
    writeFileAtomically(path, data);
}

} // namespace Gbk
