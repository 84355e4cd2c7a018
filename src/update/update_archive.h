#pragma once

#include <QString>

// Extracts every entry of the update archive into destDir (created when missing). Nothing is
// written outside destDir: an entry whose name is absolute, holds "..", or leads out of destDir,
// and any symbolic-link entry, rejects the whole archive before a byte is written. Files keep the
// run bits the archive gives them. Throws AppError when the file is no ZIP archive, is damaged
// or truncated, or has such an entry; what was already written is left for the caller to remove.
void extractUpdateArchive(const QString& zipPath, const QString& destDir);
