#pragma once

#include "widgets/ChildWindow.h"

#include <QVariant>
#include <optional>

namespace hacendo::widgets {
class BoundGrid;
class BoundTableModel;
} // namespace hacendo::widgets

namespace hacendo::shell {

// The users who may log in, edited in place in a grid: a new user is typed into the empty last
// row, Delete removes the chosen one. Passwords are shown masked and stored as hashes.
class UsersWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit UsersWindow(widgets::Env& env);

    bool load() override;

private:
    QString shown(int column, const QVariant& stored) const;
    std::optional<QVariant> stored(int column, const QString& typed, bool newRow);
    std::optional<QVariant> userName(const QString& typed, bool newRow);
    void refuse(const QString& text);

    widgets::BoundGrid* m_grid;
    widgets::BoundTableModel* m_model = nullptr;
};

} // namespace hacendo::shell
