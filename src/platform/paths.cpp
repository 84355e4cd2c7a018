#include "paths.h"

#include "app_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

bool endsWithSeparator(const QString& path)
{
    return path.endsWith(u'/') || path.endsWith(u'\\');
}

QString withSeparator(const QString& path)
{
    return endsWithSeparator(path) ? path : path + u'/';
}

// Copies the tree below from into the existing folder to; whatever fails is skipped.
void copyTree(const QString& from, const QString& to)
{
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir() && !entry.isSymLink()) {
            if (QDir().mkpath(target))
                copyTree(entry.filePath(), target);
        } else {
            QFile::copy(entry.filePath(), target);
        }
    }
}

} // namespace

namespace Paths {

QString appPath()
{
    QString folder;
    if (QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    else
        folder = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
    return withSeparator(folder);
}

QString settingsFolder(const QString& base)
{
    QString folder = base.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) : base;
    if (!folder.isEmpty())
        folder = withSeparator(folder);
    folder += QStringLiteral("larkmoor/Nimbrel/");
    // A folder that cannot be made shows up as an error when the settings are saved.
    QDir().mkpath(folder);
    return folder;
}

QString createTempFile(const QString& dir)
{
    const QString folder = dir.isEmpty() ? QDir::tempPath() : dir;
    QTemporaryFile file(withSeparator(folder) + QStringLiteral("tmpXXXXXX"));
    file.setAutoRemove(false);
    if (!file.open()) {
        throw AppError(QStringLiteral("无法在文件夹 %1 中创建临时文件：%2")
                           .arg(QDir::toNativeSeparators(QDir(folder).absolutePath()), file.errorString()));
    }
    const QString path = QFileInfo(file.fileName()).absoluteFilePath();
    file.close();
    return path;
}

void refreshPictureFolder(const QString& appPath)
{
    try {
        const QString base = withSeparator(appPath);
        const QString res = base + QStringLiteral("res");
        if (QFileInfo::exists(res) || !QDir().mkdir(res))
            return;
        // Without update/res there is nothing to merge, and the update folder is kept.
        const QString source = base + QStringLiteral("update/res");
        if (!QFileInfo(source).isDir())
            return;
        copyTree(source, res);
        QDir(base + QStringLiteral("update")).removeRecursively();
    } catch (...) {
        // Start-up goes on without refreshed pictures.
    }
}

} // namespace Paths
