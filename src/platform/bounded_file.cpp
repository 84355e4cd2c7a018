#include "bounded_file.h"

#include "app_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QByteArray readBoundedFile(const QString& path, qint64 maxBytes)
{
    const QString shown = QDir::toNativeSeparators(path);
    // Resources (":/…") are no files on disk but are regular and bounded by the build.
    const bool resource = path.startsWith(QLatin1Char(':'));
    if (!resource) {
        const QFileInfo info(path);
        if (!info.exists())
            throw AppError(QStringLiteral("文件不存在：%1").arg(shown));
        if (!info.isFile())
            throw AppError(QStringLiteral("不是普通文件，无法读取：%1").arg(shown));
        if (info.size() > maxBytes)
            throw AppError(QStringLiteral("文件太大（超过 %1 MB）：%2").arg(maxBytes / (1024 * 1024)).arg(shown));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法读取文件 %1：%2").arg(shown, file.errorString()));
    // The file may grow between the check and the read: never take more than the limit.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("无法读取文件 %1：%2").arg(shown, file.errorString()));
    if (bytes.size() > maxBytes)
        throw AppError(QStringLiteral("文件太大（超过 %1 MB）：%2").arg(maxBytes / (1024 * 1024)).arg(shown));
    return bytes;
}
