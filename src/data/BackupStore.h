#pragma once

#include <QString>
#include <QStringList>
#include <atomic>

// What the automatic backups keep in the company file and ask of the files they copy.
namespace hacendo::data {

class Database;

// The table of the company file that holds the folder of the automatic copies.
inline constexpr const char* BackupSettingsTable = "CONFIG_COPIAS";

// The folder chosen for the automatic copies; "" when none was chosen (the default applies)
// or the file cannot tell.
QString LoadBackupFolder(Database& companyDb);

// Stores the folder chosen for the automatic copies ("" for the default), making the table
// when the file has none yet. Throws EngineError when the file cannot be written.
void SaveBackupFolder(Database& companyDb, const QString& folder);

// Whether the database file at `path` passes SQLite's integrity_check; a file that cannot be
// opened or read does not.
bool PassesIntegrityCheck(const QString& path);

// What an integrity check that may be stopped found.
enum class IntegrityVerdict { Sound, Damaged, Stopped };
// The same check, given up as soon as `stop` turns true (looked at while the check runs).
IntegrityVerdict CheckIntegrity(const QString& path, const std::atomic<bool>& stop);

// The distinct document paths the entries of the journal and the history of the company
// file at `path` link to, in order; none for a file without those tables. Opens the file
// read-only. Throws EngineError when the file cannot be read.
QStringList LinkedDocuments(const QString& path);

} // namespace hacendo::data
