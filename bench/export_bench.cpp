// Exporting a journal of 1,000,000 entries to CSV and to an OpenDocument spreadsheet, beside a
// plain C program writing the same CSV from the same file. Each export runs in a process of
// its own, so that its peak memory is its own.
//   export_bench [entries]
#include "books/Company.h"
#include "data/Connection.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "export/EntryTable.h"
#include "export/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/resource.h>

using namespace hacendo;

namespace {

// getrusage reports the peak resident size of this whole process, which is why each export runs in
// a child of its own; the figure is printed as kB.
long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The company of a fresh data folder with a journal of `entries` entries, thirty a day; one
// description in ten needs quoting in a CSV.
QString makeCompany(const QString& folder, int entries) {
    // The folder must be ready before the company file inside it is opened and filled.
    if (!data::PrepareDataFolder(folder).ready)
        throw std::runtime_error("no se pudo preparar la carpeta de datos");
    const QString file = QDir(folder).filePath(data::CompanyOneFile);
    auto company = books::Company::Open(file, 1, QStringLiteral("Casa"));
    sqlite3* db = company->db().connection()->db();
    const char* codes[] = {"LUZ", "AGUA", "NOM", "COMP", "GAS"};
    const char* texts[] = {"Recibo de la luz", "Recibo del agua", "Nómina del mes",
                           "Compra; pan, leche y \"fruta\"", "Gasolina"};
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO apuntes VALUES (?, ?, ?, ?, ?, ?, ?, '')", -1, &insert,
                       nullptr);
    const QDate first(1990, 1, 1);
    for (int n = 1; n <= entries; ++n) {
        // Amounts run from 0.00 to 999.99: for n = 3, 3 * 37 = 111, giving 1.11 euros.
        const double euros = (n * 37 % 100000) / 100.0;
        // n / 30 moves the date on one day every thirty entries: n = 1 to 29 fall on 1990-01-01,
        // and n = 30 to 59 on 1990-01-02.
        const QByteArray date = first.addDays(n / 30).toString(Qt::ISODate).toLatin1();
        sqlite3_bind_int64(insert, 1, n);
        sqlite3_bind_text(insert, 2, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, codes[n % 5], -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, texts[n % 5], -1, SQLITE_STATIC);
        // The fifth column holds the euros times 166.386, rounded to a whole number, the same
        // factor the currency in runOne uses.
        sqlite3_bind_double(insert, 5, std::round(euros * 166.386));
        sqlite3_bind_double(insert, 6, euros);
        // Every seventh entry is an income ("I"), the rest expenses; bareCsv tells them apart by
        // this first letter.
        sqlite3_bind_text(insert, 7, n % 7 == 0 ? "I" : "G", 1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return file;
}

// The baseline: the same rows in the same order through SQLite's C API, the same CSV written
// with stdio, quoting and the decimal comma done by hand.
bool bareCsv(const QString& file, const QString& out) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        return false;
    FILE* f = std::fopen(QFile::encodeName(out).constData(), "wb");
    if (!f)
        return false;
    // Static, so the 64 KiB buffer outlives every write until the fclose at the end.
    static char buffer[1 << 16];
    std::setvbuf(f, buffer, _IOFBF, sizeof buffer);
    // A UTF-8 byte order mark, then the header, with the accented letter written as its UTF-8
    // bytes.
    std::fputs("\xEF\xBB\xBF"
               "Apunte;Fecha;Concepto;Descripci\xC3\xB3n;Ingreso;Gasto\r\n",
               f);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT apunte, fecha, concepto, nomconcep, euro, deb_hab FROM apuntes "
                       "WHERE fecha >= '1900-01-01' AND fecha <= '2100-12-31' ORDER BY fecha",
                       -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const char* d = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
        // The ISO date is rebuilt as dd/mm/yyyy from its fixed offsets: "1990-01-02" prints "02"
        // from d + 8, "01" from d + 5 and "1990" from d, giving 02/01/1990.
        std::fprintf(f, "%lld;%.2s/%.2s/%.4s;%s;", sqlite3_column_int64(s, 0), d + 8, d + 5, d,
                     sqlite3_column_text(s, 2));
        // Only text containing a semicolon, quote, CR or LF is quoted, with inner quotes doubled:
        // Compra; pan, leche y "fruta" becomes "Compra; pan, leche y ""fruta""".
        if (std::strpbrk(text, ";\"\r\n")) {
            std::fputc('"', f);
            for (const char* c = text; *c; ++c) {
                if (*c == '"')
                    std::fputc('"', f);
                std::fputc(*c, f);
            }
            std::fputc('"', f);
        } else {
            std::fputs(text, f);
        }
        char amount[32];
        // Two decimals with the point turned into a comma and no grouping: 1234.5 becomes
        // "1234,50".
        std::snprintf(amount, sizeof amount, "%.2f", sqlite3_column_double(s, 4));
        if (char* point = std::strchr(amount, '.'))
            *point = ',';
        const bool income = sqlite3_column_text(s, 5)[0] == 'I';
        // An income fills the Ingreso column and leaves Gasto empty; an expense leaves Ingreso
        // empty.
        std::fprintf(f, income ? ";%s;\r\n" : ";;%s\r\n", amount);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    // The buffered rows are written out at fclose, so its result decides success.
    return std::fclose(f) == 0;
}

// One export in this process: prints its time in ms, its peak memory in kB and the rows.
int runOne(const QString& how, const QString& file, const QString& out) {
    QElapsedTimer timer;
    timer.start();
    qint64 rows = 0;
    // The bare path counts no rows, so it reports 0 for them.
    if (how == QLatin1String("bare")) {
        if (!bareCsv(file, out))
            return 1;
    } else {
        auto company = books::Company::Open(file, 1, QStringLiteral("Casa"));
        const money::Currency euros{QStringLiteral("E"), 166.386};
        const exporting::Outcome outcome = exporting::WriteTable(
            exporting::EntriesTable(company->db(), books::Book::Journal, QDate(1900, 1, 1),
                                    QDate(2100, 12, 31), euros, QStringLiteral("Apuntes")),
            how == QLatin1String("csv") ? exporting::Format::Csv : exporting::Format::Ods, out);
        if (!outcome.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(outcome.error));
            return 1;
        }
        rows = outcome.rows;
    }
    // One line of "ms kB rows", which the parent splits on spaces.
    std::printf("%.0f %ld %lld\n", timer.nsecsElapsed() / 1e6, peakKb(), rows);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--run"))
        return runOne(args[2], args[3], args[4]);

