// Input: the bytes of a user formula file. The lines are read as the program reads them, a formula
// is added, one deleted and the lines written back: nothing crashes, the written file reads back to
// the same lines (non-GBK bytes in a changed line come back as "?"), an untouched GBK file comes
// back byte for byte (with CR LF ends), and a new id is always free and above 50000.
#include "app_error.h"
#include "gbk.h"
#include "user_formula_edit.h"
#include "user_formula_lines.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// The file as the writer puts it: every line ended by CR LF.
QByteArray withCrLf(const QByteArray& bytes)
{
    QByteArray out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        out += bytes.mid(start, i - start) + "\r\n";
        if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        out += bytes.mid(start) + "\r\n";
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList lines = Gbk::splitLines(Gbk::decodeFile(bytes));

    const bool gbk = DetectUserFileEncoding(bytes) == UserFileEncoding::Gbk;
    if (gbk && EncodeUserFormulaLines(lines, bytes) != withCrLf(bytes))
        fail("an untouched GBK file changed");

    const qint64 id = NextUserFormulaId(lines);
    if (id <= FirstUserFormulaId)
        fail("new id not above 50000");
    for (const QString& line : lines) {
        if (LineId(line) == id)
            fail("new id already used");
    }
    (void)LinesWithoutId(lines);
    ReplaceFormulaLine(lines, id, QString::number(id) + QStringLiteral("|某省|某市|4369|917|0.6||8|0.65"));
    if (!lines.isEmpty()) {
        const QString first = SplitFields(lines.constFirst()).constFirst();
        DeleteFormulaFromLines(lines, first);
    }
    const QByteArray written = EncodeUserFormulaLines(lines, bytes);
    if (gbk) {
        // A line the program changed (the deleted-ids line) is encoded anew: bytes in it that were
        // no GBK, read as U+FFFD, are written as "?". Every other line reads back as it was.
        const auto normal = [](QStringList l) {
            for (QString& line : l)
                line.replace(QChar(0xFFFD), QLatin1Char('?'));
            return l;
        };
        QStringList back = Gbk::splitLines(Gbk::decodeFile(written));
        if (back.size() == lines.size() + 1 && back.constFirst().isEmpty() && written.startsWith("\r\n"))
            back.removeFirst(); // the blank line that keeps a mark-like first line from being a mark
        if (normal(back) != normal(lines))
            fail("written file reads back to other lines");
    }
    return 0;
}
