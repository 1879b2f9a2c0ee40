/*
 * Lets the user list, add, rename and remove login users in a grid bound to the shared file's
 * "usuarios" table. The constructor only lays out the widgets. load builds the BoundTableModel and
 * hooks its display and store callbacks to shown and stored, so every cell the grid reads or
 * writes passes through this class. stored checks names for blanks and clashes through userName
 * and turns passwords into hashes. refuse warns the user, and its empty result makes the model
 * write nothing.
 */
#include "shell/UsersWindow.h"

#include "books/AppState.h"
#include "books/Uniqueness.h"
#include "shell/Passwords.h"
#include "widgets/BoundTable.h"
#include "widgets/Grid.h"
#include "widgets/MessageService.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace hacendo::shell {

namespace {

constexpr int NameColumn = 0;
constexpr int PasswordColumn = 1;
// Both columns accept at most this many typed characters, counted by BoundGrid's filter on the
// text without blanks at either end.
constexpr int TextLimit = 10;
// Any non-empty password shows as this same mask, so the grid does not reveal its length.
const QString Mask = QStringLiteral("\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF");

} // namespace

UsersWindow::UsersWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("usu"), QStringLiteral("Usuarios Hacendo")) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    auto* caption = new QLabel(QStringLiteral("Usuarios Hacendo"), this);
    caption->setObjectName(QStringLiteral("Caption"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(
        QStringLiteral("background: #2f5f8a; color: white; font-weight: bold; padding: 3px;"));
    layout->addWidget(caption);

    m_grid = new widgets::BoundGrid(this);
    m_grid->setObjectName(QStringLiteral("usuarios"));
    m_grid->setTypingLimit(NameColumn, TextLimit);
    m_grid->setTypingLimit(PasswordColumn, TextLimit);
    m_grid->setMaskedColumn(PasswordColumn);
    layout->addWidget(m_grid);

    auto* hint =
        new QLabel(QStringLiteral("Escriba los usuarios nuevos en la última fila. La tecla Supr "
                                  "borra el usuario elegido."),
                   this);
    hint->setObjectName(QStringLiteral("Ayuda"));
    hint->setStyleSheet(QStringLiteral("color: #555;"));
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto* exit = new QPushButton(QStringLiteral("&Salir"), this);
    exit->setObjectName(QStringLiteral("SSCommand1"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(exit);
    layout->addLayout(buttons);
    connect(exit, &QPushButton::clicked, this, &ChildWindow::unload);
    // Focus given to the window passes to the grid, so typing goes straight into it.
    setFocusProxy(m_grid);
}

bool UsersWindow::load() {
    m_model = new widgets::BoundTableModel(
        *m_env.state.SharedDb, QStringLiteral("usuarios"),
        {QStringLiteral("Usuario"), QStringLiteral("Contraseña")}, m_env.messages, this);
    // The constructor takes this window only as the parent of its messages; giving the model a
    // QObject parent here makes the window own and delete it.
    m_model->setParent(this);
    m_model->setObjectName(QStringLiteral("Data1"));
    m_model->display = [this](int column, const QVariant& value) { return shown(column, value); };
    m_model->store = [this](int column, const QString& typed, bool newRow) {
        return stored(column, typed, newRow);
    };
    m_grid->setBoundModel(m_model);
    const int width = widgets::TwipsToPixels(1300);
    m_grid->setColumnWidth(NameColumn, width);
    m_grid->setColumnWidth(PasswordColumn, width);
    // The grid is as wide as its two columns, with room for the scroll bar.
    const int scrollBar = m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The sum is the row header's width, plus both columns of 1300 twips each, plus the frame on
    // both sides, plus the scroll bar's breadth, so both columns show without horizontal
    // scrolling.
    m_grid->setFixedWidth(m_grid->verticalHeader()->maximumWidth() + 2 * width +
                          2 * m_grid->frameWidth() + scrollBar + 2);
    // Room for nine rows of the default height.
    m_grid->setMinimumHeight(m_grid->verticalHeader()->defaultSectionSize() * 9);
    return true;
}

// A password is never shown, not even as its hash.
QString UsersWindow::shown(int column, const QVariant& value) const {
    // Null reads as empty, so an unset password shows nothing rather than the mask.
    const QString text = value.isNull() ? QString() : value.toString();
    if (column == PasswordColumn)
        return text.isEmpty() ? QString() : Mask;
    return text;
}

std::optional<QVariant> UsersWindow::stored(int column, const QString& typed, bool newRow) {
    if (column == NameColumn)
        return userName(typed, newRow);
    // A password typed into the empty last row would add a user with no name, so it is refused.
    if (newRow) {
        refuse(QStringLiteral("Escriba primero el nombre del usuario; después, su contraseña."));
        return std::nullopt;
    }
    if (typed.isEmpty())
        return std::nullopt; // nothing typed: the password stays as it was
    const std::optional<QString> hash = HashPassword(typed);
    if (!hash) {
        refuse(QStringLiteral("No se ha podido guardar la contraseña: falta memoria. Cierre "
                              "otros programas y vuelva a intentarlo."));
        return std::nullopt;
    }
    return QVariant(*hash);
}

std::optional<QVariant> UsersWindow::userName(const QString& typed, bool newRow) {
    if (typed.trimmed().isEmpty()) {
        refuse(QStringLiteral("El nombre del usuario no puede quedar en blanco."));
        return std::nullopt;
    }
    QString own;
    // For an existing row, the name the row holds now is passed to the lookup as the user's own
    // name; a new row has none.
    if (!newRow)
        own =
            m_model->data(m_model->index(m_grid->currentIndex().row(), NameColumn), Qt::DisplayRole)
                .toString();
    bool taken = false;
    try {
        // Names compare as the key does, so "Ana" and "ana" are the same user.
        taken = books::UserNameTaken(*m_env.state.SharedDb, typed, own);
    } catch (const data::EngineError& e) {
        // A failed lookup is shown to the user and the name is refused, not let through unchecked.
        refuse(e.text());
        return std::nullopt;
    }
    if (taken) {
        refuse(QStringLiteral("Ya existe el usuario «%1». Escriba otro nombre.").arg(typed));
        return std::nullopt;
    }
    // The name is stored as typed, blanks at either end included; only the blank check uses the
    // trimmed text.
    return QVariant(typed);
}

void UsersWindow::refuse(const QString& text) {
    // The warning carries the program's title; callers then return no value, so the model keeps
    // the cell as it was.
    m_env.messages.message(this, text, QStringLiteral("Hacendo"), widgets::Icon::Warning);
}

} // namespace hacendo::shell
