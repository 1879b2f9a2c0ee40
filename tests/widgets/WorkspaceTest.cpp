/*
 * Tests how the workspace opens, finds and removes child windows, using a Sample window whose load
 * result is set through its constructor and whose activated and unloading hooks count their calls.
 * Windows are opened either by type or by a name plus a factory. Opening the same type or name
 * again returns the open window, brings it forward and builds nothing new. A window whose load
 * fails is never opened. Unload removes the window once pending events have run.
 */
#include "WindowFixture.h"

#include "widgets/ChildWindow.h"

#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::widgets;

namespace {

class Sample final : public ChildWindow {
public:
    explicit Sample(Env& env, bool opens = true, const QString& name = QStringLiteral("Sample"))
        : ChildWindow(env, name, QStringLiteral("Ventana")), m_opens(opens) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("contenido"), this));
        setFixedSize(300, 120);
    }
    // Returning false makes open return nullptr and leaves openCount at 0.
    bool load() override { return m_opens; }
    void activated() override { ++activations; }
    void unloading() override { ++*unloads; }

    int activations = 0;
    // This points at the window's own counter by default, so a test can point it at a local
    // counter that outlives the window.
    int* unloads = &m_ownUnloads;

private:
    bool m_opens;
    int m_ownUnloads = 0;
};

class Windows : public test::WindowFixture {};

TEST_F(Windows, OpenOnceAtTheTopCentre) {
    Sample* first = workspace->open<Sample>(env);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(workspace->openCount(), 1);
    Sample* again = workspace->open<Sample>(env);
    EXPECT_EQ(again, first);
    EXPECT_EQ(workspace->openCount(), 1);
    // Only at least one activation is required, not an exact count.
    EXPECT_GE(first->activations, 1);

    QWidget* frame = first->parentWidget();
    EXPECT_EQ(frame->y(), 0);
    // The frame is the window's parent. For a viewport 800 wide and a frame 300 wide, the expected
    // x is 250, within one pixel.
    EXPECT_NEAR(frame->x(), (area->viewport()->width() - frame->width()) / 2, 1);
}

TEST_F(Windows, AWindowThatRefusesToLoadDoesNotOpen) {
    EXPECT_EQ(workspace->open<Sample>(env, false), nullptr);
    EXPECT_EQ(workspace->openCount(), 0);
}

TEST_F(Windows, UnloadClosesAndDeletesTheWindow) {
    int unloads = 0;
    Sample* w = workspace->open<Sample>(env);
    w->unloads = &unloads;
    w->unload();
    // Removal is only checked after pending events have been processed.
    test::settle();
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(workspace->openCount(), 0);
    EXPECT_EQ(workspace->find<Sample>(), nullptr);
}

// One class under two names: two windows, each found and brought forward by its own name.
TEST_F(Windows, AWindowIsFoundByItsName) {
    int made = 0;
    const auto openNamed = [&](const QString& name) {
        return workspace->open(name, [&] {
            ++made;
            return new Sample(env, true, name);
        });
    };
    ChildWindow* first = openNamed(QStringLiteral("Uno"));
    ChildWindow* second = openNamed(QStringLiteral("Dos"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(workspace->openCount(), 2);
    EXPECT_EQ(workspace->find(u"Uno"), first);
    EXPECT_EQ(workspace->find<Sample>(u"Dos"), second);
    EXPECT_EQ(workspace->find(u"Tres"), nullptr);

    // Asked again, the open window comes to the front and no other is made.
    EXPECT_EQ(openNamed(QStringLiteral("Uno")), first);
    // The repeat open for "Uno" did not call the factory.
    EXPECT_EQ(made, 2);
    EXPECT_EQ(area->activeSubWindow()->widget(), first);

    first->unload();
    test::settle();
    EXPECT_EQ(workspace->find(u"Uno"), nullptr);
    EXPECT_EQ(workspace->find(u"Dos"), second);
}

TEST_F(Windows, AWindowOpenedByNameThatRefusesToLoadDoesNotOpen) {
    EXPECT_EQ(workspace->open(u"Sample", [&] { return new Sample(env, false); }), nullptr);
    EXPECT_EQ(workspace->openCount(), 0);
}

} // namespace
