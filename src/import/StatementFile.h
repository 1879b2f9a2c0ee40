#pragma once

#include "import/Statement.h"

#include <QByteArray>
#include <optional>

namespace hacendo::import {

// The largest statement file read: far beyond any bank's monthly statement.
inline constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;

// The format of a statement, told from its content (never from the name alone); nothing when
// it is none of those the program reads.
std::optional<Format> DetectFormat(const QByteArray& bytes);

// The bytes of a statement file. Throws ReadError naming the file when it cannot be read,
// is empty or is too large.
QByteArray ReadFileBytes(const QString& path);

// Reads a statement in Norma 43, OFX or camt.053 (a CSV needs its layout, see Csv.h). Throws
// ReadError naming the file (and the line) when it cannot be read as a statement.
Statement ReadStatement(const QByteArray& bytes, const QString& fileName);

} // namespace hacendo::import
