#include "shell/Passwords.h"

#include <sodium.h>

namespace hacendo::shell {

namespace {

const QString HashPrefix = QStringLiteral("$argon2id$");

bool initialise() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The two texts compared in a time that tells nothing of where they differ, nor of the
// length of either: their digests are compared instead.
bool sameInConstantTime(const QString& a, const QString& b) {
    unsigned char first[crypto_generichash_BYTES], second[crypto_generichash_BYTES];
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    crypto_generichash(first, sizeof first, reinterpret_cast<const unsigned char*>(x.constData()),
                       size_t(x.size()), nullptr, 0);
    crypto_generichash(second, sizeof second, reinterpret_cast<const unsigned char*>(y.constData()),
                       size_t(y.size()), nullptr, 0);
    return sodium_memcmp(first, second, sizeof first) == 0;
}

} // namespace

std::optional<QString> HashPassword(const QString& password) {
    if (!initialise())
        return std::nullopt;
    const QByteArray text = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    // The interactive limits keep a login well under a second on a modest machine.
    if (crypto_pwhash_str(hash, text.constData(), size_t(text.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    return QString::fromLatin1(hash);
}

bool IsKeptAsTyped(const QString& stored) {
    return !stored.isEmpty() && !stored.startsWith(u"$argon2");
}

bool VerifyPassword(const QString& stored, const QString& typed) {
    if (stored.isEmpty())
        return typed.isEmpty();
    if (!initialise())
        return false;
    if (IsKeptAsTyped(stored))
        return sameInConstantTime(stored, typed);
    // Only the one kind of hash the program writes.
    if (!stored.startsWith(HashPrefix))
        return false;
    const QByteArray hash = stored.toLatin1();
    const QByteArray text = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), text.constData(), size_t(text.size())) == 0;
}

} // namespace hacendo::shell
