#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class QWidget;

namespace hacendo::widgets {

class MessageService;

// A name for a new file in the user's documents folder (the home folder where there is none):
// what the file holds and the day, "Listado de Apuntes 2026-12-13.pdf". Characters a file name
// cannot hold become spaces or dashes.
QString ProposedFileName(const QString& what, const QString& extension,
                         const QDate& day = QDate::currentDate(), const QString& folder = {});

// Asks for the name of a file about to be written, proposing `proposed`. A name without one
// of the extensions (".pdf", ".csv", ...) gets the first of them. An existing file is never
// replaced without asking: "No" asks for another name. Empty when the user cancelled.
QString AskFileToWrite(MessageService& messages, QWidget* parent, const QString& caption,
                       const QString& proposed, const QString& filter,
                       const QStringList& extensions);

// Asks whether an existing file may be replaced.
bool MayReplace(MessageService& messages, QWidget* parent, const QString& path);

} // namespace hacendo::widgets
