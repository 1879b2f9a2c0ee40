/*
 * Builds the backup and restore windows on one base. FolderCopyWindow shows the mounted volumes in
 * a combo box and the file system's folders in a tree. Choosing a volume or folder, or leaving the
 * tree, runs folderChosen, which asks the subclass's folderFor for the folder text the copy uses.
 * BackupWindow dates the chosen folder and copies the databases into it. RestoreWindow also offers
 * the automatic copies, asks once, prepares every file before the books are closed, puts the files
 * in place, restores the documents and ends the program. m_shownPath links showDirectory to
 * folderLoaded, so the tree keeps the folder in view while the model reads in the background.
 */
#include "maintenance/CopyWindows.h"

#include "books/AppState.h"
#include "data/EngineError.h"
#include "data/Regional.h"
#include "maintenance/AutoBackup.h"
#include "maintenance/AutomaticBackups.h"
#include "maintenance/Backup.h"
#include "maintenance/FileCopy.h"
#include "maintenance/Restore.h"
#include "widgets/MessageService.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>

namespace hacendo::maintenance {

namespace {

// The path is made absolute, so the volume lookups and the tree work from it even when ProgramDir
// is relative.
QString programFolder(const widgets::Env& env) {
    return QDir(env.state.ProgramDir).absolutePath();
}

// A volume root is offered only when it is a readable folder whose storage reports ready; a drive
// with no disk fails the last test.
bool readable(const QString& root) {
    const QFileInfo info(root);
    return info.isDir() && info.isReadable() && QStorageInfo(root).isReady();
}

// Leaving Dir1 settles the folder chosen, as a click on a folder does.
class FocusOut final : public QObject {
public:
    FocusOut(QObject* parent, std::function<void()> left)
        : QObject(parent), m_left(std::move(left)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut)
            m_left();
        // Returning false lets the tree handle its own focus change; the filter only listens.
        return false;
    }

private:
    std::function<void()> m_left;
};

} // namespace

FolderCopyWindow::FolderCopyWindow(widgets::Env& env, const QString& name, const QString& caption,
                                   const QString& command)
    : ChildWindow(env, name, caption), m_list(new QListWidget(this)), m_drive(new QComboBox(this)),
      m_directory(new QTreeView(this)), m_folders(new QFileSystemModel(this)),
      m_shown(new QLabel(this)), m_command(new QPushButton(command, this)),
      m_exit(new QPushButton(QStringLiteral("&Salir"), this)) {
    m_drive->setObjectName(QStringLiteral("Drive1"));
    m_directory->setObjectName(QStringLiteral("Dir1"));
    m_list->setObjectName(QStringLiteral("List1"));
    m_command->setObjectName(QStringLiteral("Command1"));
    m_exit->setObjectName(QStringLiteral("Command2"));
    m_shown->setObjectName(QStringLiteral("Carpeta"));
    m_shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_shown->setFrameShape(QFrame::StyledPanel);
    m_shown->setMinimumWidth(420);

    // Only folders, hidden ones included, are listed, and the model starts reading in the
    // background at the file system root.
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    m_folders->setRootPath(QStringLiteral("/"));
    m_directory->setModel(m_folders);
    // Only column 0, the name, stays visible.
    for (int col = 1; col < m_folders->columnCount(); ++col)
        m_directory->hideColumn(col);
    m_directory->setHeaderHidden(true);
    m_directory->setMinimumSize(420, 240);
    m_list->setMinimumHeight(110);

    auto* layout = new QGridLayout(this);
    auto* driveLabel = new QLabel(QStringLiteral("Unidad"), this);
    driveLabel->setBuddy(m_drive);
    auto* folderLabel = new QLabel(QStringLiteral("Carpeta"), this);
    folderLabel->setBuddy(m_directory);
    layout->addWidget(driveLabel, 0, 0);
    layout->addWidget(m_drive, 0, 1);
    layout->addWidget(folderLabel, 1, 0, Qt::AlignTop);
    layout->addWidget(m_directory, 1, 1);
    layout->addWidget(m_shown, 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("Ficheros"), this), 3, 0, Qt::AlignTop);
    layout->addWidget(m_list, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_command);
    buttons->addWidget(m_exit);
    layout->addLayout(buttons, 4, 0, 1, 2);

    showVolumes();
    // The window's own class works out the folder text once it is built.
    showDirectory(programFolder(env));
    // Signals are connected only after the first volume and folder are shown, so building the
    // window triggers neither handler.
    connect(m_drive, &QComboBox::currentIndexChanged, this, &FolderCopyWindow::driveChosen);
    connect(m_directory->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FolderCopyWindow::folderChosen);
    connect(m_folders, &QFileSystemModel::directoryLoaded, this, &FolderCopyWindow::folderLoaded);
    // The filter is parented to the window, so it lives exactly as long as the window does.
    m_directory->installEventFilter(new FocusOut(this, [this] { folderChosen(); }));
    connect(m_command, &QPushButton::clicked, this, [this] { copy(); });
    connect(m_exit, &QPushButton::clicked, this, &ChildWindow::unload);
}

