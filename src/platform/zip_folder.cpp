/*
 * Moves whole folders in and out of ZIP archives through libzip. Extraction walks the in-memory
 * archive entry by entry, checking each name and the running unpacked size before writing that
 * entry, so a refusal stops midway and leaves the files already written on disk. Packing gathers
 * and orders every relative file name, then stages each file as a Deflate entry; the archive
 * itself is written only in zip_close. ArchiveCloser discards any handle that is not handed to
 * zip_close.
 */
#include "zip_folder.h"

#include "app_error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <memory>

namespace {

QString zipErrorText(zip_error_t* error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

QString archiveErrorText(zip_t* archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}

// A name is kept only when it stays inside the target folder.
bool safeEntryName(const QString& name)
{
    // Absolute names, backslashes and any colon (drive letters among them) are refused at once.
    // After that, every '/' piece is checked: "a/../b" and "./a" fail, while "a/b.txt" and "dir/"
    // pass, because the trailing empty piece of a folder name is harmless.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    return std::none_of(parts.cbegin(), parts.cend(),
                        [](const QString& p) { return p == QLatin1String("..") || p == QLatin1String("."); });
}

struct ArchiveCloser
{
    // zip_discard closes without writing changes. A read-only archive needs nothing more, and for
    // a new archive it throws away everything staged when an exception leaves early.
    void operator()(zip_t* a) const { zip_discard(a); }
};

} // namespace

void extractZipToFolder(const QByteArray& archive, const QString& folder, qint64 maxBytes)
{
    zip_error_t error;
    zip_error_init(&error);
    // Flag 0 makes the source borrow archive's bytes without freeing them. archive is a parameter,
    // so it outlives the source and the zip built on it.
    zip_source_t* source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    if (!source) {
        const QString reason = zipErrorText(&error);
        zip_error_fini(&error);
        throw AppError(QStringLiteral("无法读取压缩包：%1").arg(reason));
    }
    std::unique_ptr<zip_t, ArchiveCloser> zip(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!zip) {
        zip_source_free(source);
        const QString reason = zipErrorText(&error);
        zip_error_fini(&error);
        throw AppError(QStringLiteral("无法读取压缩包：%1").arg(reason));
    }
    zip_error_fini(&error);

    const QDir root(folder);
    if (!root.mkpath(QStringLiteral(".")))
        throw AppError(QStringLiteral("无法创建文件夹：%1").arg(QDir::toNativeSeparators(folder)));
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE))
            throw AppError(QStringLiteral("无法读取压缩包：%1").arg(archiveErrorText(zip.get())));
        const QString name = QString::fromUtf8(st.name);
        if (!safeEntryName(name))
            throw AppError(QStringLiteral("压缩包中的文件名无效：%1").arg(name));
        if (name.endsWith(QLatin1Char('/'))) {
            root.mkpath(name);
            continue;
        }
        total += qint64(st.size);
        // The single-entry test sits beside the running total. With maxBytes at 10 MB, entries of
        // 6 MB and 5 MB give totals of 6 and 11 MB, so the second entry is refused and the message
        // shows 10, in whole MB.
        if (st.size > zip_uint64_t(maxBytes) || total > maxBytes)
            throw AppError(QStringLiteral("压缩包解压后太大（超过 %1 MB）").arg(maxBytes / (1024 * 1024)));

        zip_file_t* entry = zip_fopen_index(zip.get(), zip_uint64_t(i), 0);
        if (!entry)
            throw AppError(QStringLiteral("无法读取压缩包中的 %1：%2").arg(name, archiveErrorText(zip.get())));
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(entry, data.data(), st.size);
        // Closing checks the CRC of what was read.
        const int closed = zip_fclose(entry);
        if (got != zip_int64_t(st.size) || closed != 0)
            throw AppError(QStringLiteral("压缩包中的 %1 已损坏").arg(name));

        const QString path = root.filePath(name);
        // Nested names need not have folder entries of their own, so their parents are made here.
        // If that fails, the open below fails and reports it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
            throw AppError(
                QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(path), out.errorString()));
    }
}

void packFolderToZip(const QString& folder, const QString& zipPath, const QStringList& firstEntries)
{
    const QDir root(folder);
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(root.relativeFilePath(it.next()));
    // Names listed in firstEntries come first, in that list's order, and the rest follow in
    // QString order. With firstEntries {"z.txt"} and files a.txt, z.txt and b/c.txt, the result is
    // z.txt, a.txt, b/c.txt.
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        const qsizetype ia = firstEntries.indexOf(a), ib = firstEntries.indexOf(b);
        if ((ia >= 0) != (ib >= 0))
            return ia >= 0;
        if (ia >= 0)
            return ia < ib;
        return a < b;
    });

    // ZIP_EXCL refuses a file that already exists, so any earlier archive at zipPath is removed
    // first.
    QFile::remove(zipPath);
    int errorCode = 0;
    std::unique_ptr<zip_t, ArchiveCloser> zip(
        zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_EXCL, &errorCode));
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        const QString reason = zipErrorText(&error);
        zip_error_fini(&error);
        throw AppError(QStringLiteral("无法创建压缩包 %1：%2").arg(QDir::toNativeSeparators(zipPath), reason));
    }
    for (const QString& name : names) {
        const QByteArray path = QFile::encodeName(root.filePath(name));
        zip_source_t* source = zip_source_file(zip.get(), path.constData(), 0, -1);
        if (!source)
            throw AppError(QStringLiteral("无法读取文件 %1：%2").arg(name, archiveErrorText(zip.get())));
        const zip_int64_t index = zip_file_add(zip.get(), name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // When zip_file_add rejects a source, the source still belongs to the caller and is
            // freed here.
            zip_source_free(source);
            throw AppError(QStringLiteral("无法写入压缩包：%1").arg(archiveErrorText(zip.get())));
        }
        // Level 1 is the fastest Deflate setting, trading a smaller archive for speed.
        zip_set_file_compression(zip.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    }
    // zip_close frees the handle only on success, so the handle is released from the guard first.
    // On failure the reason is read before zip_discard frees the handle, and the partial file is
    // removed.
    zip_t* raw = zip.release();
    if (zip_close(raw) != 0) {
        const QString reason = archiveErrorText(raw);
        zip_discard(raw);
        QFile::remove(zipPath);
        throw AppError(QStringLiteral("无法写入压缩包 %1：%2").arg(QDir::toNativeSeparators(zipPath), reason));
    }
}
