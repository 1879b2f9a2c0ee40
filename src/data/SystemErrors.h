#pragma once

#include <QString>

class QFileDevice;

// What went wrong with a file, in the user's words: the system's and the engine's own texts
// are English ("No space left on device", "database or disk is full"). Each text is a short
// clause to put after the file's name: "No se ha podido copiar «x»: el disco está lleno...".
namespace hacendo::data {

// A system error number (errno).
QString SystemErrorText(int error);
// An SQLite result code, primary or extended.
QString SqliteErrorText(int code);
// The last failure of a file that Qt opened, read or wrote: the system's reason when it left
// one in errno at the moment of the failure (`error`, 0 for none), otherwise what Qt knows.
QString FileErrorText(const QFileDevice& file, int error);

} // namespace hacendo::data
