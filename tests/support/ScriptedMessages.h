#pragma once

#include "widgets/MessageService.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

namespace hacendo::test {

// The message service of the tests: it records every box and dialog and answers from what
// the test queued (Ok, or No for a question, when nothing was queued).
class ScriptedMessages final : public widgets::MessageService {
public:
    struct Shown {
        QString text;
        QString title;
        widgets::Icon icon;
        widgets::Buttons buttons;
    };

    QList<Shown> shown;
    QQueue<widgets::Answer> answers;
    QQueue<QString> fileNames; // answers to file and folder dialogs; "" cancels
    QQueue<bool> printSetups;  // answers to print setup (default: accepted)
    QString printerFile;       // print setup sends the output to this PDF when set
    QStringList fileDialogs;   // captions and filters asked
    QStringList proposedNames; // the names new-file dialogs offered at first

    // Answers to lists to choose from (default: the item chosen at first; -1 cancels), and
    // the items of each list offered.
    QQueue<int> choices;
    QList<QStringList> choiceLists;

    QStringList texts() const;
    QString last() const { return shown.isEmpty() ? QString() : shown.last().text; }
    void clear() { shown.clear(); }

    widgets::Answer message(QWidget* parent, const QString& text, const QString& title,
                            widgets::Icon icon, widgets::Buttons buttons) override;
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

} // namespace hacendo::test
