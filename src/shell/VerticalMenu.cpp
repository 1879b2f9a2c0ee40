/*
 * Builds a stacked menu widget in which each group is a header button above a scrolling page of
 * large icon buttons, and only the current group's page is visible. addGroup and addItem number
 * groups and items from 1, and their click handlers carry those numbers. A header click opens its
 * group through setCurrentGroup, and an item click emits itemClicked. The look comes from one
 * style sheet keyed on the role and open properties that the code sets on each button.
 */
#include "shell/VerticalMenu.h"

#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace hacendo::shell {

namespace {

// The selectors match the dynamic properties role and open; open changes at run time, which is why
// setCurrentGroup re-polishes the headers.
const char* const Style = R"(
hacendo--shell--VerticalMenu { background: #3c4650; }
QToolButton[role="group"] {
    color: #ffffff; font-weight: bold; text-align: left;
    border: 1px solid #1f262c; border-radius: 0; padding: 5px 10px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #7d8b97, stop:1 #56636e);
}
QToolButton[role="group"]:hover {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #93a2ae, stop:1 #66737e);
}
QToolButton[role="group"][open="true"] {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e9d08a, stop:1 #c9a64a);
    color: #2b2410;
}
QToolButton[role="item"] {
    color: #f2f2f2; border: 1px solid transparent; border-radius: 6px; padding: 4px 2px;
    background: transparent;
}
QToolButton[role="item"]:hover { border-color: #8fa0ad; background: rgba(255, 255, 255, 30); }
QToolButton[role="item"]:pressed { background: rgba(0, 0, 0, 50); }
QToolButton[role="item"]:disabled { color: #8e979f; }
QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }
)";

} // namespace

VerticalMenu::VerticalMenu(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
    // Without this attribute a QWidget subclass does not paint the style sheet's background.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(Style));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

int VerticalMenu::addGroup(const QString& caption) {
    const int number = int(m_groups.size()) + 1;
    Group g;
    g.header = new QToolButton(this);
    g.header->setProperty("role", QStringLiteral("group"));
    g.header->setObjectName(QStringLiteral("Grupo%1").arg(number));
    g.header->setText(caption);
    g.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    g.header->setFocusPolicy(Qt::NoFocus);
    connect(g.header, &QToolButton::clicked, this, [this, number] { setCurrentGroup(number); });

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    g.items = new QVBoxLayout(content);
    g.items->setContentsMargins(6, 10, 6, 10);
    g.items->setSpacing(6);
    // The trailing stretch keeps the items packed at the top of the page; addItem inserts before
    // it.
    g.items->addStretch(1);
    scroll->setWidget(content);
    g.page = scroll;

    m_layout->addWidget(g.header);
    // Stretch factor 1 lets the open page take all the height the headers leave.
    m_layout->addWidget(g.page, 1);
    m_groups.append(g);
    // The first group added opens; later ones stay closed behind the current one. Example: with
    // group 2 open, adding group 3 calls setCurrentGroup(2), which hides the new page.
    setCurrentGroup(m_current == 0 ? 1 : m_current);
    return number;
}

int VerticalMenu::addItem(int group, const QString& caption, const QIcon& icon) {
    // group must be between 1 and groupCount; it is not checked here.
    Group& g = m_groups[group - 1];
    const int number = int(g.buttons.size()) + 1;
    auto* button = new QToolButton(g.page);
    button->setProperty("role", QStringLiteral("item"));
    button->setObjectName(QStringLiteral("Item%1_%2").arg(group).arg(number));
    button->setText(caption);
    button->setIcon(icon);
    button->setIconSize(QSize(40, 40));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QToolButton::clicked, this,
            [this, group, number] { Q_EMIT itemClicked(group, number); });
    // Example: a page with two items holds three layout entries, so the new button goes in at
    // position 2, before the stretch.
    g.items->insertWidget(g.items->count() - 1, button);
    g.buttons.append(button);
    return number;
}

int VerticalMenu::itemCount(int group) const {
    return group >= 1 && group <= groupCount() ? int(m_groups[group - 1].buttons.size()) : 0;
}

void VerticalMenu::setCurrentGroup(int group) {
    // A number out of range leaves the open group unchanged.
    if (group < 1 || group > groupCount())
        return;
    m_current = group;
    for (int i = 0; i < groupCount(); ++i) {
        const bool open = i + 1 == group;
        m_groups[i].page->setVisible(open);
        m_groups[i].header->setProperty("open", open);
        // Qt does not re-apply style sheet rules when a property changes; unpolish and polish make
        // the header pick up the open colours.
        m_groups[i].header->style()->unpolish(m_groups[i].header);
        m_groups[i].header->style()->polish(m_groups[i].header);
    }
}

QToolButton* VerticalMenu::groupButton(int group) const {
    return group >= 1 && group <= groupCount() ? m_groups[group - 1].header : nullptr;
}

QToolButton* VerticalMenu::itemButton(int group, int item) const {
    // itemCount is 0 for a group out of range, so this check also guards the group index.
    if (item < 1 || item > itemCount(group))
        return nullptr;
    return m_groups[group - 1].buttons[item - 1];
}

} // namespace hacendo::shell
