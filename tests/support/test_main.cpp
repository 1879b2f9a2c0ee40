#include "data/Regional.h"

#include <QApplication>
#include <gtest/gtest.h>

// One main for every test program: windows are drawn offscreen, and the regional rules are
// pinned to Spanish whatever the machine says.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    hacendo::regional::SetCurrent(hacendo::regional::Settings::Spanish());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
