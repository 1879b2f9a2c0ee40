/*
 * Builds the about window. The logo fills the first column across three rows, and the name and
 * version share a baseline on the first text row. The description and the web address follow, and
 * an "Aceptar" button below both columns closes the window, as Esc and Enter also do.
 */
#include "shell/AboutWindow.h"

#include "shell/Icons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace hacendo::shell {

namespace {

// Starts from the parent's font and changes only the size and weight, so the family and other font
// settings stay as the window has them.
QLabel* label(QWidget* parent, const QString& name, const QString& text, qreal points, bool bold) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont font = l->font();
    font.setPointSizeF(points);
    font.setBold(bold);
    l->setFont(font);
    return l;
}

} // namespace

AboutWindow::AboutWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("form_acerca"), QStringLiteral("Acerca de")) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(22, 18, 22, 16);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(4);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setPixmap(ProgramLogo(72));
    // Spanning rows 0 to 2 keeps the logo beside all three text rows, aligned to the top.
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);

    auto* name = label(this, QStringLiteral("Label1"), QStringLiteral("HACENDO "), 24, true);
    auto* version = label(this, QStringLiteral("Label2"), QStringLiteral("V. 4.0"), 13.8, true);
    auto* line = new QHBoxLayout;
    line->addWidget(name, 0, Qt::AlignBaseline);
    line->addWidget(version, 0, Qt::AlignBaseline);
    line->addStretch(1);
    grid->addLayout(line, 0, 1);
    grid->addWidget(label(this, QStringLiteral("Label3"),
                          QStringLiteral("Gestion Contable Doméstica"), 12, false),
                    1, 1);
    auto* web =
        label(this, QStringLiteral("Label4"), QStringLiteral("www.hacendo.example"), 10, false);
    web->setStyleSheet(QStringLiteral("color: #1a4f8a;"));
    grid->addWidget(web, 2, 1);

    auto* ok = new QPushButton(QStringLiteral("&Aceptar"), this);
    ok->setObjectName(QStringLiteral("SSCommand1"));
    ok->setMinimumWidth(100);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    // The empty row 3 keeps at least 14 pixels between the text and the button row.
    grid->setRowMinimumHeight(3, 14);
    grid->addLayout(buttons, 4, 0, 1, 2);
    // Clicking closes the window through the same unload that the key handler uses.
    connect(ok, &QPushButton::clicked, this, &ChildWindow::unload);
}

void AboutWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        unload();
        break;
    default:
        // Any other key goes to ChildWindow's handling.
        ChildWindow::keyPressEvent(event);
    }
}

} // namespace hacendo::shell
