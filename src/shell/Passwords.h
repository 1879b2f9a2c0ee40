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
// A stored Argon2id hash is checked as such; any other hash is never matched. A stored value
// that is no hash at all is a password kept as typed by an older installation: it is
// compared in constant time, and the caller then replaces it with its hash at once.
bool VerifyPassword(const QString& stored, const QString& typed);

// Whether the stored value is kept as typed rather than as a hash, and must be replaced.
bool IsKeptAsTyped(const QString& stored);

} // namespace hacendo::shell
