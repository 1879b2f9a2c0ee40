#pragma once

#include <QString>

// Compacting and repairing the open company's file. Both are work on the closed file, run
// through books::Company::closeForWork, which opens the company again afterwards: the new
// file once it has been checked, or the old one unchanged.
namespace hacendo::maintenance {

inline const QString SafetyCopyFile = QStringLiteral("dinsav.bak");
inline const QString CompactedFile = QStringLiteral("hacmp2.mdb");

// Keeps a byte copy of the company file as "dinsav.bak" in the data folder (replacing an
// older one) and writes the compacted file as "hacmp2.mdb" there, after removing one left by
// an earlier compaction. Returns the compacted file, to take the company file's place; ""
// when compacting would not make the file smaller. Throws data::EngineError with a Spanish
// text when it fails; the company file is never changed.
QString CompactCompanyFile(const QString& companyFile, const QString& programDir);

// What a repair did.
struct RepairOutcome {
    bool repaired = false; // the file was damaged and has been replaced by the repaired one
    QString keptAs;        // where the damaged file is kept, when it was repaired
};

// Repairs the company file with the engine's repair: a sound file is left as it is; a damaged
// one is replaced by the repaired file, which must serve as a company file, and is kept as
// "<file>.dañado". When the repaired file cannot serve, the damaged file is put back in its
// place and this throws data::EngineError saying why.
RepairOutcome RepairCompanyFile(const QString& companyFile);

} // namespace hacendo::maintenance
