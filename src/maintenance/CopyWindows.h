#pragma once

#include "widgets/ChildWindow.h"

#include <functional>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeView;

namespace hacendo::maintenance {

// What the backup and restore windows share: a list of the mounted volumes (Drive1), the
// folders of the volume chosen (Dir1), the folder the copy goes to or comes from, the list of
// the files copied (List1) and the two buttons.
class FolderCopyWindow : public widgets::ChildWindow {
    Q_OBJECT
public:
    // The folder text the copy uses.
    const QString& folder() const { return m_folder; }

protected:
    FolderCopyWindow(widgets::Env& env, const QString& name, const QString& caption,
                     const QString& command);

    // The folder text for a folder chosen in Dir1.
    virtual QString folderFor(const QString& chosen) const = 0;
    virtual void copy() = 0;
    // Recomputes the folder text from the folder chosen in Dir1.
    void folderChosen();
    // Makes the folder current in Dir1, in view and open.
    void showDirectory(const QString& path);

    QListWidget* m_list;

private:
    void showVolumes();
    void driveChosen(int index);
    // Back to the data folder's volume and the data folder.
    void backToDataFolder();
    void bringIntoView();
    void folderLoaded(const QString& loaded);

    QString m_folder;
    QString m_shownPath; // the folder Dir1 keeps in view while its folders are read
    QComboBox* m_drive;
    QTreeView* m_directory;
    QFileSystemModel* m_folders;
    QLabel* m_shown;
    QPushButton* m_command;
    QPushButton* m_exit;
};

// "Copia Seguridad": copies every database of the data folder into a dated folder.
class BackupWindow final : public FolderCopyWindow {
    Q_OBJECT
public:
    explicit BackupWindow(widgets::Env& env);

private:
    QString folderFor(const QString& chosen) const override;
    void copy() override;
};

// "Restaurar Copia Seguridad": puts the databases of a backup folder in the data folder's
// place, and the documents of the backup where the entries expect them, and ends the program,
// so that it starts again on them. The automatic copies are offered by their date.
class RestoreWindow final : public FolderCopyWindow {
    Q_OBJECT
public:
    RestoreWindow(widgets::Env& env, std::function<void()> endProgram);

private:
    QString folderFor(const QString& chosen) const override;
    void copy() override;
    void automaticCopyChosen(int index);

    std::function<void()> m_endProgram;
    QComboBox* m_automatic;
};

} // namespace hacendo::maintenance
