#include "data/Regional.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// The writer's own tests run without a screen and without Qt Gui or Widgets: the program is
// linked against the writer library alone, so the build fails should the writer come to need
// a window.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
