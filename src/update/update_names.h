#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Names from an update archive or its file list, checked before anything is written.
namespace UpdateNames {

// The name as a clean relative path with "/" separators (backslashes become "/", "." pieces and
// doubled separators go), or an empty text when it is blank, absolute ("/x", "\x", "C:x"),
// holds a ".." piece or a control character.
QString safeRelative(const QString& name);

// True when folder + "/" + relative lies inside folder on disk: no existing part of the path
// is a symbolic link or leads out of the folder. relative must come from safeRelative.
bool staysInside(const QString& folder, const QString& relative);

// Text of the list of new files: UTF-8 when the bytes are valid UTF-8, UTF-16 with a byte-order
// mark, GBK otherwise.
QString decodeList(const QByteArray& bytes);

// The list of new files (update.ini), decoded by decodeList: one name a line, blank lines skipped, names trimmed and
// cleaned by safeRelative. Names that fail go to rejected (as written) and not into the result.
QStringList parseList(const QByteArray& bytes, QStringList* rejected);

} // namespace UpdateNames
