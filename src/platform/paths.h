#pragma once

#include <QString>

// Where the program's files live.
namespace Paths {
// Folder of the running executable, ending in '/'.
QString appPath();

// The per-user settings folder: <base>/larkmoor/Nimbrel/ (ending in '/'), created with its
// parents. base defaults to the XDG configuration folder; a base that already ends in a
// separator gets no second one.
QString settingsFolder(const QString& base = {});

// Creates a new, uniquely named, empty file with the prefix "tmp" in the temporary folder
// (or in dir when given) and returns its absolute path. Throws AppError with the system's
// reason when it cannot be created.
QString createTempFile(const QString& dir = {});

// Picture-folder refresh at start-up: when <appPath>/res does not exist, create it, copy the
// tree <appPath>/update/res into it (files that fail are skipped) and remove <appPath>/update.
// When update/res is missing the copy fails at once: res stays empty and update remains.
// When res exists nothing happens. Never throws.
void refreshPictureFolder(const QString& appPath);
} // namespace Paths
