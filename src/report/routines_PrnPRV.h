#pragma once

#include <QString>
#include <QStringView>

namespace hacendo {
struct AppState;
}
namespace hacendo::widgets {
struct Env;
}

// The report writer: every report describes its pages as lines of a spool file
// (_$$_TEMP.TMP in the spool folder) that the preview window shows and the print dialog
// replays. Positions are given in centimetres and written in twips (567 a centimetre).
namespace hacendo::report {

// The footer texts of every report page.
inline const QString WebAddress = QStringLiteral("www.hacendo.example");
inline const QString ContactEmail = QStringLiteral("soporte@hacendo.example");

// Empties the spool (removing every _$$_*.TMP of the spool folder) and closes the preview.
void PrvReset(widgets::Env& env);
// Appends one line to the spool.
void PrvWriteLine(widgets::Env& env, const QString& line);
// A text whose left edge (PrvTextLeft) or right edge (PrvTextRight) is at x; its top at y.
// bold is 0 for regular type and -1 for bold.
void PrvTextLeft(widgets::Env& env, float x, float y, const QString& text, const QString& fontName,
                 int fontSize, int bold);
void PrvTextRight(widgets::Env& env, float x, float y, const QString& text, const QString& fontName,
                  int fontSize, int bold);
// A rectangle outline with a transparent inside; one 0.01 cm high is a rule.
void PrvLine(widgets::Env& env, float x1, float y1, float x2, float y2);
// Starts a page with the shared frame: the header rule, the title on the left and the right
// header text (usually PageHeader) on the right.
void PrvStartPage(widgets::Env& env, const QString& title, const QString& rightHeader);
// Ends a page with the footer rule and texts, and lists the page in the preview, which opens
// with the first page that ends.
void PrvEndPage(widgets::Env& env, const QString& leftFooter, const QString& rightFooter);
// Lists the spool's pages in the preview; with none, says so and closes the preview.
void PrvLoadPages(widgets::Env& env);
// A number line of the spool, read alike whether it was written with a decimal comma or a
// decimal point.
float PrvParseNumber(QStringView line);

// The right header text of report pages: the company name, " Página - " and the page number.
QString PageHeader(const AppState& state, int page);

} // namespace hacendo::report
