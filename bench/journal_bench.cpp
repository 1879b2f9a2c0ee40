// Opens the entry window on a journal of 100,000 entries and reports how long the window
// takes to open with its grid filled and drawn, how long a refill takes, and the memory.
#include "books/AppState.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Regional.h"
#include "data/Schema.h"
#include "journal/EntryWindow.h"
#include "widgets/Env.h"
#include "widgets/Grid.h"
#include "widgets/MessageService.h"
#include "widgets/Workspace.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace hacendo;

namespace {

constexpr int Entries = 100000;

// Answers every box without showing it.
class QuietMessages final : public widgets::MessageService {
public:
    int shown = 0;
    widgets::Answer message(QWidget*, const QString&, const QString&, widgets::Icon,
                            widgets::Buttons) override {
        ++shown;
        return widgets::Answer::Ok;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString existingFolder(QWidget*, const QString&, const QString&) override { return {}; }
    bool printSetup(QWidget*, QPrinter&) override { return false; }
};

long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void fillJournal(data::Database& db) {
    const char* codes[] = {"LUZ", "AGUA", "NOM", "COMP", "GAS"};
    const char* texts[] = {"Recibo de la luz", "Recibo del agua", "Nómina del mes",
                           "Compra semanal en el mercado", "Gasolina"};
    for (int i = 0; i < 5; ++i)
        db.Execute(QStringLiteral("INSERT INTO Conceptos VALUES (?, ?)"),
                   {QString::fromUtf8(codes[i]), QString::fromUtf8(texts[i])});
    db.BeginTrans();
    const QDate first(1990, 1, 1);
    for (int n = 1; n <= Entries; ++n) {
        const double euros = (n * 37 % 100000) / 100.0;
        db.Execute(QStringLiteral("INSERT INTO apuntes VALUES (?, ?, ?, ?, ?, ?, ?, '')"),
                   {n, first.addDays(n / 10), QString::fromUtf8(codes[n % 5]),
                    QString::fromUtf8(texts[n % 5]), std::round(euros * 166.386), euros,
                    n % 7 == 0 ? QStringLiteral("I") : QStringLiteral("G")});
    }
    db.CommitTrans();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    regional::SetCurrent(regional::Settings::Spanish());

    QTemporaryDir dir;
    if (!data::PrepareDataFolder(dir.path()).ready) {
        std::fprintf(stderr, "no se pudo preparar la carpeta de datos\n");
        return 1;
    }
    AppState state;
    state.ProgramDir = dir.path();
    state.company =
        books::Company::Open(dir.filePath(data::CompanyOneFile), 1, QStringLiteral("Casa"));
    fillJournal(state.company->db());

    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(1280, 900);
    main.show();
    QApplication::processEvents();
    widgets::Workspace workspace(area);
    QuietMessages messages;
    widgets::Env env{state, messages, workspace};

    const long before = residentKb();
    QElapsedTimer timer;
    timer.start();
    auto* window = workspace.open<journal::EntryWindow>(env);
    QApplication::processEvents(); // the grid is drawn
    const qint64 openMs = timer.elapsed();
    if (!window) {
        std::fprintf(stderr, "la ventana no se abrió\n");
        return 1;
    }
    auto* grid = window->findChild<widgets::Grid*>(QStringLiteral("Grid1"));

    timer.restart();
    window->fillGrid();
    QApplication::processEvents();
    const qint64 refillMs = timer.elapsed();

    std::printf("Entry window on a journal of %d entries\n", Entries);
    std::printf("  grid rows (with the headings): %d, top entry %s\n", grid->Rows(),
                qPrintable(grid->textAt(1, 0)));
    std::printf("  open with the grid filled and drawn: %lld ms\n", static_cast<long long>(openMs));
    std::printf("  refill (as on activation):          %lld ms\n",
                static_cast<long long>(refillMs));
    std::printf("  resident memory before opening:     %ld KB\n", before);
    std::printf("  resident memory with the window:    %ld KB\n", residentKb());
    std::printf("  peak resident memory:               %ld KB\n", peakKb());
    return messages.shown == 0 ? 0 : 1;
}
