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
    explicit Sample(Env& env, bool opens = true)
        : ChildWindow(env, QStringLiteral("Sample"), QStringLiteral("Ventana")), m_opens(opens) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("contenido"), this));
        setFixedSize(300, 120);
    }
    bool load() override { return m_opens; }
    void activated() override { ++activations; }
    void unloading() override { ++*unloads; }

    int activations = 0;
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
    EXPECT_GE(first->activations, 1);

    QWidget* frame = first->parentWidget();
    EXPECT_EQ(frame->y(), 0);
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
    test::settle();
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(workspace->openCount(), 0);
    EXPECT_EQ(workspace->find<Sample>(), nullptr);
}

} // namespace
