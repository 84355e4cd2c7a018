/*
 * Checks a detached Ed25519 signature over an update archive with OpenSSL. The hex public key and
 * the base64 signature line are each checked and decoded first, so a malformed input gets its own
 * message before any key object exists. The raw 32-byte key then becomes an EVP_PKEY, a one-shot
 * EVP_DigestVerify runs over the whole archive in memory, and every failure leaves as AppError.
 */
#include "update_signature.h"

#include "app_error.h"

#include <openssl/evp.h>

#include <memory>

namespace {
// Deleter for unique_ptr, so the key is freed on every way out of verifyUpdateSignature, thrown or
// returned.
struct KeyFree
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree
{
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// The character loop admits exactly 64 hex digits after trimming, so fromHex always yields the 32
// raw bytes an Ed25519 public key needs; fromHex itself does not report bad digits.
QByteArray decodeKey(const QString& hex)
{
    const QString trimmed = hex.trimmed();
    if (trimmed.isEmpty())
        throw AppError(QStringLiteral("程序没有设置升级包的签名公钥，无法验证升级包"));
    if (trimmed.size() != 64)
        throw AppError(QStringLiteral("升级包的签名公钥格式有误（应为 64 位十六进制数字）"));
    for (const QChar ch : trimmed) {
        const char16_t u = ch.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            throw AppError(QStringLiteral("升级包的签名公钥格式有误（应为 64 位十六进制数字）"));
    }
    return QByteArray::fromHex(trimmed.toLatin1());
}

// Takes one line with at most one trailing CRLF or LF; the strict base64 decoding must give
// exactly 64 bytes, the size of an Ed25519 signature, or the file is rejected.
QByteArray decodeSignature(const QByteArray& file)
{
    QByteArray line = file;
    if (line.endsWith("\r\n"))
        line.chop(2);
    else if (line.endsWith('\n'))
        line.chop(1);
    line = line.trimmed();
    if (line.isEmpty())
        throw AppError(QStringLiteral("升级包的签名为空"));
    const auto decoded = QByteArray::fromBase64Encoding(line, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 64)
        throw AppError(QStringLiteral("升级包的签名格式有误"));
    return decoded.decoded;
}
} // namespace

void verifyUpdateSignature(const QByteArray& archive, const QByteArray& signatureFile, const QString& publicKeyHex)
{
    const QByteArray key = decodeKey(publicKeyHex);
    const QByteArray signature = decodeSignature(signatureFile);

    // Ed25519 hashes internally, so DigestVerifyInit gets no digest type and the whole message
    // goes through one EVP_DigestVerify call instead of update and final steps.
    std::unique_ptr<EVP_PKEY, KeyFree> pkey(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size())));
    if (!pkey)
        throw AppError(QStringLiteral("升级包的签名公钥无效"));
    std::unique_ptr<EVP_MD_CTX, ContextFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        throw AppError(QStringLiteral("无法验证升级包的签名"));
    const int ok = EVP_DigestVerify(
        ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()), size_t(signature.size()),
        reinterpret_cast<const unsigned char*>(archive.constData()), size_t(archive.size()));
    // Only 1 means the signature holds; 0 for a mismatch and negative values for an internal error
    // both end in the same damaged-or-altered message.
    if (ok != 1)
        throw AppError(QStringLiteral("升级包的签名不符，升级包可能已损坏或被篡改"));
}