    // With no argument a million entries are built; a non-numeric argument converts to 0.
    const int entries = args.size() > 1 ? args[1].toInt() : 1000000;
    // The temporary folder and every file written into it are removed when dir goes out of scope.
    QTemporaryDir dir;
    std::printf("building a journal of %d entries...\n", entries);
    std::fflush(stdout);
    const QString file = makeCompany(dir.filePath(QStringLiteral("datos")), entries);
    std::printf("\n%-32s %10s %12s %12s\n", "export", "ms", "peak kB", "file kB");
    struct Run {
        const char* how;
        const char* what;
        const char* name;
    } runs[] = {{"bare", "bare C (sqlite3 + stdio), CSV", "bare.csv"},
                {"csv", "program, CSV", "program.csv"},
                {"ods", "program, ODS", "program.ods"}};
    for (const Run& run : runs) {
        const QString out = dir.filePath(QString::fromLatin1(run.name));
        QProcess child;
        // The child is this same executable, started in --run mode.
        child.start(app.applicationFilePath(),
                    {QStringLiteral("--run"), QString::fromLatin1(run.how), file, out});
        // -1 waits with no time limit.
        child.waitForFinished(-1);
        const QStringList figures =
            QString::fromLatin1(child.readAllStandardOutput()).simplified().split(u' ');
        // A failed child, or one that printed fewer than two figures, is reported with its stderr
        // and skipped.
        if (child.exitCode() != 0 || figures.size() < 2) {
            std::printf("%-32s failed: %s\n", run.what, child.readAllStandardError().constData());
            continue;
        }
        std::printf("%-32s %10s %12s %12lld\n", run.what, qPrintable(figures[0]),
                    qPrintable(figures[1]), QFileInfo(out).size() / 1024);
    }
    QFile bare(dir.filePath(QStringLiteral("bare.csv")));
    QFile program(dir.filePath(QStringLiteral("program.csv")));
    // If either CSV cannot be opened the comparison short-circuits to false, so they are reported
    // DIFFERENT and main returns 1.
    const bool same = bare.open(QIODevice::ReadOnly) && program.open(QIODevice::ReadOnly) &&
                      bare.readAll() == program.readAll();
    std::printf("\nthe program's CSV and the bare one are %s\n",
                same ? "byte for byte the same" : "DIFFERENT");
    return same ? 0 : 1;
}
