#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

// The report writer: every report describes its pages as lines of a spool file
// (_$$_TEMP.TMP in the spool folder) that the preview window shows and the print dialog
// replays. Positions are given in centimetres and written in twips (567 a centimetre).
namespace hacendo::report {

class Spool;

// The footer texts of every report page: the program and its version on the left ("Hacendo
// 4.0"), the day the report was printed on the right ("Impreso el 13/12/2026").
QString FooterProgram();
QString FooterDate(const QDate& day = QDate::currentDate());

// Writes a report's pages, in the shared page frame, into a spool, and tells whoever shows
// them when the spool starts over and when its pages are listed anew. It knows no window:
// a report can be written and read back with no screen at all.
class ReportWriter final : public QObject {
    Q_OBJECT
public:
    explicit ReportWriter(Spool& spool, QObject* parent = nullptr);

    Spool& spool() { return m_spool; }
    // The title of the report's first page; empty until a page is started.
    const QString& title() const { return m_title; }

    // With this on, a report goes to the folder that is current when it begins (PrvReset),
    // as the program's reports do; otherwise the spool stays in its own folder.
    void setFollowsCurrentFolder(bool follow) { m_followsCurrentFolder = follow; }

    // Empties the spool (removing every _$$_*.TMP of the spool folder): a report begins.
    void PrvReset();
    // Appends one line to the spool.
    void PrvWriteLine(QStringView line);
    // A text whose left edge (PrvTextLeft) or right edge (PrvTextRight) is at x; its top at y.
    // bold is 0 for regular type and -1 for bold.
    void PrvTextLeft(float x, float y, const QString& text, const QString& fontName, int fontSize,
                     int bold);
    void PrvTextRight(float x, float y, const QString& text, const QString& fontName, int fontSize,
                      int bold);
    // A rectangle outline with a transparent inside; one 0.01 cm high is a rule.
    void PrvLine(float x1, float y1, float x2, float y2);
    // Starts a page with the shared frame: the header rule, the title on the left and the
    // right header text (usually PageHeader) on the right.
    void PrvStartPage(const QString& title, const QString& rightHeader);
    // Ends a page with the footer rule and texts, then lists the spool's pages.
    void PrvEndPage(const QString& leftFooter, const QString& rightFooter);
    // Lists the spool's pages: pagesListed, or writeFailed when the file could not be written.
    void PrvLoadPages();

Q_SIGNALS:
    // The spool was emptied: whatever showed the old report's pages lets them go.
    void spoolReset();
    // A page was ended; its page list follows.
    void pageEnded();
    // The spool's page list (empty when no page was ended), as the preview lists it. The
    // generation changes whenever the spool starts over.
    void pagesListed(const QList<int>& pages, quint64 generation);
    // The spool file could not be written; `error` is empty when it was told already.
    void writeFailed(const QString& error);

private:
    void writeText(QStringView command, float x, float y, const QString& text,
                   const QString& fontName, int fontSize, int bold);
    void write(QStringView line);
    const QString& twips(float cm);

    Spool& m_spool;
    bool m_followsCurrentFolder = false;
    QString m_title;
    bool m_flushPosted = false;
    // A report writes the same few positions on every page: each is formatted once.
    QHash<quint64, QString> m_twips;
};

// A number line of the spool, read alike whether it was written with a decimal comma or a
// decimal point.
float PrvParseNumber(QStringView line);

// The right header text of report pages: the company name, " Página - " and the page number.
QString PageHeader(const QString& companyName, int page);

} // namespace hacendo::report
