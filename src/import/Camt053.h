#pragma once

#include "import/Statement.h"

#include <QByteArray>

// ISO 20022 bank-to-customer statements (camt.053), read with QXmlStreamReader.
namespace hacendo::import {

bool LooksLikeCamt053(const QByteArray& bytes);

// Every booked entry (Ntry) of every statement (Stmt) of the file: its amount and
// CdtDbtInd, booking and value dates, AcctSvcrRef, and the remittance text (else the
// additional information, else the other party's name). Entries still pending are left out.
// Throws ReadError naming the file and line when the file is not a camt.053 statement that
// can be read.
Statement ReadCamt053(const QByteArray& bytes, const QString& fileName);

} // namespace hacendo::import
