#include "shell/Passwords.h"

#include <sodium.h>

namespace hacendo::shell {

namespace {

bool initialise() {
    static const bool ready = sodium_init() >= 0;
    return ready;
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

bool VerifyPassword(const QString& stored, const QString& typed) {
    if (stored.isEmpty())
        return typed.isEmpty();
    if (!initialise())
        return false;
    const QByteArray hash = stored.toLatin1();
    const QByteArray text = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), text.constData(), size_t(text.size())) == 0;
}

} // namespace hacendo::shell
