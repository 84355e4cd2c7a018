#pragma once

#include "bounded_file.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Code page 936 (GBK) through iconv. The program's own text files use it with CR LF line ends.
namespace Gbk {
// Characters GBK cannot represent become '?'.
QByteArray encode(const QString& text);
// Invalid byte sequences become U+FFFD.
QString decode(const QByteArray& bytes);

// Decodes a text file's bytes: a UTF-8 or UTF-16 (LE/BE) byte-order mark selects that encoding,
// otherwise GBK.
QString decodeFile(const QByteArray& bytes);
// Splits at CR LF, LF or lone CR. A final line end does not add an empty last line.
QStringList splitLines(const QString& text);

// Reads a text file (decodeFile + splitLines). Throws AppError when it cannot be read, is no
// regular file or is larger than maxBytes.
QStringList readLines(const QString& path, qint64 maxBytes = FileLimits::UserFormulas);
// Writes lines in GBK, each ended by CR LF, atomically. Throws AppError on failure.
void writeLines(const QString& path, const QStringList& lines);
} // namespace Gbk
