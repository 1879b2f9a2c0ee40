#pragma once

#include "import/Statement.h"

#include <QByteArray>

// OFX and QFX statements (SGML 1.x and XML 2.x), read through libofx.
namespace hacendo::import {

bool LooksLikeOfx(const QByteArray& bytes);

// Every bank or card transaction of the file: its date, amount, FITID, name and memo, the
// texts in UTF-8 whatever the file's charset. libofx reads the file; the amounts are taken as
// integer cents from the file's own text (libofx hands them over as binary floats) and must
// agree with what libofx read. Throws ReadError naming the file (and the line) when it is not
// an OFX statement that can be read.
Statement ReadOfx(const QByteArray& bytes, const QString& fileName);

} // namespace hacendo::import
