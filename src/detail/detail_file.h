#pragma once

#include "segment_table.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The detail data file: a header line, then one line per table column (title, then the cells of
// the segment rows), comma separated, GBK with CR LF. Files of version 1.00 lack the
// additional-flow column.
namespace DetailFile {

// Most segment rows a file may hold; more is refused before memory fills up.
inline constexpr int MaxSegments = 100000;

// Thrown for a file that is no detail data file at all (the caller shows the fixed message).
struct NotDetailFile
{
};

// One field as written: quoted when it holds a blank, a control character, a quote or a comma.
QString quoteField(const QString& field);
// Splits one line into fields (quotes, blanks around fields, a trailing comma adds an empty field).
// Stops with AppError beyond maxFields.
QStringList splitFields(const QString& line, int maxFields = MaxSegments + 1);

// The lines of a table, header first.
QStringList buildLines(const SegmentTable& table);
// The file's bytes: GBK, or UTF-8 with a byte-order mark when a cell has a character GBK lacks.
QByteArray encode(const SegmentTable& table);
// Writes atomically. Throws AppError.
void save(const QString& path, const SegmentTable& table);

// Reads a file's bytes into a new table (totals untouched). Throws NotDetailFile when the first
// line does not name the file kind, AppError for anything else that is wrong.
SegmentTable parse(const QByteArray& bytes, const SegmentTable& current);
// readBoundedFile + parse.
SegmentTable load(const QString& path, const SegmentTable& current);

// The name with its extension replaced by ".txt" (appended when it has none).
QString withTxtExtension(const QString& path);

} // namespace DetailFile