// Every mounted volume is a drive; the one that holds the data folder is chosen at first.
void FolderCopyWindow::showVolumes() {
    // The blocker stops clear, addItem and setCurrentIndex from calling driveChosen while the list
    // is rebuilt.
    const QSignalBlocker quiet(m_drive);
    m_drive->clear();
    const QString current = QStorageInfo(programFolder(m_env)).rootPath();
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        m_drive->addItem(volume.rootPath(), volume.rootPath());
        m_drive->setItemData(m_drive->count() - 1, volume.displayName(), Qt::ToolTipRole);
    }
    // When the data folder's volume was skipped as invalid or not ready, it is put first, so
    // findData below always finds an item.
    if (m_drive->findData(current) < 0)
        m_drive->insertItem(0, current, current);
    m_drive->setCurrentIndex(m_drive->findData(current));
}

void FolderCopyWindow::driveChosen(int index) {
    // Index -1 comes when the combo box is emptied.
    if (index < 0)
        return;
    const QString text = m_drive->itemText(index);
    const QString root = m_drive->itemData(index).toString();
    // The item data holds the root path; when it is empty, the text shown is used instead.
    if (readable(root.isEmpty() ? text : root)) {
        showDirectory(root.isEmpty() ? text : root);
        folderChosen();
        return;
    }
    // Every other unreadable volume is named in the message, and the user is then taken back to
    // the data folder.
    m_env.messages.message(this, text == u"a:"
                                     ? QStringLiteral("No hay disco formateado en A:")
                                     : QStringLiteral("No se encuentra disco en ") + text);
    backToDataFolder();
}

void FolderCopyWindow::backToDataFolder() {
    const QString folder = programFolder(m_env);
    {
        // Blocked so that moving the combo box back does not call driveChosen again; showing the
        // folder and recomputing the text are done directly below.
        const QSignalBlocker quiet(m_drive);
        m_drive->setCurrentIndex(m_drive->findData(QStorageInfo(folder).rootPath()));
    }
    showDirectory(folder);
    folderChosen();
}

void FolderCopyWindow::showDirectory(const QString& path) {
    // cleanPath drops trailing separators and "." parts, so folderLoaded's comparisons match the
    // model's paths: "/srv/hac/datos/" becomes "/srv/hac/datos".
    m_shownPath = QDir::cleanPath(path);
    // The index is invalid while the model has not yet read the folders above the path;
    // bringIntoView then does nothing, and folderLoaded tries again.
    const QModelIndex index = m_folders->index(m_shownPath);
    m_directory->setCurrentIndex(index);
    bringIntoView();
}

