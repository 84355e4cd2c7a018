#pragma once

#include <QByteArray>
#include <QString>

// Writes the whole file through a temporary file in the same folder and a rename, so a crash
// never leaves half a file. Throws AppError with the system's reason on failure.
void writeFileAtomically(const QString& path, const QByteArray& data);
