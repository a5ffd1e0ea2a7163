#pragma once
// The signature check of a downloaded installer: a detached signature (DER, over the SHA-256
// digest of the file's bytes, as `openssl dgst -sha256 -sign key.pem -out file.sig file`
// writes it) verified with OpenSSL against the maker's public key (PEM; RSA or EC).
#include <QByteArray>
#include <QString>

#include <atomic>

class QIODevice;

namespace vistrel::update {

// True only when the signature is the key's valid signature of the file's bytes. On false,
// *why (when given) says what failed: an unreadable key, an unreadable file, or a signature
// that does not match.
bool verifyFileSignature(const QString& path, const QByteArray& signature, const QByteArray& publicKeyPem,
                         QString* why = nullptr);

// The same for a file already open for reading, read from its current position to its end; the
// cancel flag (when given) is read between blocks and makes the check fail.
bool verifySignature(QIODevice& file, const QByteArray& signature, const QByteArray& publicKeyPem,
                     QString* why = nullptr, const std::atomic<bool>* cancel = nullptr);

} // namespace vistrel::update