void FolderCopyWindow::bringIntoView() {
    const QModelIndex index = m_folders->index(m_shownPath);
    if (!index.isValid())
        return;
    // Every ancestor is expanded; each expansion makes the model read that folder, which reports
    // back through folderLoaded.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        m_directory->expand(up);
    m_directory->expand(index);
    m_directory->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void FolderCopyWindow::folderLoaded(const QString& loaded) {
    // The folders are read in the background: the folder shown is brought into view again as
    // each folder on its way is read, until the user picks another one.
    if (m_shownPath.isEmpty() || !(m_shownPath + u'/').startsWith(QDir::cleanPath(loaded)))
        return;
    const QModelIndex current = m_directory->currentIndex();
    // A current index elsewhere means the user picked another folder; clearing m_shownPath stops
    // the tree from jumping back.
    if (current.isValid() && QDir::cleanPath(m_folders->filePath(current)) != m_shownPath) {
        m_shownPath.clear();
        return;
    }
    bringIntoView();
}

void FolderCopyWindow::folderChosen() {
    const QModelIndex current = m_directory->currentIndex();
    // With no current folder, m_folder and the label keep their previous values.
    if (!current.isValid())
        return;
    // folderFor is virtual, so each window applies its own rule to the folder chosen.
    m_folder = folderFor(m_folders->filePath(current));
    m_shown->setText(Shown(m_folder));
}

BackupWindow::BackupWindow(widgets::Env& env)
    : FolderCopyWindow(env, QStringLiteral("creocop1"), QStringLiteral("Copia Seguridad"),
                       QStringLiteral("Crear Copia")) {
    // Here folderFor is BackupWindow's, so the first folder text is worked out once the derived
    // object exists.
    folderChosen();
}

QString BackupWindow::folderFor(const QString& chosen) const {
    // The date is taken when the folder is chosen, not when the copy runs.
    return BackupFolder(chosen, QDate::currentDate());
}

void BackupWindow::copy() {
    const QString destination = folder();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CopyReport report = BackupDatabases(m_env.state.ProgramDir, destination);
    QApplication::restoreOverrideCursor();
    // The copied count is still reported after this message, then any failures as a warning, and
    // the window closes.
    if (report.noneFound)
        m_env.messages.message(this, NoneFoundText());
    m_list->addItems(report.copied);
    m_env.messages.message(this, CopiedText(report.count(), destination));
    if (!report.failures.isEmpty())
        m_env.messages.message(this, FailuresText(report), QStringLiteral("Hacendo"),
                               widgets::Icon::Warning);
    unload();
}

RestoreWindow::RestoreWindow(widgets::Env& env, std::function<void()> endProgram)
    : FolderCopyWindow(env, QStringLiteral("rescop1"), QStringLiteral("Restaurar Copia Seguridad"),
                       QStringLiteral("Restaurar Copia")),
      m_endProgram(std::move(endProgram)), m_automatic(new QComboBox(this)) {
    m_automatic->setObjectName(QStringLiteral("CopiasAutomaticas"));
    const QString copies = AutomaticBackupFolder(env.state);
    // The first item has no data, so choosing it leaves the tree as it is; each later item carries
    // that day's copy folder.
    m_automatic->addItem(QStringLiteral("Otra carpeta (elíjala arriba)"));
    for (const QDate& day : AutomaticCopies(copies))
        m_automatic->addItem(QStringLiteral("Copia automática del ") +
                                 regional::Format(day, u"dd/mm/yyyy"),
                             AutomaticCopyFolder(copies, day));
    auto* label = new QLabel(QStringLiteral("Copias automáticas"), this);
    label->setBuddy(m_automatic);
    // The base constructor set a grid on this window with rows 0 to 4, so the automatic-copy row
    // goes in row 5.
    auto* grid = static_cast<QGridLayout*>(layout());
    grid->addWidget(label, 5, 0);
    grid->addWidget(m_automatic, 5, 1);
    connect(m_automatic, &QComboBox::currentIndexChanged, this,
            &RestoreWindow::automaticCopyChosen);
    folderChosen();
}

void RestoreWindow::automaticCopyChosen(int index) {
    const QString folder = m_automatic->itemData(index).toString();
    if (folder.isEmpty())
        return;
    showDirectory(folder);
    folderChosen();
}

QString RestoreWindow::folderFor(const QString& chosen) const {
    return RestoreFolder(chosen);
}

void RestoreWindow::copy() {
    AppState& state = m_env.state;
    const QString source = folder();
    const QString destination = RestoreFolder(state.ProgramDir);
    // Paths are compared after links and relative parts are resolved, so the data folder reached
    // by another path is still refused.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(state.ProgramDir).canonicalFilePath()) {
        m_env.messages.message(this,
                               QStringLiteral("La carpeta elegida es la carpeta de datos de "
                                              "Hacendo: elija la carpeta de la copia de "
                                              "seguridad que quiere restaurar."),
                               QStringLiteral("Hacendo"), widgets::Icon::Warning);
        return;
    }

    // One question, naming the backup and what it replaces; a folder without databases has
    // nothing to restore, and nothing is closed.
    const BackupContents contents = LookAtBackup(source);
    if (contents.files.isEmpty()) {
        m_env.messages.message(this, NoneFoundText() + QStringLiteral(" No se ha restaurado nada."),
                               QStringLiteral("Hacendo"), widgets::Icon::Warning);
        return;
    }
    // Any answer but Yes, including closing the box, cancels before anything is stopped or closed.
    if (m_env.messages.message(this, RestoreQuestion(source, contents), QStringLiteral("Hacendo"),
                               widgets::Icon::Question,
                               widgets::Buttons::YesNo) != widgets::Answer::Yes)
        return;

    // The automatic copies stay where they are while one of them is restored.
    StopCopyCheck(m_env);
    // Every file is copied and checked before anything of the data folder changes.
    RestorePlan plan;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // A failure here leaves the data folder untouched; the cursor is restored on both paths
        // because the catch returns early.
        plan = PrepareRestore(source, state.ProgramDir, QDate::currentDate());
    } catch (const data::EngineError& e) {
        QApplication::restoreOverrideCursor();
        m_env.messages.message(this, e.text(), QStringLiteral("Hacendo"), widgets::Icon::Warning);
        return;
    }
    QApplication::restoreOverrideCursor();

    // The restore is decided: the files are closed and the copies put in their places.
    QString unfinished, failure;
    try {
        // Errors from ApplyRestore are kept in unfinished instead of thrown, so the callback
        // always returns normally; an EngineError from closeForWork itself goes to failure.
        state.company->closeForWork([&](const QString&) {
            state.SharedDb->Close();
            // The shared database is closed first, and files are placed only when the plan has
            // some.
            if (!plan.files.isEmpty()) {
                try {
                    ApplyRestore(state.ProgramDir);
                } catch (const data::EngineError& e) {
                    unfinished = e.text();
                }
            }
            return QString();
        });
    } catch (const data::EngineError& e) {
        failure = e.text();
    }
    // Closed again here, which also covers the case where closeForWork threw before running the
    // callback.
    state.SharedDb->Close();
    // A restore decided but not put in place is finished by the next start.
    if (!unfinished.isEmpty() || QFileInfo::exists(StagingFolder(state.ProgramDir)))
        failure = (unfinished.isEmpty() ? failure : unfinished) +
                  QStringLiteral("\n\nHacendo terminará de restaurar la copia la próxima vez "
                                 "que se abra.");

    // The documents go back once the books that link to them are in place.
    DocumentsRestored documents;
    // Documents are restored only after the databases were placed without failure.
    if (failure.isEmpty() && !plan.files.isEmpty())
        documents = RestoreDocuments(source);

    for (const QString& name : plan.files)
        m_list->addItem(Shown(QDir(source).filePath(name)));
    // All of it in one message, and then the program closes.
    QStringList said{CopiedText(int(plan.files.size()), destination) + u'.'};
    const QString documentsText = DocumentsRestoredText(documents);
    if (!documentsText.isEmpty())
        said.append(documentsText);
    // keepFolder is relative to the data folder and is mentioned only when it exists as a folder
    // there.
    const QString kept = QDir(state.ProgramDir).filePath(plan.keepFolder);
    if (!plan.keepFolder.isEmpty() && QFileInfo(kept).isDir())
        said.append(QStringLiteral("Los archivos que se han sustituido se guardan en la carpeta "
                                   "«%1».")
                        .arg(Shown(kept)));
    if (!failure.isEmpty())
        said.append(failure);
    said.append(QStringLiteral("Se procede a cerrar el programa."));
    m_env.messages.message(this, said.join(QStringLiteral("\n\n")), QStringLiteral("Hacendo"),
                           failure.isEmpty() && documentsText.isEmpty() ? widgets::Icon::Information
                                                                        : widgets::Icon::Warning);
    // The program ends on every path that reaches here, failures included.
    m_endProgram();
}

} // namespace hacendo::maintenance
