#pragma once

#include <QIcon>
#include <QList>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace hacendo::shell {

// A vertical button menu in the manner of an outlook bar: a column of group buttons, of which
// one is open and shows its items as large pictures with captions. A click on an item reports
// the group and the item, both counted from 1.
class VerticalMenu final : public QWidget {
    Q_OBJECT
public:
    explicit VerticalMenu(QWidget* parent = nullptr);

    // Adds a group at the end; returns its number.
    int addGroup(const QString& caption);
    // Adds an item at the end of a group; returns its number within the group.
    int addItem(int group, const QString& caption, const QIcon& icon);

    int groupCount() const { return int(m_groups.size()); }
    int itemCount(int group) const;
    int currentGroup() const { return m_current; }
    void setCurrentGroup(int group);

    QToolButton* groupButton(int group) const;
    QToolButton* itemButton(int group, int item) const;

Q_SIGNALS:
    void itemClicked(int group, int item);

private:
    struct Group {
        QToolButton* header;
        QWidget* page;
        QVBoxLayout* items;
        QList<QToolButton*> buttons;
    };

    QVBoxLayout* m_layout;
    QList<Group> m_groups;
    int m_current = 0;
};

} // namespace hacendo::shell
