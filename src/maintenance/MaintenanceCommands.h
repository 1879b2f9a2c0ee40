#pragma once

#include <QString>
#include <QtGlobal>

namespace hacendo::widgets {
struct Env;
}

// The two steps of the main window that maintain the open company's file. Each shows its wait
// window while it runs; the company is opened again afterwards and the open windows follow
// it. When a step fails the user is told why and the file is open again as it was.
namespace hacendo::maintenance {

// A file's size as the user reads it: "9,1 MB", "740 KB", "512 bytes".
QString SizeText(qint64 bytes);

// Compacts the open company's file, keeping the file as it was in "dinsav.bak", and says how
// much smaller it became ("Compactado: 12,4 MB → 9,1 MB").
void CompactCompany(widgets::Env& env);
// Repairs the open company's file with the engine's repair.
void RepairCompany(widgets::Env& env);

} // namespace hacendo::maintenance
