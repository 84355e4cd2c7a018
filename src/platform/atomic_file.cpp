#include "atomic_file.h"

#include "app_error.h"

#include <QDir>
#include <QSaveFile>

void writeFileAtomically(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok)
        ok = file.write(data) == data.size();
    if (ok)
        ok = file.commit();
    if (!ok) {
        // The unfinished temporary file is removed when file goes out of scope.
        throw AppError(QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    }
}
