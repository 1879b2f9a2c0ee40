/*
 * Opens HTML help pages in top-level windows and closes them again. HtmlHelp dispatches on the
 * command: displayTopic resolves the file against the current directory, then either brings
 * forward a window already showing that file for the same owner or creates a new HelpWindow, which
 * deletes itself when closed. No list of windows is kept; helpWindows finds them each time among
 * the application's top-level widgets, so a closed window simply stops being found.
 */
#include "shell/HtmlHelp.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace hacendo::shell {

namespace {

// A help window: the help page in a browser that follows its links.
class HelpWindow final : public QWidget {
public:
    // Qt::Window makes it a top-level window while still a child of owner, so helpWindows finds it
    // among the top-level widgets and it is deleted along with its owner.
    HelpWindow(QWidget* owner, const QString& path) : QWidget(owner, Qt::Window), m_path(path) {
        setObjectName(QStringLiteral("VentanaAyuda"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QStringLiteral("Ayuda de Hacendo"));
        if (owner)
            setWindowIcon(owner->windowIcon());
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* browser = new QTextBrowser(this);
        browser->setObjectName(QStringLiteral("Contenido"));
        browser->setOpenExternalLinks(true);
        browser->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
        // The page title is only known once setSource has loaded the page; a page without a title
        // keeps the fixed one.
        const QString title = browser->documentTitle();
        if (!title.isEmpty())
            setWindowTitle(title);
        browser->document()->setDocumentMargin(16);
        auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(close, &QShortcut::activated, this, &QWidget::close);
        layout->addWidget(browser);
        resize(760, 620);
        // Beside the owner's right edge, below its menus, where it hides the least.
        if (owner) {
            const QRect frame = owner->frameGeometry();
            // For an owner whose frame spans x 0 to 1279, x is max(0, 1279 - 760 - 40) = 479; an
            // owner narrower than the window puts it at the owner's left edge instead.
            move(std::max(frame.left(), frame.right() - width() - 40), frame.top() + 70);
        }
    }

    const QString& path() const { return m_path; }

private:
    QString m_path;
};

QList<HelpWindow*> helpWindows() {
    QList<HelpWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* help = dynamic_cast<HelpWindow*>(w))
            found.append(help);
    }
    return found;
}

QWidget* displayTopic(QWidget* owner, const QString& file) {
    const QFileInfo info(QDir::current(), file);
    if (!info.isFile() || !info.isReadable())
        return nullptr;
    const QString path = info.absoluteFilePath();
    for (HelpWindow* open : helpWindows()) {
        // Both path and owner must match, so the same file opened from another owner gets its own
        // window.
        if (open->path() == path && open->parentWidget() == owner) {
            open->showNormal();
            open->raise();
            open->activateWindow();
            return open;
        }
    }
    auto* help = new HelpWindow(owner, path);
    help->show();
    return help;
}

} // namespace

QWidget* HtmlHelp(QWidget* owner, const QString& file, int command, int /*data*/) {
    switch (command) {
    case HH_DISPLAY_TOPIC:
        return displayTopic(owner, file);
    case HH_CLOSE_ALL:
        // WA_DeleteOnClose makes each close delete its window.
        for (HelpWindow* help : helpWindows())
            help->close();
        return nullptr;
    default:
        return nullptr;
    }
}

} // namespace hacendo::shell
