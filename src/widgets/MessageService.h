#pragma once

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace hacendo::widgets {

enum class Icon { None, Information, Question, Warning, Critical };
enum class Buttons { Ok, OkCancel, YesNo };
enum class Answer { Ok, Cancel, Yes, No };

// Every message box, question, file dialog and print dialog of the program goes through this
// service, so that tests answer them instead of a person.
class MessageService {
public:
    virtual ~MessageService() = default;

    // A modal message box. Without a title of its own it carries the program's title.
    virtual Answer message(QWidget* parent, const QString& text,
                           const QString& title = QStringLiteral("Hacendo"), Icon icon = Icon::None,
                           Buttons buttons = Buttons::Ok) = 0;

    // File dialogs; an empty name means the user cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString existingFolder(QWidget* parent, const QString& caption,
                                   const QString& folder) = 0;
    // The name of a file about to be written, `proposed` offered at first. The dialog does not
    // ask about replacing an existing file (whoever asks for the name does), and a name typed
    // without an extension gets the one of the filter chosen. By default, saveFileName.
    virtual QString newFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                const QString& filter);

    // The print-setup dialog on the given printer; false when the user cancelled. Where no
    // printer is installed the pages go to a PDF file, whose name is asked as they are printed.
    virtual bool printSetup(QWidget* parent, QPrinter& printer) = 0;

    // A list to choose one item from, `current` chosen at first; the index chosen, or -1 when
    // the user cancelled. A service that asks nobody chooses nothing.
    virtual int chooseItem(QWidget* parent, const QString& caption, const QString& label,
                           const QStringList& items, int current);
};

// A file filter written the classic way, description and patterns in pairs separated by '|'
// ("Ficheros Gráficos |*.bmp;*.jpg;*.jpeg"), in the form the file dialog takes
// ("Ficheros Gráficos (*.bmp *.jpg *.jpeg)", pairs separated by ";;"). Other filters are
// returned as they are.
QString DialogFilter(const QString& filter);

// The service that shows real dialogs to the user.
class DialogMessageService final : public MessageService {
public:
    Answer message(QWidget* parent, const QString& text, const QString& title, Icon icon,
                   Buttons buttons) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString existingFolder(QWidget* parent, const QString& caption, const QString& folder) override;
    QString newFileName(QWidget* parent, const QString& caption, const QString& proposed,
                        const QString& filter) override;
    bool printSetup(QWidget* parent, QPrinter& printer) override;
    int chooseItem(QWidget* parent, const QString& caption, const QString& label,
                   const QStringList& items, int current) override;
};

} // namespace hacendo::widgets
