#pragma once

namespace hacendo::widgets {
struct Env;
}

// The two steps of the main window that maintain the open company's file. Each shows its wait
// window while it runs; the company is opened again afterwards and the open windows follow
// it. When a step fails the user is told why and the file is open again as it was.
namespace hacendo::maintenance {

// Compacts the open company's file, keeping the file as it was in "dinsav.bak".
void CompactCompany(widgets::Env& env);
// Repairs the open company's file with the engine's repair.
void RepairCompany(widgets::Env& env);

} // namespace hacendo::maintenance
