#pragma once

namespace hacendo::widgets {
struct Env;
}

namespace hacendo::shell {

// Opens the pending periodic entries window, where the due occurrences are posted.
void OpenPendingEntries(widgets::Env& env);

} // namespace hacendo::shell
