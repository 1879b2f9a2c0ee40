#pragma once

#include <QByteArray>
#include <QString>

// Text files of banks come in UTF-8 (with or without a byte-order mark), in Latin-1 or its
// Windows form, or in the old DOS code page 850. These decode them without the C library's
// locale and without a system table that may be missing.
namespace hacendo::import {

struct DecodedText {
    QString text;
    QString encoding; // "UTF-8", "Windows-1252", "CP850", "ISO-8859-15"...
};

// UTF-8 when the bytes start with its mark or are valid UTF-8 with at least one letter beyond
// ASCII; otherwise whichever of Windows-1252 (Latin-1) and CP850 gives Spanish letters.
DecodedText DecodeBankText(const QByteArray& bytes);

// Decodes with a named encoding ("UTF-8", "ISO-8859-1", "WINDOWS-1252", "ISO-8859-15",
// "IBM850"/"CP850", and whatever else Qt knows); an empty text and false when the name is
// unknown.
bool DecodeAs(const QByteArray& bytes, const QString& encoding, QString* text);

} // namespace hacendo::import
