#include "share_package.h"

#include "app_config.h"
#include "app_error.h"
#include "gbk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>

namespace FormulaShare {

QByteArray InfoFileBytes(const QString& memo, const QString& source, const QStringList& userLines)
{
    QByteArray out;
    auto line = [&out](const QString& text) {
        out += Gbk::encode(text);
        out += "\r\n";
    };
    line(QStringLiteral("手机="));
    line(QStringLiteral("留言=") + memo);
    line(QStringLiteral("出处=") + source);
    for (const QString& l : userLines)
        line(l);
    return out;
}

qint64 AttachmentsSize(const QStringList& paths)
{
    qint64 total = 0;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isFile())
            total += info.size();
    }
    return total;
}

QString AttachmentsTooLarge(qint64 bytes)
{
    if (bytes <= AppConfig::ShareAttachmentLimitBytes)
        return {};
    return QStringLiteral("附件总大小 %1 MB 超过了 %2 MB 的限制，请删去一些附件。")
        .arg(double(bytes) / (1024 * 1024), 0, 'f', 1)
        .arg(AppConfig::ShareAttachmentLimitBytes / (1024 * 1024));
}

namespace {

QString zipErrorText(zip_error_t* error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

AppError zipError(const QString& archivePath, const QString& reason)
{
    return AppError(
        QStringLiteral("无法生成压缩文件 %1：%2").arg(QDir::toNativeSeparators(archivePath), reason));
}

} // namespace

void ZipFolder(const QString& folder, const QString& archivePath)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    std::sort(files.begin(), files.end());

    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = zipErrorText(&error);
        zip_error_fini(&error);
        throw zipError(archivePath, reason);
    }
    const QDir base(folder);
    for (const QString& path : files) {
        const QByteArray name = base.relativeFilePath(path).toUtf8();
        zip_source_t* source = zip_source_file(archive, QFile::encodeName(path).constData(), 0, 0);
        zip_int64_t index = source ? zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            const QString reason = zipErrorText(zip_get_error(archive));
            zip_discard(archive);
            throw zipError(archivePath, reason);
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(archive) != 0) {
        const QString reason = zipErrorText(zip_get_error(archive));
        zip_discard(archive);
        QFile::remove(archivePath);
        throw zipError(archivePath, reason);
    }
}

SharePackage::SharePackage(const QString& tempBase)
    : m_root(tempBase.isEmpty() ? QDir::tempPath() + QStringLiteral("/nimbrel-share-XXXXXX")
                                : tempBase + QStringLiteral("/nimbrel-share-XXXXXX"))
{
    if (!m_root.isValid())
        throw AppError(QStringLiteral("无法创建临时文件夹：%1").arg(m_root.errorString()));
    m_folder = m_root.filePath(QStringLiteral("formula_share"));
    if (!QDir().mkdir(m_folder))
        throw AppError(QStringLiteral("无法创建临时文件夹 %1").arg(QDir::toNativeSeparators(m_folder)));
}

void SharePackage::build(const QString& memo, const QString& source, const QStringList& userLines,
                         const QStringList& attachments, int number)
{
    const QString tooLarge = AttachmentsTooLarge(AttachmentsSize(attachments));
    if (!tooLarge.isEmpty())
        throw AppError(tooLarge);

    const QString info = m_folder + QStringLiteral("/信息.txt");
    QFile file(info);
    const QByteArray bytes = InfoFileBytes(memo, source, userLines);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw AppError(
            QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(info), file.errorString()));
    file.close();

    for (const QString& path : attachments) {
        const QFileInfo from(path);
        if (!from.isFile())
            continue; // vanished since it was added
        const QString to = m_folder + QLatin1Char('/') + from.fileName();
        if (QFileInfo(to).absoluteFilePath() == QFileInfo(info).absoluteFilePath())
            continue; // an attachment never replaces the information file
        QFile::remove(to);
        QFile::copy(path, to); // a file that cannot be read stays out of the archive
    }

    m_archive = m_folder + QString::number(number) + QStringLiteral(".zip");
    ZipFolder(m_folder, m_archive);
}

} // namespace FormulaShare
