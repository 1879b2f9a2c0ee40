#include "shell/PendingEntries.h"

#include "shell/WindowRegistry.h"

#include <QString>

namespace hacendo::shell {

// The window is registered as "Form_inser" in the command table; until it is, nothing opens.
void OpenPendingEntries(widgets::Env& env) {
    RunCommand(QStringLiteral("Form_inser"), env);
}

} // namespace hacendo::shell
