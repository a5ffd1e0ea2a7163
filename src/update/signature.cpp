/*
 * Verifies a detached signature over a file's SHA-256 digest with OpenSSL. verifyFileSignature
 * opens the path and leaves the work to verifySignature, which loads the key, hashes the device
 * block by block and decides at the end. Failures pass through fail, which stores the reason.
 */
#include "update/signature.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace vistrel::update {

namespace {
// This and the next two deleters let unique_ptr free the OpenSSL objects on every early return.
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Returns false in every case, so a caller can report and leave in one statement.
bool fail(QString* why, const char* reason) {
    if (why)
        *why = QString::fromLatin1(reason);
    return false;
}
} // namespace

bool verifyFileSignature(const QString& path, const QByteArray& signature, const QByteArray& publicKeyPem,
                         QString* why) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(why, "the installer cannot be read");
    return verifySignature(file, signature, publicKeyPem, why);
}

bool verifySignature(QIODevice& file, const QByteArray& signature, const QByteArray& publicKeyPem, QString* why,
                     const std::atomic<bool>* cancel) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size())));
    // A failed buffer gives a null key too, so the one test below covers both.
    std::unique_ptr<EVP_PKEY, KeyFree> key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key)
        return fail(why, "the maker's key cannot be read");
    if (signature.isEmpty())
        return fail(why, "there is no signature");
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
        return fail(why, "the signature check cannot start");
    // Reading in 64 KiB blocks keeps memory use independent of the file's size.
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return fail(why, "the check was stopped");
        const qint64 got = file.read(block.data(), block.size());
        if (got < 0)
            return fail(why, "the installer cannot be read");
        if (got == 0)
            break;
        if (EVP_DigestVerifyUpdate(context.get(), block.constData(), std::size_t(got)) != 1)
            return fail(why, "the signature check failed");
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(signature.constData());
    // The result is 1 for a match, 0 for a mismatch and possibly negative for other errors, so it
    // is compared with 1 and not tested as true or false.
    if (EVP_DigestVerifyFinal(context.get(), bytes, std::size_t(signature.size())) != 1)
        return fail(why, "the signature does not match the maker's key");
    return true;
}

} // namespace vistrel::update
