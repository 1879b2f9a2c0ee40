/*
 * Turns report drawing calls into spool lines through the report context: each call writes command
 * words, each followed by its value lines, with positions passed through Twips on the way. A
 * report calls PrvReset first, then for each page PrvStartPage, its own drawing and PrvEndPage.
 * PrvEndPage writes "#endpage" and then lists the pages written so far in the preview, opening the
 * preview when none is open. PrvLoadPages reads the page list from the spool, and reports a write
 * failure or an empty report instead of listing.
 */
#include "report/routines_PrnPRV.h"

#include "data/AppState.h"
#include "data/Regional.h"
#include "report/PrnPRN.h"
#include "report/PrnPRV.h"
#include "report/ReportContext.h"
#include "widgets/Env.h"
#include "widgets/MessageService.h"
#include "widgets/Workspace.h"

#include <QDir>
#include <QHash>
#include <bit>

namespace hacendo::report {

namespace {

// A position in centimetres as its spool line: twips, in single precision as the writer has
// always kept them. A report writes the same few positions on every page: they are formatted
// once.
QString Twips(float cm) {
    // Example: 2 cm becomes 1134 twips. The value is scaled before the lookup, so centimetre
    // values that give the same twips share one entry.
    const float twips = cm * 567.0f;
    static QHash<quint64, QString> known;
    // The key joins the float's 32 bits, shifted above the low 16 bits, with the current decimal
    // separator. A change of regional separator therefore formats the value anew instead of
    // reusing text made with the old separator.
    const quint64 key =
        (quint64(std::bit_cast<quint32>(twips)) << 16) | regional::Current().decimal.unicode();
    const auto found = known.constFind(key);
    if (found != known.cend())
        return *found;
    // Past 4096 entries the whole cache is dropped, not trimmed, which bounds its size for reports
    // with many distinct positions.
    if (known.size() > 4096)
        known.clear();
    return *known.insert(key, regional::GeneralNumber(twips));
}

void WriteText(widgets::Env& env, QStringView command, float x, float y, const QString& text,
               const QString& fontName, int fontSize, int bold) {
    // The order is font name, size and weight, then y and x, then the text command and its text;
    // each command word comes before its single value line.
    ReportContext& context = ReportContext::of(env);
    context.writeLine(u"#fontname");
    context.writeLine(fontName);
    context.writeLine(u"#fontsize");
    context.writeLine(QString::number(fontSize));
    context.writeLine(u"#fontbold");
    context.writeLine(QString::number(bold));
    context.writeLine(u"#y");
    context.writeLine(Twips(y));
    context.writeLine(u"#x");
    context.writeLine(Twips(x));
    context.writeLine(command);
    context.writeLine(text);
}

} // namespace

void PrvReset(widgets::Env& env) {
    ReportContext& context = ReportContext::of(env);
    // The folder is taken anew before the spool is emptied, as PrvLoadPages does before a preview
    // opens.
    context.takeCurrentFolder();
    context.spool().reset();
    // The print dialog's page lists belonged to the old report.
    if (auto* dialog = env.workspace.find<PrnPRN>())
        dialog->unload();
    if (auto* preview = env.workspace.find<PrnPRV>())
        preview->unload();
}

void PrvWriteLine(widgets::Env& env, const QString& line) {
    ReportContext::of(env).writeLine(line);
}

void PrvTextLeft(widgets::Env& env, float x, float y, const QString& text, const QString& fontName,
                 int fontSize, int bold) {
    WriteText(env, u"#txt_l", x, y, text, fontName, fontSize, bold);
}

void PrvTextRight(widgets::Env& env, float x, float y, const QString& text, const QString& fontName,
                  int fontSize, int bold) {
    WriteText(env, u"#txt_r", x, y, text, fontName, fontSize, bold);
}

void PrvLine(widgets::Env& env, float x1, float y1, float x2, float y2) {
    // Two setting commands with one value each come first, then "#line" with its four coordinates
    // and two further value lines, in this order for every rectangle.
    ReportContext& context = ReportContext::of(env);
    context.writeLine(u"#fill");
    context.writeLine(u"1");
    context.writeLine(u"#color");
    context.writeLine(u"0");
    context.writeLine(u"#line");
    context.writeLine(Twips(x1));
    context.writeLine(Twips(y1));
    context.writeLine(Twips(x2));
    context.writeLine(Twips(y2));
    context.writeLine(u"");
    context.writeLine(u"B");
}

void PrvStartPage(widgets::Env& env, const QString& title, const QString& rightHeader) {
    ReportContext::of(env).writeLine(u"#startpage");
    // The header rule runs across from 2 to 18 cm and is 0.01 cm high at 0.9 cm down. The header
    // texts sit above it at 0.55 cm, with their edges at the rule's ends.
    PrvLine(env, 2, 0.9f, 18, 0.91f);
    PrvTextLeft(env, 2, 0.55f, title, QStringLiteral("Arial"), 8, 0);
    PrvTextRight(env, 18, 0.55f, rightHeader, QStringLiteral("Arial"), 8, 0);
}

void PrvEndPage(widgets::Env& env, const QString& leftFooter, const QString& rightFooter) {
    // The footer rule is at 26 cm and its texts sit just below it at 26.1 cm. "#endpage" follows
    // them, so the page's lines are complete when the preview lists it.
    PrvLine(env, 2, 26, 18, 26.01f);
    PrvTextLeft(env, 2, 26.1f, leftFooter, QStringLiteral("Arial"), 8, 0);
    PrvTextRight(env, 18, 26.1f, rightFooter, QStringLiteral("Arial"), 8, 0);
    ReportContext::of(env).writeLine(u"#endpage");
    PrvLoadPages(env);
}

void PrvLoadPages(widgets::Env& env) {
    ReportContext& context = ReportContext::of(env);
    PrnPRV* preview = env.workspace.find<PrnPRV>();
    if (!preview)
        context.takeCurrentFolder(); // where the preview, loading now, looks for the spool
    Spool& spool = context.spool();
    // The page list is read before the failure check, so a write failure met while the list is
    // brought up to date shows in failed() below.
    const QList<int>& pages = spool.pageList();
    QWidget* parent = preview ? static_cast<QWidget*>(preview) : env.workspace.mainWindow();
    if (spool.failed()) {
        // Told once; the pages that follow are not written either.
        const QString error = spool.takeError();
        if (!error.isEmpty()) {
            env.messages.message(parent,
                                 QStringLiteral("No se puede escribir el informe en %1\n%2")
                                     .arg(QDir::toNativeSeparators(spool.filePath()), error),
                                 QStringLiteral("Hacendo"), widgets::Icon::Warning);
        }
        // A preview that is already open is closed, so it shows nothing of a spool that is
        // incomplete.
        if (preview)
            preview->unload();
        return;
    }
    if (pages.isEmpty()) {
        env.messages.message(parent, QStringLiteral("No pages to print!"),
                             QStringLiteral("Preview non available"), widgets::Icon::Information,
                             widgets::Buttons::Ok);
        if (preview)
            preview->unload();
        return;
    }
    if (!preview)
        preview = env.workspace.open<PrnPRV>(env);
    // If opening yields no window, nothing is listed. listPages gets the generation so the preview
    // can tell whether a page list it holds is still current.
    if (preview)
        preview->listPages(pages, spool.generation());
}

float PrvParseNumber(QStringView line) {
    QString text = line.toString();
    // Example: "1134,5" and "1134.5" both reach regional::Val as "1134.5".
    text.replace(u',', u'.');
    return float(regional::Val(text));
}

QString PageHeader(const AppState& state, int page) {
    // The page number goes through the "###" format before it is appended to the company name and
    // the fixed text.
    return state.CurrentCompanyName + QStringLiteral(" Página - ") +
           regional::Format(double(page), u"###");
}

} // namespace hacendo::report
