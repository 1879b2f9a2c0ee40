// Writes a 2,500-page report through the report writer into a preview window offscreen, builds
// its page list, and draws its first and last pages; prints the time of each step. Then what
// showing a long report's progress in the status line costs, at 2,500 and 10,000 pages. Then
// writes entry listings of 10,000, 100,000 and 1,000,000 entries (a whole year of a
// million-entry journal is some 40,000) through the report writer, beside a plain C program
// writing the same lines with stdio.
#include "Timing.h"
#include "books/AppState.h"
#include "data/Money.h"
#include "data/Regional.h"
#include "report/PreviewWindow.h"
#include "report/ReportContext.h"
#include "report/ReportProgress.h"
#include "report/ReportWriter.h"
#include "report/Spool.h"
#include "widgets/Env.h"
#include "widgets/MessageService.h"
#include "widgets/Workspace.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>
#include <functional>
#include <vector>

using namespace hacendo;

namespace {

constexpr int Pages = 2500;
constexpr int Rows = 50;

double Millis(QElapsedTimer& timer) {
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    return ms;
}

void Settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// One entry of a listing: date, description and amount, as the entry listings write them.
struct Line {
    QDate date;
    QString description;
    double amount;
};

// The listing through the report writer: 42 entries a page, each its date, description and
// amount, every page in the shared frame.
void listWithTheWriter(const QString& folder, const std::vector<Line>& lines) {
    report::Spool spool(folder);
    report::ReportWriter writer(spool);
    writer.PrvReset();
    const QString arial = QStringLiteral("Arial");
    const QString title = QStringLiteral("Listado de Apuntes");
    const regional::DateFormat dateFormat(u"dd-mm-yyyy");
    const regional::NumberFormat amountFormat(money::AmountFormat(money::Currency{}));
    int n = 0, page = 0;
    for (const Line& line : lines) {
        if (n == 0)
            writer.PrvStartPage(title, report::PageHeader(QStringLiteral("Casa"), ++page));
        const float y = 2.0f + 0.5f * float(n);
        writer.PrvTextLeft(2, y, dateFormat(line.date), arial, 8, 0);
        writer.PrvTextLeft(5, y, line.description, arial, 8, 0);
        writer.PrvTextRight(line.amount < 0 ? 17 : 13, y, amountFormat(line.amount), arial, 8, 0);
        if (++n == 42) {
            writer.PrvEndPage(report::FooterProgram(), report::FooterDate());
            n = 0;
        }
    }
    if (n > 0)
        writer.PrvEndPage(report::FooterProgram(), report::FooterDate());
    spool.flush();
}

// The same lines written by a plain program: snprintf for the numbers, stdio for the file.
void text(FILE* f, const char* command, const char* x, const char* y, const char* value) {
    std::fprintf(f,
                 "#fontname\r\nArial\r\n#fontsize\r\n8\r\n#fontbold\r\n0\r\n#y\r\n%s\r\n#x\r\n%"
                 "s\r\n%s\r\n%s\r\n",
                 y, x, command, value);
}

void rule(FILE* f, const char* x1, const char* y1, const char* x2, const char* y2) {
    std::fprintf(f, "#fill\r\n1\r\n#color\r\n0\r\n#line\r\n%s\r\n%s\r\n%s\r\n%s\r\n\r\nB\r\n", x1,
                 y1, x2, y2);
}

void listWithStdio(const QString& folder, const std::vector<Line>& lines) {
    FILE* f =
        std::fopen(QDir(folder).filePath(QStringLiteral("plain.txt")).toUtf8().constData(), "wb");
    int n = 0, page = 0;
    char y[32], date[16], amount[32];
    for (const Line& line : lines) {
        if (n == 0) {
            std::fputs("#startpage\r\n", f);
            rule(f, "1134", "510,3", "10206", "515,97");
            text(f, "#txt_l", "1134", "311,85", "Listado de Apuntes");
            char header[64];
            std::snprintf(header, sizeof header, "Casa Página - %d", ++page);
            text(f, "#txt_r", "10206", "311,85", header);
        }
        std::snprintf(y, sizeof y, "%g", double(567.0f * (2.0f + 0.5f * float(n))));
        std::snprintf(date, sizeof date, "%02d-%02d-%04d", line.date.day(), line.date.month(),
                      line.date.year());
        std::snprintf(amount, sizeof amount, "%.2f", line.amount);
        text(f, "#txt_l", "1134", y, date);
        text(f, "#txt_l", "2835", y, line.description.toUtf8().constData());
        text(f, "#txt_r", line.amount < 0 ? "9639" : "7371", y, amount);
        if (++n == 42) {
            rule(f, "1134", "14742", "10206", "14747,67");
            text(f, "#txt_l", "1134", "14798,7", "www.hacendo.example");
            text(f, "#txt_r", "10206", "14798,7", "soporte@hacendo.example");
            std::fputs("#endpage\r\n", f);
            n = 0;
        }
    }
    std::fclose(f);
}

// The long report: `pages` pages of Rows rows, each row four texts, in the shared frame.
void writeReport(report::ReportWriter& writer, int pages = Pages) {
    const QString arial = QStringLiteral("Arial");
    const QString title = QStringLiteral("Listado de Apuntes del 01/01/1990 al 31/12/2024");
    writer.PrvReset();
    for (int p = 1; p <= pages; ++p) {
        writer.PrvStartPage(title, report::PageHeader(QStringLiteral("Casa"), p));
        for (int r = 0; r < Rows; ++r) {
            const float y = 2.3f + 0.47f * float(r);
            writer.PrvTextRight(3.4f, y, QString::number(p * Rows + r), arial, 8, 0);
            writer.PrvTextLeft(3.8f, y, QStringLiteral("12/03/2004"), arial, 8, 0);
            writer.PrvTextLeft(8.2f, y, QStringLiteral("Compra supermercado"), arial, 8, 0);
            writer.PrvTextRight(18, y, QStringLiteral("1.234,56"), arial, 8, 0);
        }
        writer.PrvEndPage(report::FooterProgram(), report::FooterDate());
    }
}

// A long report written with its progress in the status line as the program shows it, and
// with the line kept quiet (a delay longer than the report), in turns, best of five: the time
// to write it, and to write it and have page 1 drawn in the preview and the line cleared.
void progressCost(report::ReportContext& context, QStatusBar* bar) {
    int refreshes = 0;
    QObject::connect(bar, &QStatusBar::messageChanged, [&](const QString& text) {
        if (!text.isEmpty())
            ++refreshes;
    });
    std::printf("progress | pages  |    written | and page 1 on screen | refreshes\n");
    for (const int pages : {Pages, 4 * Pages}) {
        double written[2] = {1e18, 1e18}, whole[2] = {1e18, 1e18};
        int counted = 0;
        for (int run = 0; run < 5; ++run) {
            for (int quiet = 0; quiet < 2; ++quiet) {
                context.progress().setDelay(quiet ? 1000000 : report::ReportProgress::DefaultDelay);
                refreshes = 0;
                QElapsedTimer t;
                t.start();
                writeReport(context.writer(), pages);
                written[quiet] = std::min(written[quiet], double(t.nsecsElapsed()) / 1e6);
                Settle();
                whole[quiet] = std::min(whole[quiet], double(t.nsecsElapsed()) / 1e6);
                if (!quiet)
                    counted = std::max(counted, refreshes);
            }
        }
        std::printf("shown    | %6d | %7.1f ms | %17.1f ms | %d\n", pages, written[0], whole[0],
                    counted);
        std::printf("quiet    | %6d | %7.1f ms | %17.1f ms |\n", pages, written[1], whole[1]);
        std::printf("ratio    |        | %10.2f | %20.2f |\n", written[0] / written[1],
                    whole[0] / whole[1]);
    }
    context.progress().setDelay(report::ReportProgress::DefaultDelay);
}

void listings(const QString& folder) {
    std::printf("listing of   | report writer | plain C (stdio) | ratio | spool\n");
    for (const int entries : {10000, 100000, 1000000}) {
        std::vector<Line> lines;
        lines.reserve(size_t(entries));
        for (int i = 0; i < entries; ++i) {
            lines.push_back({QDate(1996, 1, 1).addDays(i / 100),
                             QStringLiteral("Apunte número %1").arg(i),
                             double((i * 7919LL) % 50000000 - 2000000) / 100.0});
        }
        double ours = 1e18, plain = 1e18;
        for (int run = 0; run < 3; ++run) { // in turns, so that both meet the same load
            ours = std::min(ours, bench::Best(1, [&] { listWithTheWriter(folder, lines); }));
            plain = std::min(plain, bench::Best(1, [&] { listWithStdio(folder, lines); }));
        }
        const qint64 bytes = QFileInfo(QDir(folder).filePath(report::SpoolFileName)).size();
        const qint64 plainBytes =
            QFileInfo(QDir(folder).filePath(QStringLiteral("plain.txt"))).size();
        std::printf("%9d    | %10.1f ms | %12.1f ms | %5.2f | %.1f MB (plain %.1f MB)\n", entries,
                    ours, plain, ours / plain, double(bytes) / 1e6, double(plainBytes) / 1e6);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());

    AppState state;
    widgets::DialogMessageService messages;
    QMainWindow window;
    auto* area = new QMdiArea;
    window.setCentralWidget(area);
    window.statusBar(); // as the program's main window, which shows a long report's progress
    window.resize(1280, 900);
    window.show();
    widgets::Workspace workspace(area);
    widgets::Env env{state, messages, workspace};
    report::ReportContext::Give(env);
    Settle();

    QElapsedTimer timer;
    timer.start();
    report::ReportContext& context = report::ReportContext::of(env);
    writeReport(context.writer());
    const double written = Millis(timer);

    Settle(); // the preview draws page 1 once the report handler is done
    const double first = Millis(timer);
    auto* preview = workspace.find<report::PreviewWindow>();
    if (!preview || preview->pageCount() != Pages || preview->lastDrawn().page != 1) {
        std::fprintf(stderr, "the preview does not show page 1 of %d pages\n", Pages);
        return 1;
    }

    preview->findChild<QToolButton*>(QStringLiteral("Cmd8"))->click();
    const double last = Millis(timer);
    if (preview->lastDrawn().page != Pages || preview->lastDrawn().texts.size() != 4 * Rows + 4) {
        std::fprintf(stderr, "the preview does not show the last page\n");
        return 1;
    }

    // The page list of the same spool read from scratch, as for a spool left by an earlier run.
    report::Spool cold(folder.path());
    const qsizetype listed = cold.pageList().size();
    const double scanned = Millis(timer);

    const qint64 bytes = QFileInfo(QDir(folder.path()).filePath(report::SpoolFileName)).size();
    // Every page: its start, the frame (two rules, four texts), the body texts, its end.
    const long long lines = (long long)Pages * (1 + 2 * 11 + 4 * 12 + Rows * 4 * 12 + 1);
    std::printf("report of %d pages, %d rows each: spool %.1f MB, %lld lines\n", Pages, Rows,
                double(bytes) / 1e6, lines);
    std::printf("  written, page list built as it goes: %8.1f ms\n", written);
    std::printf("  page 1 drawn in the preview:          %8.1f ms\n", first);
    std::printf("  page %d drawn in the preview:       %8.1f ms\n", Pages, last);
    std::printf("  whole:                                %8.1f ms\n", written + first + last);
    std::printf("  page list of the spool read afresh:   %8.1f ms (%lld pages)\n", scanned,
                (long long)listed);
    progressCost(context, window.statusBar());

    QTemporaryDir listingFolder;
    listings(listingFolder.path());
    return 0;
}
