/*
 * Unpacks an update ZIP file from disk into a folder in two passes. The first pass reads every
 * entry's name, cleans it with UpdateNames::safeRelative and inspects its Unix attributes, so a
 * bad name or a link rejects the archive before anything is written. The second pass makes folders
 * and streams each file out in 64 KiB pieces, checking on disk that each target stays inside
 * destDir.
 */
#include "update_archive.h"

#include "app_error.h"
#include "gbk.h"
#include "update_names.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <memory>
#include <sys/stat.h>
#include <zip.h>

namespace {
struct ArchiveClose
{
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct EntryClose
{
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

AppError damaged(const QString& detail)
{
    return AppError(QStringLiteral("升级包已损坏：%1").arg(detail));
}

// Entry names are UTF-8 in archives made by current tools and GBK in older ones from Windows.
QString entryName(zip_t* z, zip_uint64_t index)
{
    // ZIP_FL_ENC_RAW returns the stored bytes unconverted. They are read as UTF-8 when every
    // sequence is valid, which plain ASCII always is, and otherwise as GBK.
    const char* raw = zip_get_name(z, index, ZIP_FL_ENC_RAW);
    if (!raw)
        throw damaged(QString::fromUtf8(zip_strerror(z)));
    const QByteArray bytes(raw);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? Gbk::decode(bytes) : text;
}

struct Entry
{
    zip_uint64_t index = 0;
    QString name; // clean relative name
    bool folder = false;
    bool executable = false;
};
} // namespace

void extractUpdateArchive(const QString& zipPath, const QString& destDir)
{
    int error = 0;
    std::unique_ptr<zip_t, ArchiveClose> z(
        zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!z) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        const QString reason = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        throw damaged(reason);
    }
    if (!QDir().mkpath(destDir))
        throw AppError(QStringLiteral("无法建立文件夹：%1").arg(QDir::toNativeSeparators(destDir)));

    // Every name is checked before anything is written.
    QList<Entry> entries;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        Entry e;
        e.index = zip_uint64_t(i);
        const QString name = entryName(z.get(), e.index);
        e.name = UpdateNames::safeRelative(name);
        if (e.name.isEmpty())
            throw AppError(QStringLiteral("升级包含有不安全的文件名：%1").arg(name.left(200)));
        // The raw name is tested here because safeRelative drops the trailing separator: "lib/"
        // cleans to "lib".
        e.folder = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(z.get(), e.index, 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            // For entries made on Unix, the upper 16 bits of the external attributes hold the file
            // mode. Only the owner's run bit is read, and it later grants run bits to owner, group
            // and others alike.
            const mode_t mode = mode_t(attributes >> 16);
            if (S_ISLNK(mode))
                throw AppError(QStringLiteral("升级包含有符号链接：%1").arg(name.left(200)));
            e.executable = (mode & S_IXUSR) != 0;
        }
        entries.append(e);
    }

    for (const Entry& e : entries) {
        const QString path = destDir + QLatin1Char('/') + e.name;
        if (!UpdateNames::staysInside(destDir, e.name))
            throw AppError(QStringLiteral("升级包的文件会写到升级文件夹之外：%1").arg(e.name));
        if (e.folder) {
            if (!QDir().mkpath(path))
                throw AppError(QStringLiteral("无法建立文件夹：%1").arg(QDir::toNativeSeparators(path)));
            continue;
        }
        const QString parent = path.left(path.lastIndexOf(QLatin1Char('/')));
        // staysInside stops judging at the first part that does not exist yet. The folders just
        // made by mkpath are therefore examined only by this second call.
        if (!QDir().mkpath(parent) || !UpdateNames::staysInside(destDir, e.name))
            throw AppError(QStringLiteral("无法建立文件夹：%1").arg(QDir::toNativeSeparators(parent)));

        std::unique_ptr<zip_file_t, EntryClose> in(zip_fopen_index(z.get(), e.index, 0));
        if (!in)
            throw damaged(QString::fromUtf8(zip_strerror(z.get())));
        // The old file is removed first, and NewOnly then makes the open fail if anything appears
        // at path again, so the write never goes through an existing file or link.
        QFile::remove(path);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw AppError(
                QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(path), out.errorString()));
        char buffer[64 * 1024];
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
            if (n < 0)
                throw damaged(QString::fromUtf8(zip_file_strerror(in.get())));
            if (n == 0)
                break;
            if (out.write(buffer, n) != n)
                throw AppError(
                    QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(path), out.errorString()));
        }
        out.close();
        if (e.executable)
            out.setPermissions(out.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                               QFileDevice::ExeOther);
    }
}
