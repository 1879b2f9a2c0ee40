#pragma once

#include <QString>

class QWidget;

namespace hacendo::shell {

// The commands of the help entry point.
enum HelpCommand {
    HH_DISPLAY_TOPIC = 0, // shows the help file's default topic
    HH_CLOSE_ALL = 18,    // closes every help window
};

// The program's help system. The help file (hacendo.chm, an HTML page) is resolved against the
// current directory when its name has no folder, and shown in a help window that belongs to
// `owner`; showing it again brings that window forward. A file that cannot be read shows
// nothing and says nothing, as the help system leaves it. `data` is unused by both commands.
// Returns the help window for HH_DISPLAY_TOPIC, null otherwise.
QWidget* HtmlHelp(QWidget* owner, const QString& file, int command, int data);

} // namespace hacendo::shell
