#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The server's answer to the update check: version line, archive address line, note lines, "@@@@".
struct UpdateReply
{
    QString version;    // trimmed, e.g. "2.16"
    QString archiveUrl; // trimmed; empty when the reply has no second field
    QStringList notes;  // one release-note line each
};

// Sizes the update accepts from the server.
namespace UpdateLimits {
inline constexpr qint64 Reply = 1024 * 1024;
inline constexpr qint64 Signature = 4096;
inline constexpr qint64 Archive = 256LL * 1024 * 1024;
inline constexpr qint64 List = 1024 * 1024;
} // namespace UpdateLimits

// Reads the reply as UTF-8: the payload is the text before the first "@@@@"; CR LF becomes "|"
// and "|" alone splits the fields. Throws AppError when the end mark is missing or the version
// is no number.
UpdateReply parseUpdateReply(const QByteArray& body);

// A version such as "2.16" as a number, "." as decimal separator whatever the locale. False for
// anything else (also for infinities and NaN).
bool parseVersionNumber(const QString& text, double& value);

// True when offered is a greater number than running (2.2 is newer than 2.15, 2.15 is not).
// Throws AppError when offered is no number.
bool isNewerVersion(const QString& offered, const QString& running);
