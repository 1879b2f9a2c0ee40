#pragma once

#include <QIcon>

namespace hacendo::report {

// The pictures of the preview's toolbar, Cmd(0) to Cmd(9), drawn here so that they show
// whatever icon theme the desktop has, or none.
QIcon PreviewIcon(int index);

} // namespace hacendo::report
