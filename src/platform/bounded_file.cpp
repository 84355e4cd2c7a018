#include "bounded_file.h"

#include "app_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString limitText(qint64 maxBytes)
{
    if (maxBytes >= 1024 * 1024)
        return QStringLiteral("%1 MB").arg(maxBytes / (1024 * 1024));
    if (maxBytes >= 1024)
        return QStringLiteral("%1 KB").arg(maxBytes / 1024);
    return QStringLiteral("%1 字节").arg(maxBytes);
}

[[noreturn]] void tooLarge(qint64 maxBytes, const QString& shown)
{
    throw AppError(QStringLiteral("文件太大（超过 %1）：%2").arg(limitText(maxBytes), shown));
}

// Reads at most maxBytes + 1 bytes from an open device, growing the buffer as data comes: a
// small file never costs the whole limit in memory.
QByteArray readUpTo(QFile& file, qint64 maxBytes, qint64 expected, const QString& shown)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min(expected, maxBytes) + 1));
    char chunk[64 * 1024];
    while (bytes.size() <= maxBytes) {
        const qint64 want = std::min<qint64>(sizeof chunk, maxBytes + 1 - bytes.size());
        const qint64 got = file.read(chunk, want);
        if (got < 0)
            throw AppError(QStringLiteral("无法读取文件 %1：%2").arg(shown, file.errorString()));
        if (got == 0)
            break;
        bytes.append(chunk, qsizetype(got));
    }
    if (bytes.size() > maxBytes)
        tooLarge(maxBytes, shown);
    return bytes;
}

} // namespace

QByteArray readBoundedFile(const QString& path, qint64 maxBytes)
{
    const QString shown = QDir::toNativeSeparators(path);
    // Resources (":/…") are no files on disk but are regular and bounded by the build.
    if (path.startsWith(QLatin1Char(':'))) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("无法读取文件 %1：%2").arg(shown, file.errorString()));
        return readUpTo(file, maxBytes, file.size(), shown);
    }
    const QFileInfo info(path);
    if (!info.exists())
        throw AppError(QStringLiteral("文件不存在：%1").arg(shown));
    if (!info.isFile())
        throw AppError(QStringLiteral("不是普通文件，无法读取：%1").arg(shown));
    if (info.size() > maxBytes)
        tooLarge(maxBytes, shown);
#ifdef Q_OS_UNIX
    // The name may be swapped for a FIFO or a device after the check: open without blocking and
    // check what was opened, not what the name pointed to a moment ago.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw AppError(QStringLiteral("无法读取文件 %1：%2").arg(shown, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw AppError(QStringLiteral("不是普通文件，无法读取：%1").arg(shown));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw AppError(QStringLiteral("无法读取文件 %1：%2").arg(shown, file.errorString()));
    }
    return readUpTo(file, maxBytes, qint64(st.st_size), shown);
#else
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法读取文件 %1：%2").arg(shown, file.errorString()));
    return readUpTo(file, maxBytes, info.size(), shown);
#endif
}
