/*
 * Builds a proposed path for a new file and asks the user which path to write, with a question
 * before an existing file is replaced. ProposedFileName cleans the description into a file name,
 * adds the day and extension, and joins it to a folder. AskFileToWrite loops on the service's save
 * dialog. It adds a missing extension and turns a chosen folder back into a proposal inside it. It
 * goes through MayReplace before it returns a path that already exists.
 */
#include "widgets/FileToWrite.h"

#include "widgets/MessageService.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace hacendo::widgets {

QString ProposedFileName(const QString& what, const QString& extension, const QDate& day,
                         const QString& folder) {
    QString where = folder;
    if (where.isEmpty()) {
        where = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // A documents location that is empty or is not a directory falls back to the home folder.
        if (where.isEmpty() || !QFileInfo(where).isDir())
            where = QDir::homePath();
    }
    QString name;
    // Path separators and the colon become dashes, while control characters and the listed
    // punctuation become spaces: "IVA 1/2026: T1" gives "IVA 1-2026- T1".
    for (QChar c : what) {
        if (c == u'/' || c == u'\\' || c == u':')
            name += u'-';
        else if (c.unicode() < 0x20 || QStringLiteral("*?\"<>|").contains(c))
            name += u' ';
        else
            name += c;
    }
    name = name.simplified();
    // Leading dots are stripped so the name never starts with one, and a name left empty falls
    // back to a fixed one.
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("Hacendo");
    // Qt::ISODate writes the day as yyyy-MM-dd, so the name ends "what yyyy-MM-dd.extension".
    name += u' ' + day.toString(Qt::ISODate) + u'.' + extension;
    return QDir(where).filePath(name);
}

bool MayReplace(MessageService& messages, QWidget* parent, const QString& path) {
    // Any answer other than Yes counts as a refusal.
    return messages.message(parent,
                            QStringLiteral("El archivo %1 ya existe.\n¿Desea reemplazarlo?")
                                .arg(QDir::toNativeSeparators(path)),
                            QStringLiteral("Hacendo"), Icon::Question,
                            Buttons::YesNo) == Answer::Yes;
}

QString AskFileToWrite(MessageService& messages, QWidget* parent, const QString& caption,
                       const QString& proposed, const QString& filter,
                       const QStringList& extensions) {
    QString proposal = proposed;
    // The loop ends only when the user cancels, chooses a new path, or agrees to replace an
    // existing one.
    for (;;) {
        QString name = messages.newFileName(parent, caption, proposal, filter);
        if (name.isEmpty())
            return {};
        const QString suffix = QFileInfo(name).suffix().toLower();
        // The suffix is compared in lower case. A name whose suffix is not listed keeps it and
        // gets the first extension appended, so "a.txt" with {"pdf"} becomes "a.txt.pdf".
        if (!extensions.isEmpty() && !extensions.contains(suffix))
            name += u'.' + extensions.first();
        name = QFileInfo(name).absoluteFilePath();
        // A folder is no file to write: the dialog opens again inside it, with the file name first
        // proposed.
        if (QFileInfo(name).isDir()) {
            proposal = QDir(name).filePath(QFileInfo(proposed).fileName());
            continue;
        }
        if (!QFileInfo::exists(name) || MayReplace(messages, parent, name))
            return name;
        // After No, the dialog reopens on the name just refused.
        proposal = name;
    }
}

} // namespace hacendo::widgets
