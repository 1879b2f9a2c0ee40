#pragma once

#include "import/Statement.h"

#include <QByteArray>

// The Spanish banks' statement file (AEB "cuaderno 43"): fixed records of 80 characters.
namespace hacendo::import {

// True when the bytes start as a Norma 43 file does (a record 11 of digits).
bool LooksLikeNorma43(const QByteArray& bytes);

// Reads every account and movement of the file. Records may be padded to 80 characters or
// trimmed, end in CRLF or LF, be in Latin-1, CP850 or UTF-8 (with its mark), and the file may
// end in Ctrl-Z. Each account's counts and sums are checked against its record 33 and the
// record count against record 88 (which may count itself); what disagrees becomes a warning
// naming the line. Throws ReadError, naming the file and line, for anything else that is
// wrong: an unknown or misplaced record, a wrong length, an impossible date or amount, a file
// cut short.
Statement ReadNorma43(const QByteArray& bytes, const QString& fileName);

// The name of a common concept ("02" → "Ingresos"), or "" when the code is not one.
QString CommonConceptName(const QString& code);

} // namespace hacendo::import
