#pragma once

#include <QString>

namespace hacendo::data {
class Database;
}

// Taking over the data of version 1.5 of the program.
namespace hacendo::maintenance {

inline const QString VersionOneFile = QStringLiteral("hac2.mdb");

// The version 1.5 file of the data folder, its name's letter case ignored; "" when there is
// none.
QString FindVersionOneFile(const QString& programDir);

// Copies every row of the version 1.5 file (tables without euro amounts and without the
// document field) into the company's file, in one transaction: Conceptos, apuntes, hisapun,
// period, perapun and Prevision, each field to its place, with every euro amount worked out
// from the pesetas at `euroRate` and rounded to cents. Entries keep their numbers. Throws
// data::EngineError and leaves the company's file as it was when anything fails: number
// FileNotFound when the source file is missing, another number with the reason otherwise (a
// code or number the company has already, a table missing, a rate that cannot convert).
void ConvertVersionOneData(data::Database& companyDb, const QString& sourceFile, double euroRate);

// "No se encuentra la Base de Datos Hac2.mdb"
QString MissingSourceText();
// "No se puede concluir la conversión"
QString ConversionFailedText();

} // namespace hacendo::maintenance
