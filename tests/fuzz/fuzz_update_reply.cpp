// Input: the body of an update-check reply. The parser either refuses it with an AppError or gives
// a version that is a finite number and compares without error; written back in the reply's
// form (lines ended by CR LF, then "@@@@"), the fields read the same again.
#include "app_error.h"
#include "update_reply.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    UpdateReply reply;
    try {
        reply = parseUpdateReply(body);
    } catch (const AppError&) {
        return 0;
    }
    double number = 0;
    if (!parseVersionNumber(reply.version, number)) {
        std::fprintf(stderr, "accepted version is no number\n");
        std::abort();
    }
    try {
        (void)isNewerVersion(reply.version, QStringLiteral("2.15"));
    } catch (const AppError&) {
        std::fprintf(stderr, "accepted version does not compare\n");
        std::abort();
    }
    for (const QString& field : QStringList{reply.version, reply.archiveUrl} + reply.notes) {
        if (field.contains(QLatin1String("@@@@")) || field.contains(QLatin1Char('|')) ||
            field.contains(QLatin1String("\r\n"))) {
            std::fprintf(stderr, "field holds a separator\n");
            std::abort();
        }
    }
    if (reply.notes.isEmpty())
        return 0;
    // Written as the server writes it: every line ended by CR LF, then the end mark.
    const QStringList fields = QStringList{reply.version, reply.archiveUrl} + reply.notes;
    const UpdateReply again = parseUpdateReply(fields.join(QLatin1String("\r\n")).toUtf8() + "\r\n@@@@");
    if (again.version != reply.version || again.archiveUrl != reply.archiveUrl || again.notes != reply.notes) {
        std::fprintf(stderr, "reply not stable when written back\n");
        std::abort();
    }
    return 0;
}
