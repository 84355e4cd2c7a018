#pragma once

// Test material of the update: an Ed25519 key pair made by the test, signatures in the form the
// server delivers, and ZIP archives built entry by entry (also with entries no real tool writes).

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

class TestKey
{
public:
    TestKey()
    {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        if (!ctx || EVP_PKEY_keygen_init(ctx) != 1 || EVP_PKEY_keygen(ctx, &m_key) != 1)
            throw std::runtime_error("key generation failed");
        EVP_PKEY_CTX_free(ctx);
    }
    ~TestKey() { EVP_PKEY_free(m_key); }
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;

    QString publicHex() const
    {
        unsigned char raw[32];
        size_t size = sizeof raw;
        EVP_PKEY_get_raw_public_key(m_key, raw, &size);
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(raw), int(size)).toHex());
    }
    // The ".sig" file: base64 of the 64-byte signature on one line.
    QByteArray signatureFile(const QByteArray& data) const
    {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        unsigned char sig[64];
        size_t size = sizeof sig;
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_key);
        EVP_DigestSign(ctx, sig, &size, reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
        EVP_MD_CTX_free(ctx);
        return QByteArray(reinterpret_cast<const char*>(sig), int(size)).toBase64() + "\n";
    }

private:
    EVP_PKEY* m_key = nullptr;
};

struct ZipEntry
{
    QByteArray name; // raw, as stored
    QByteArray data;
    unsigned mode = 0100644; // S_IFLNK | 0777 makes a symbolic link to data
};

inline QByteArray makeZip(const QList<ZipEntry>& entries)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("a.zip")));
    int error = 0;
    zip_t* z = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        throw std::runtime_error("zip_open");
    for (const ZipEntry& e : entries) {
        zip_int64_t index = -1;
        if (e.name.endsWith('/')) {
            index = zip_dir_add(z, e.name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip reads the data at zip_close and then frees it.
            void* copy = std::malloc(size_t(qMax<qsizetype>(1, e.data.size())));
            std::memcpy(copy, e.data.constData(), size_t(e.data.size()));
            zip_source_t* source = zip_source_buffer(z, copy, zip_uint64_t(e.data.size()), 1);
            index = zip_file_add(z, e.name.constData(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0)
                zip_source_free(source);
        }
        if (index < 0)
            throw std::runtime_error(zip_strerror(z));
        zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(e.mode) << 16);
    }
    if (zip_close(z) != 0)
        throw std::runtime_error("zip_close");
    QFile f(QString::fromLocal8Bit(path));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Every file and folder below root with its bytes (folders as "<dir>"), for before/after checks.
inline QMap<QString, QByteArray> snapshot(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray content = QByteArray("<dir>");
        if (info.isSymLink()) {
            content = "<link>" + QFile::encodeName(info.symLinkTarget());
        } else if (info.isFile()) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            content = f.readAll() + "|mode=" + QByteArray::number(int(info.permissions()));
        }
        files.insert(QDir(root).relativeFilePath(path), content);
    }
    return files;
}
