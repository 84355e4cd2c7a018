/*
 * Reads the update server's reply and compares version numbers. The reply is the text before
 * "@@@@", split into fields on '|' and on line ends: the version, the archive address, then one
 * note per field. Versions must be plain decimals and are compared as doubles.
 */
#include "update_reply.h"

#include "app_error.h"

#include <QLocale>

#include <cmath>

UpdateReply parseUpdateReply(const QByteArray& body)
{
    const qsizetype end = body.indexOf("@@@@");
    if (end < 0)
        throw AppError(QStringLiteral("服务器的回复不完整（没有结束标记 @@@@）"));
    QString payload = QString::fromUtf8(body.left(end));
    // For "2.1|u|a\r\nb\r\n@@@@" the fields are 2.1, u, a, b and an empty last one, which is
    // dropped below.
    payload.replace(QLatin1String("\r\n"), QLatin1String("|"));
    const QStringList fields = payload.split(QLatin1Char('|'));

    UpdateReply reply;
    reply.version = fields.value(0).trimmed();
    reply.archiveUrl = fields.value(1).trimmed();
    reply.notes = fields.mid(2);
    // The line end after the last note ends a line; it starts no empty note.
    if (!reply.notes.isEmpty() && reply.notes.last().isEmpty())
        reply.notes.removeLast();
    double number = 0;
    if (!parseVersionNumber(reply.version, number))
        throw AppError(QStringLiteral("服务器回复的版本号不是数字：“%1”").arg(reply.version.left(40)));
    return reply;
}

bool parseVersionNumber(const QString& text, double& value)
{
    bool ok = false;
    const QLocale c = QLocale::c();
    value = c.toDouble(text, &ok);
    // Only plain decimals: no exponent, sign or group separator.
    for (const QChar ch : text) {
        if (!ch.isDigit() && ch != QLatin1Char('.'))
            return false;
    }
    return ok && std::isfinite(value);
}

bool isNewerVersion(const QString& offered, const QString& running)
{
    double a = 0;
    double b = 0;
    if (!parseVersionNumber(offered, a))
        throw AppError(QStringLiteral("服务器回复的版本号不是数字：“%1”").arg(offered.left(40)));
    if (!parseVersionNumber(running, b))
        throw AppError(QStringLiteral("程序的版本号不是数字：“%1”").arg(running));
    // Compared as numbers, "1.10" is 1.1, so it counts as older than "1.9".
    return a > b;
}
