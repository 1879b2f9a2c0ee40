#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

namespace hacendo::test {

// The lines of the report spool in the current folder, without their CR LF; an empty list
// when the spool is empty or missing. Fails the test when a line does not end in CR LF.
QStringList SpoolLines();
bool SpoolExists();

// The twelve lines of a text as the writer appends them. Positions are given as the twips
// the spool must hold ("850,5"); `command` is "#txt_l" or "#txt_r".
QStringList Text(const QString& command, const QString& x, const QString& y, const QString& text,
                 int size, bool bold);
QStringList Left(const QString& x, const QString& y, const QString& text, int size, bool bold);
QStringList Right(const QString& x, const QString& y, const QString& text, int size, bool bold);
// A position in centimetres as the spool holds it in twips.
QString Twips(float cm);

// The shared page frame: the start of a page with its header, and the end with its footer.
QStringList PageStart(const QString& title, const QString& rightHeader);
QStringList PageEnd();

} // namespace hacendo::test

// Strings as text in the failure messages of the tests.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
