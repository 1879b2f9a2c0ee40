// Writes a 2,500-page report through the report writer into a preview window offscreen, builds
// its page list, and draws its first and last pages; prints the time of each step.
#include "books/AppState.h"
#include "report/PreviewWindow.h"
#include "report/ReportContext.h"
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
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>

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
    window.resize(1280, 900);
    window.show();
    widgets::Workspace workspace(area);
    widgets::Env env{state, messages, workspace};
    Settle();

    const QString arial = QStringLiteral("Arial");
    const QString title = QStringLiteral("Listado de Apuntes del 01/01/1990 al 31/12/2024");
    QElapsedTimer timer;
    timer.start();
    report::ReportWriter& writer = report::ReportContext::of(env).writer();
    writer.PrvReset();
    for (int p = 1; p <= Pages; ++p) {
        writer.PrvStartPage(title, report::PageHeader(QStringLiteral("Casa"), p));
        for (int r = 0; r < Rows; ++r) {
            const float y = 2.3f + 0.47f * float(r);
            writer.PrvTextRight(3.4f, y, QString::number(p * Rows + r), arial, 8, 0);
            writer.PrvTextLeft(3.8f, y, QStringLiteral("12/03/2004"), arial, 8, 0);
            writer.PrvTextLeft(8.2f, y, QStringLiteral("Compra supermercado"), arial, 8, 0);
            writer.PrvTextRight(18, y, QStringLiteral("1.234,56"), arial, 8, 0);
        }
        writer.PrvEndPage(report::WebAddress, report::ContactEmail);
    }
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
    return 0;
}
