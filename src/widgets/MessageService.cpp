/*
 * Shows messages, file and folder dialogs, printer setup and a choice list through Qt's standard
 * dialogs, with Spanish button texts. DialogFilter rewrites "description|patterns" filters into
 * the ";;" form that the file dialogs take. The base MessageService builds newFileName on
 * saveFileName and gives a chooseItem that answers -1. DialogMessageService overrides both with
 * real dialogs.
 */
#include "widgets/MessageService.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace hacendo::widgets {

QString DialogFilter(const QString& filter) {
    if (!filter.contains(u'|'))
        return filter;
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = p.trimmed();
        filters.append(parts[i].trimmed() + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return filters.join(QStringLiteral(";;"));
}

QString MessageService::newFileName(QWidget* parent, const QString& caption,
                                    const QString& proposed, const QString& filter) {
    return saveFileName(parent, caption, proposed, filter);
}

// The base offers no choice, and -1 means nothing was chosen.
int MessageService::chooseItem(QWidget*, const QString&, const QString&, const QStringList&, int) {
    return -1;
}

Answer DialogMessageService::message(QWidget* parent, const QString& text, const QString& title,
                                     Icon icon, Buttons buttons) {
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        // The standard buttons get Spanish texts. Ok is relabelled after the switch because both
        // Ok and OkCancel show it.
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sí"));
        box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
        break;
    }
    if (QAbstractButton* ok = box.button(QMessageBox::Ok))
        ok->setText(QStringLiteral("Aceptar"));
    // Any other result, such as closing the box without a button, counts as No for a Yes/No
    // question and as Ok otherwise.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }
}

QString DialogMessageService::openFileName(QWidget* parent, const QString& caption,
                                           const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, folder, DialogFilter(filter));
}

QString DialogMessageService::saveFileName(QWidget* parent, const QString& caption,
                                           const QString& folder, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, folder, DialogFilter(filter));
}

QString DialogMessageService::newFileName(QWidget* parent, const QString& caption,
                                          const QString& proposed, const QString& filter) {
    QString selected;
    // DontConfirmOverwrite leaves the overwrite question to the caller (MayReplace in
    // AskFileToWrite), so it is not asked twice.
    QString name = QFileDialog::getSaveFileName(parent, caption, proposed, DialogFilter(filter),
                                                &selected, QFileDialog::DontConfirmOverwrite);
    // "(*.ods)" of the filter chosen gives the extension of a name typed without one.
    static const QRegularExpression pattern(QStringLiteral(R"(\*\.(\w+))"));
    const QRegularExpressionMatch m = pattern.match(selected);
    // Only a name with no suffix at all gets one, from the first "*.ext" of the chosen filter. A
    // "*.*" filter, or none, adds nothing.
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty() && m.hasMatch())
        name += u'.' + m.captured(1);
    return name;
}

QString DialogMessageService::existingFolder(QWidget* parent, const QString& caption,
                                             const QString& folder) {
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

bool DialogMessageService::printSetup(QWidget* parent, QPrinter& printer) {
    // With no printer installed no dialog opens. Output goes to PDF with an empty file name, left
    // for the printing code to ask for, and setup counts as accepted.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        message(parent,
                QStringLiteral("No hay ninguna impresora instalada: las páginas se guardarán en "
                               "un archivo PDF, cuyo nombre se pide al imprimir."),
                QStringLiteral("Hacendo"), Icon::Information, Buttons::Ok);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString());
        return true;
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Configurar impresión"));
    return dialog.exec() == QDialog::Accepted;
}

int DialogMessageService::chooseItem(QWidget* parent, const QString& caption, const QString& label,
                                     const QStringList& items, int current) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(label);
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    // A current index out of range leaves the dialog's own first selection.
    if (current >= 0 && current < items.size())
        dialog.setTextValue(items[current]);
    dialog.setOkButtonText(QStringLiteral("Aceptar"));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    // The chosen text is looked up again in the list, so with duplicate items the first match's
    // index is returned.
    return int(items.indexOf(dialog.textValue()));
}

} // namespace hacendo::widgets
