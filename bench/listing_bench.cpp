// The entry listing as a user meets it: the listing window of a journal of 10,000, 100,000 and
// 1,000,000 entries over thirty years, its dates typed and "Listar" clicked, until the handler
// has written the last page into the spool and the preview has drawn page 1 (offscreen); once
// for the whole journal, and five times over one year of it in the same process (the memory
// after each run shows whether a repeat grows). Beside it, a plain C program (listing_bare)
// running the same query and writing the same spool with stdio, whose file must be byte for
// byte the program's. Each side runs in a process of its own, taking turns, with its peak
// resident memory.
//
// `listing_bench` runs every size; `listing_bench 100000` runs one; `listing_bench --make
// FOLDER 100000` leaves such a company in FOLDER, and `listing_bench --window FOLDER 1996-01-01
// 2025-12-31 1 SPOOLFOLDER` lists it once.
#include "QuietMessages.h"
#include "books/AppState.h"
#include "books/Company.h"
#include "data/Connection.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Regional.h"
#include "listings/EntryListingWindow.h"
#include "report/ReportContext.h"
#include "report/ReportWriter.h"
#include "report/Spool.h"
#include "widgets/Env.h"
#include "widgets/Workspace.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sqlite3.h>

using namespace hacendo;

namespace {

const QString CompanyName = QStringLiteral("Casa");
const QDate FirstDay(1996, 1, 1);
constexpr int Days = 10957; // thirty years

// A figure of /proc/self/status in kB: VmRSS now, VmHWM the peak. The peak of getrusage()
// would start at the parent's, which it keeps across exec.
long statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

long residentKb() {
    return statusKb("VmRSS:");
}

long peakKb() {
    return statusKb("VmHWM:");
}

// A company whose journal holds `entries` entries spread evenly over thirty years.
void makeCompany(const QString& folder, int entries) {
    if (!data::PrepareDataFolder(folder).ready)
        throw std::runtime_error("no se pudo preparar la carpeta de datos");
    auto company =
        books::Company::Open(QDir(folder).filePath(data::CompanyOneFile), 1, CompanyName);
    sqlite3* db = company->db().connection()->db();
    const char* codes[] = {"LUZ", "AGUA", "NOM", "COMP", "GAS"};
    const char* texts[] = {"Recibo de la luz", "Recibo del agua", "Nómina del mes",
                           "Compra en el mercado", "Gasolina"};
    for (int i = 0; i < 5; ++i)
        company->db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES (?, ?)"),
                              {QString::fromUtf8(codes[i]), QString::fromUtf8(texts[i])});
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO apuntes VALUES (?, ?, ?, ?, ?, ?, ?, '')", -1, &insert,
                       nullptr);
    for (int n = 1; n <= entries; ++n) {
        const double euros = (n * 37 % 100000) / 100.0;
        const QByteArray date =
            FirstDay.addDays(qint64(n - 1) * Days / entries).toString(Qt::ISODate).toLatin1();
        sqlite3_bind_int64(insert, 1, n);
        sqlite3_bind_text(insert, 2, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, codes[n % 5], -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, texts[n % 5], -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 5, std::round(euros * 166.386));
        sqlite3_bind_double(insert, 6, euros);
        sqlite3_bind_text(insert, 7, n % 7 == 0 ? "I" : "G", 1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

QString typed(const QDate& day) {
    return regional::Format(day, u"dd/mm/yyyy");
}

// The listing window in a main window, in this process, listing from..to `repeats` times;
// the spool is left in `spoolFolder`. Prints the time of each run, the resident memory after
// each and the peak.
int measure(const QString& folder, const QDate& from, const QDate& to, int repeats,
            const QString& spoolFolder) {
    QDir::setCurrent(spoolFolder); // the spool goes to the current folder
    AppState state;
    state.ProgramDir = folder;
    state.company =
        books::Company::Open(QDir(folder).filePath(data::CompanyOneFile), 1, CompanyName);

    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.statusBar();
    main.resize(1280, 900);
    main.show();
    QApplication::processEvents();
    widgets::Workspace workspace(area);
    bench::QuietMessages messages;
    widgets::Env env{state, messages, workspace};
    report::ReportContext::Give(env);

    auto* window = workspace.open<listings::EntryListingWindow>(env, listings::JournalListing);
    QApplication::processEvents();
    window->findChild<QLineEdit*>(QStringLiteral("fechaini"))->setText(typed(from));
    window->findChild<QLineEdit*>(QStringLiteral("fechafin"))->setText(typed(to));
    auto* list = window->findChild<QPushButton*>(QStringLiteral("SSCommand1"));
    const long before = residentKb();
    std::printf("%ld", before);
    for (int run = 0; run < repeats; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Clicked inside an event loop, as the program's are: what the click lets go of
        // is freed when the loop takes over again.
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            list->click();
            // Queued after the preview's drawing of its first page.
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
        });
        loop.exec();
        const double ms = timer.nsecsElapsed() / 1e6;
        std::printf("\t%.1f\t%ld", ms, residentKb());
    }
    std::printf("\t%ld\n", peakKb());
    return messages.shown == 0 ? 0 : 1;
}

QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex().left(16);
}

QStringList run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(-1);
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "%s falló: %s%s\n", qPrintable(program),
                     p.readAllStandardOutput().constData(), p.readAllStandardError().constData());
        std::exit(1);
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().split('\t');
}

struct Figures {
    double ms = 1e300;
    double peakMb = 0;
    QStringList fields;
};

// The program and the bare program over from..to, taking turns `turns` times; the best time
// of each and the spools compared.
void compare(const QString& folder, int entries, const QString& what, const QDate& from,
             const QDate& to, int turns) {
    const QString self = QCoreApplication::applicationFilePath();
    const QString bare = QDir(QCoreApplication::applicationDirPath()).filePath("listing_bare");
    const QString spools = QDir(folder).filePath(QStringLiteral("spools"));
    QDir().mkpath(spools);
    const QString bareSpool = QDir(spools).filePath(QStringLiteral("bare.txt"));
    const QString title =
        listings::JournalListing.titlePrefix + typed(from) + QStringLiteral(" al ") + typed(to);
    Figures program, plain;
    for (int turn = 0; turn < turns; ++turn) {
        const QStringList p =
            run(self, {QStringLiteral("--window"), folder, from.toString(Qt::ISODate),
                       to.toString(Qt::ISODate), QStringLiteral("1"), spools});
        if (p.value(1).toDouble() < program.ms) {
            program.ms = p.value(1).toDouble();
            program.peakMb = p.last().toDouble() / 1024;
        }
        const QStringList b = run(
            bare, {QDir(folder).filePath(data::CompanyOneFile), from.toString(Qt::ISODate),
                   to.toString(Qt::ISODate), bareSpool, CompanyName, title, report::FooterProgram(),
                   report::FooterDate(), QString::number(listings::JournalListing.descriptionX)});
        if (b.value(0).toDouble() < plain.ms) {
            plain.ms = b.value(0).toDouble();
            plain.peakMb = b.value(1).toDouble() / 1024;
            plain.fields = b;
        }
    }
    const QString spool = QDir(spools).filePath(report::SpoolFileName);
    const bool same = digest(spool) == digest(bareSpool) && !digest(spool).isEmpty();
    std::printf("%-10d %-12s %8s %10.1f %9.1f %10.1f %9.1f %6.2f %9.1f  %s\n", entries,
                qPrintable(what), qPrintable(plain.fields.value(2)), program.ms, program.peakMb,
                plain.ms, plain.peakMb, program.ms / plain.ms, QFileInfo(spool).size() / 1048576.0,
                same ? "same bytes" : "SPOOLS DIFFER");
    std::fflush(stdout);
}

// One year listed five times in one process: the time of each and the memory after each.
void repeats(const QString& folder, int entries, const QDate& from, const QDate& to) {
    const QString spools = QDir(folder).filePath(QStringLiteral("spools"));
    const QStringList p = run(QCoreApplication::applicationFilePath(),
                              {QStringLiteral("--window"), folder, from.toString(Qt::ISODate),
                               to.toString(Qt::ISODate), QStringLiteral("5"), spools});
    std::printf("%-10d one year x5: before %.1f MB;", entries, p.value(0).toDouble() / 1024);
    for (int i = 0; i < 5; ++i)
        std::printf(" %s ms → %.1f MB;", qPrintable(p.value(1 + 2 * i)),
                    p.value(2 + 2 * i).toDouble() / 1024);
    std::printf(" peak %.1f MB\n", p.last().toDouble() / 1024);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    if (argc == 7 && qstrcmp(argv[1], "--window") == 0)
        return measure(QString::fromLocal8Bit(argv[2]),
                       QDate::fromString(QString::fromLatin1(argv[3]), Qt::ISODate),
                       QDate::fromString(QString::fromLatin1(argv[4]), Qt::ISODate),
                       QByteArray(argv[5]).toInt(), QString::fromLocal8Bit(argv[6]));

    // A company left in a folder, to list by hand or under a profiler.
    if (argc == 4 && qstrcmp(argv[1], "--make") == 0) {
        makeCompany(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
        return 0;
    }

    std::vector<int> sizes = {10000, 100000, 1000000};
    if (argc == 2)
        sizes = {QByteArray(argv[1]).toInt()};

    std::printf("Entry listing, end to end (times in ms, best of three turns; memory in MB, "
                "peak resident of each process)\n");
    std::printf("%-10s %-12s %8s %10s %9s %10s %9s %6s %9s\n", "entries", "range", "listed",
                "program", "peak", "plain C", "peak", "ratio", "spool MB");
    for (const int entries : sizes) {
        QTemporaryDir dir;
        try {
            makeCompany(dir.path(), entries);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        const QDate yearFrom(2010, 1, 1), yearTo(2010, 12, 31);
        compare(dir.path(), entries, QStringLiteral("whole"), FirstDay, FirstDay.addDays(Days - 1),
                entries >= 1000000 ? 2 : 3);
        compare(dir.path(), entries, QStringLiteral("one year"), yearFrom, yearTo, 3);
        repeats(dir.path(), entries, yearFrom, yearTo);
    }
    return 0;
}
