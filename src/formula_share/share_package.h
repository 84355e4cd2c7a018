#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The archive a shared formula travels in: "信息.txt" (phone, message, source and the user formula
// lines) and copies of the attached files, packed with deflate.

namespace FormulaShare {

// "手机=", "留言=" + memo, "出处=" + source, then every line; GBK, CR LF.
QByteArray InfoFileBytes(const QString& memo, const QString& source, const QStringList& userLines);

// Total size of the attachments that still exist.
qint64 AttachmentsSize(const QStringList& paths);
// "出错" text when the attachments are larger than the limit; empty when they fit.
QString AttachmentsTooLarge(qint64 bytes);

// Packs every file under folder (sub-folders included) into a new ZIP archive at archivePath,
// each under its path relative to folder with "/", compressed with deflate. Throws AppError.
void ZipFolder(const QString& folder, const QString& archivePath);

// One share: a private, uniquely named temporary folder (nobody else can have prepared it) holding
// the folder "formula_share" and, beside it, the archive. Everything is removed with the object.
class SharePackage
{
public:
    // tempBase: where the private folder is made ("": the system's temporary folder).
    // Throws AppError when the folder cannot be made.
    explicit SharePackage(const QString& tempBase = {});

    QString shareFolder() const { return m_folder; }
    QString archivePath() const { return m_archive; }

    // Writes 信息.txt, copies the attachments (a vanished or unreadable file is left out, of two
    // with the same name the later wins) and packs them as "formula_share<number>.zip".
    // Throws AppError, also when the attachments are over the size limit.
    void build(const QString& memo, const QString& source, const QStringList& userLines,
               const QStringList& attachments, int number);

private:
    QTemporaryDir m_root;
    QString m_folder;
    QString m_archive;
};

} // namespace FormulaShare
