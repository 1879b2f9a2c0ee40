#include "shell/PendingEntries.h"

#include "periodic/PendingEntriesWindow.h"
#include "widgets/Workspace.h"

namespace hacendo::shell {

// No menu opens this window, so it is not in the registry; the work area still finds it by its
// name, "Form_inser", and keeps one of it.
void OpenPendingEntries(widgets::Env& env) {
    env.workspace.open<periodic::PendingEntriesWindow>(env);
}

} // namespace hacendo::shell
