#pragma once

#include "app_error.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// Reading the lines of the user formula file "自定义暴雨强度公式.txt". A line is a comment ("//"), blank,
// the deleted-ids line ("0|id|id…") or a formula line "id|province|city|type|a1|c|a1c|b|n".

// Comment or blank: ignored by every reader.
bool IsSkippedLine(const QString& line);
// Fields at every "|", untrimmed; no quoting.
QStringList SplitFields(const QString& line);
// Field `index` of SplitFields(line) without splitting the whole line; false when the line has
// fewer fields. Start-up reads a few fields of every line of files with many thousand lines.
bool FieldAt(QStringView line, qsizetype index, QStringView& field);
// Not skipped and the first field, trimmed, is "0".
bool IsDeletedIdsLine(const QString& line);

// Ids of database formulas the user deleted: the fields after the first of the first deleted-ids line,
// untrimmed. Used for the city formula set and for deleting formulas.
QStringList DeletedIds(const QStringList& lines);
// The city list takes the first line whose trimmed text begins with "0" instead; this differs from
// DeletedIds only for a formula line whose id is written with a leading zero before that line.
QStringList DeletedIdsForCityList(const QStringList& lines);

// The file's lines (GBK, or the encoding its byte-order mark names); empty when the file is missing.
// Throws AppError when the file exists but cannot be read.
QStringList ReadUserFormulaFile(const QString& path);
// Replaces lines with the file's lines when the file exists and returns true; a missing file leaves
// lines as they are. Throws AppError when the file exists but cannot be read.
bool ReloadUserFormulaLines(const QString& path, QStringList& lines);

// Error for line number index (counted from 0) of the user formula lines.
AppError BadUserLine(qsizetype index, const QString& reason);
