#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Changing the user formula file "自定义暴雨强度公式.txt": ids of new formulas, replacing and deleting
// lines, and writing the lines back so that every untouched line keeps its bytes and its place.

// Ids above this belong to formulas the user added; below it a line replaces a database formula.
inline constexpr qint64 FirstUserFormulaId = 50000;

// The first field of a formula or deleted-ids line, trimmed, read as a decimal integer; nothing for
// comments, blank lines and lines whose first field is not an integer.
std::optional<qint64> LineId(const QString& line);
// Indices of the lines that are neither comment nor blank and whose first field is not an integer.
// Such lines are kept as they are; callers report them once.
QList<qsizetype> LinesWithoutId(const QStringList& lines);
// Text for LinesWithoutId: "自定义暴雨强度公式文件第3、7行…".
QString LinesWithoutIdNotice(const QList<qsizetype>& indices);

// The smallest integer above 50000 that is no line's id.
qint64 NextUserFormulaId(const QStringList& lines);
// Removes every formula line whose id is id (the deleted-ids line never) and appends line.
void ReplaceFormulaLine(QStringList& lines, qint64 id, const QString& line);

// Deletes the formula with this id: removes the first formula line with the id (compared as text)
// and, for a database formula (below 50000), adds the id to the deleted-ids line or appends "0|id".
// Returns whether the lines changed.
bool DeleteFormulaFromLines(QStringList& lines, const QString& id);

// How the file's text is stored: GBK, or the encoding a byte-order mark names (kept with its mark).
enum class UserFileEncoding
{
    Gbk,
    Utf8,
    Utf16Le,
    Utf16Be,
};
UserFileEncoding DetectUserFileEncoding(const QByteArray& bytes);

// The bytes of lines, each ended by CR LF, in the encoding of original (the file's bytes as read;
// empty for a new file, which is GBK). A GBK line that did not decode cleanly (invalid bytes) and
// is still in the list unchanged is written with its original bytes, so nothing is lost.
QByteArray EncodeUserFormulaLines(const QStringList& lines, const QByteArray& original);

// Writes lines to path atomically in the encoding the file already has. Throws AppError when the
// existing file cannot be read or the new one cannot be written; the file is then unchanged.
void WriteUserFormulaFile(const QString& path, const QStringList& lines);
