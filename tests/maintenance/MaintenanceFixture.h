#pragma once

#include "TempFolder.h"

#include <QByteArray>
#include <QString>

namespace hacendo::test {

// The whole bytes of a file; empty when it cannot be read.
QByteArray Bytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);
// The number of rows of a table of a database file, read through a connection of its own.
qint64 RowCount(const QString& file, const QString& table);
// Adds `count` journal entries, numbered on from the highest, in one statement.
void AddEntries(const QString& file, int count,
                const QString& description = QStringLiteral("Apunte"));
// A new company file made from the data folder's template.
void MakeCompanyFile(const TempFolder& folder, const QString& name);

} // namespace hacendo::test
