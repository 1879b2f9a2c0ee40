/*
 * Stands in for the program's boxes and dialogs in tests. Each call is logged into a public list
 * and answered from a queue the test filled beforehand, or from a fixed default once that queue is
 * empty. The open, save, new-file and folder dialogs all take from the one fileNames queue, so
 * queued names are used in the order the code under test asks, whatever dialog it opens.
 */
#include "ScriptedMessages.h"

#include <QPrinter>

namespace hacendo::test {

QStringList ScriptedMessages::texts() const {
    QStringList out;
    for (const Shown& s : shown)
        out.append(s.text);
    return out;
}

widgets::Answer ScriptedMessages::message(QWidget*, const QString& text, const QString& title,
                                          widgets::Icon icon, widgets::Buttons buttons) {
    // The box is logged before it is answered, so texts() and last() see it even when the answer
    // is the default.
    shown.append({text, title, icon, buttons});
    if (!answers.isEmpty())
        return answers.dequeue();
    // With nothing queued, a Yes/No question gets No and every other button set gets Ok.
    return buttons == widgets::Buttons::YesNo ? widgets::Answer::No : widgets::Answer::Ok;
}

QString ScriptedMessages::openFileName(QWidget*, const QString& caption, const QString&,
                                       const QString& filter) {
    fileDialogs.append(caption + u'|' + filter);
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString ScriptedMessages::saveFileName(QWidget*, const QString& caption, const QString&,
                                       const QString& filter) {
    fileDialogs.append(caption + u'|' + filter);
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString ScriptedMessages::newFileName(QWidget* parent, const QString& caption,
                                      const QString& proposed, const QString& filter) {
    proposedNames.append(proposed);
    // Besides keeping the offered name, this logs caption and filter and takes the next queued
    // name, through saveFileName.
    return saveFileName(parent, caption, proposed, filter);
}

QString ScriptedMessages::existingFolder(QWidget*, const QString& caption, const QString&) {
    fileDialogs.append(caption);
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

bool ScriptedMessages::printSetup(QWidget*, QPrinter& printer) {
    const bool accepted = printSetups.isEmpty() ? true : printSetups.dequeue();
    if (accepted && !printerFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printerFile);
    }
    return accepted;
}

int ScriptedMessages::chooseItem(QWidget*, const QString&, const QString&, const QStringList& items,
                                 int current) {
    choiceLists.append(items);
    return choices.isEmpty() ? current : choices.dequeue();
}

} // namespace hacendo::test
