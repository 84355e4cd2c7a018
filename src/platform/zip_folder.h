#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// ZIP archives as folders: what the calculation book needs to unpack its template and pack the
// finished workbook. Both throw AppError with a Chinese reason.

// Extracts every entry of the archive held in memory into folder (created when missing). Entry
// names that would leave the folder, and archives larger than maxBytes once unpacked, are refused.
void extractZipToFolder(const QByteArray& archive, const QString& folder, qint64 maxBytes);

// Packs every file under folder, recursively, into a new archive at zipPath with Deflate, entry
// names relative to the folder with "/". Names in firstEntries come first, the rest sorted.
void packFolderToZip(const QString& folder, const QString& zipPath, const QStringList& firstEntries = {});
