#pragma once

#include <QString>
#include <optional>

// Users' passwords are kept only as salted hashes (Argon2id through libsodium), never as the
// text that was typed.
namespace hacendo::shell {

// A new salted hash of the password, as stored in `usuarios.contraseña`; nothing when the
// machine cannot spare the memory the hash needs.
std::optional<QString> HashPassword(const QString& password);

// True when the typed password matches the stored value. An empty or null stored value means
// the user has no password, and only an empty typed password matches it. Letter case counts.
bool VerifyPassword(const QString& stored, const QString& typed);

} // namespace hacendo::shell
