#pragma once

#include <QByteArray>
#include <QString>

// Detached Ed25519 signature of an update archive: the ".sig" file beside the archive holds the
// 64-byte signature in base64 on one line; the public key is 32 raw bytes written as 64 hex
// digits. Throws AppError with the reason when the key is missing or malformed, the signature
// file is malformed, or the signature does not verify.
void verifyUpdateSignature(const QByteArray& archive, const QByteArray& signatureFile, const QString& publicKeyHex);
