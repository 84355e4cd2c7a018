#pragma once

#include <QByteArray>
#include <QString>

// Reads a whole file only when it is a regular file of at most maxBytes, so a device, a FIFO or
// a huge file is refused at once instead of filling memory or blocking. Throws AppError with a
// Chinese reason.
QByteArray readBoundedFile(const QString& path, qint64 maxBytes);

// Size limits of the files the program reads.
namespace FileLimits {
inline constexpr qint64 Database = 64LL * 1024 * 1024;
inline constexpr qint64 UserFormulas = 16LL * 1024 * 1024;
inline constexpr qint64 Ini = 16LL * 1024 * 1024;
inline constexpr qint64 DetailData = 64LL * 1024 * 1024;
} // namespace FileLimits
