// The engine on journals of 10,000, 100,000 and 1,000,000 entries: the journal opened as a
// whole-table record set, walked and summed by month, and the same walk through a forward-only
// record set, beside a plain program doing the same walk and sums through SQLite's C API on
// the same file (every column of every row read). Each walk's memory is the most its resident
// memory rose above the process's before it, over the runs; the forward walk runs before the
// record set, so that it fills the engine's page cache as the C walk fills its own.

#include "Timing.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Regional.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sqlite3.h>
#include <string>

using namespace hacendo;
using namespace hacendo::data;

namespace {

bool fill(const QString& file, int entries) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO apuntes VALUES (?, ?, ?, ?, ?, ?, ?, '')", -1, &st,
                       nullptr);
    const QDate first(1996, 1, 1);
    for (int n = 1; n <= entries; ++n) {
        const QByteArray date = first.addDays(n / 100).toString(Qt::ISODate).toUtf8();
        const QByteArray code = QByteArray("C") + QByteArray::number(n % 40);
        const QByteArray text = QStringLiteral("Apunte número %1").arg(n).toUtf8();
        sqlite3_bind_int(st, 1, n);
        sqlite3_bind_text(st, 2, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 5, double(n % 5000));
        sqlite3_bind_double(st, 6, (n % 5000) / 166.386);
        sqlite3_bind_text(st, 7, n % 3 ? "G" : "I", 1, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The plain program: every column of every row read by its stored type, and the euro column
// summed by the month of the date.
void walkWithTheCApi(sqlite3* db, std::map<int, double>& byMonth) {
    byMonth.clear();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid, * FROM apuntes ORDER BY apunte", -1, &st, nullptr);
    const int columns = sqlite3_column_count(st);
    long long check = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                check += sqlite3_column_int64(st, i);
                break;
            case SQLITE_FLOAT:
                check += (long long)sqlite3_column_double(st, i);
                break;
            case SQLITE_NULL:
                break;
            default:
                check += sqlite3_column_bytes(st, i) + *sqlite3_column_text(st, i);
            }
        }
        const char* date = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        const int month = std::atoi(date) * 100 + std::atoi(date + 5);
        byMonth[month] += sqlite3_column_double(st, 6);
    }
    sqlite3_finalize(st);
    if (check == 0)
        std::abort();
}

// The process's resident and peak resident memory, in MiB.
double statusMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::atof(line.c_str() + key.size()) / 1024.0;
    }
    return 0;
}

// How far resident memory rose above what it was while `work` ran, in MiB: the kernel's peak
// is set back to what is resident now, so an earlier, larger walk does not count.
double addedPeakMiB(const std::function<void()>& work) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const double resident = statusMiB("VmRSS");
    work();
    return std::max(0.0, statusMiB("VmHWM") - resident);
}

// The journal walked through a record set of the given type and summed by month.
void walkWithARecordset(Database& db, RecordsetType type, std::map<int, double>& byMonth,
                        double* openMs = nullptr) {
    QElapsedTimer t;
    t.start();
    Recordset rs = db.OpenRecordset(QStringLiteral("apuntes"), type);
    if (openMs)
        *openMs = std::min(*openMs, double(t.nsecsElapsed()) / 1e6);
    byMonth.clear();
    for (; !rs.Eof(); rs.MoveNext()) {
        const QDate d = rs.Fields(1).Date();
        byMonth[d.year() * 100 + d.month()] += rs.Fields(5).Number();
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::printf("entries   | C API walk | record set opened | opened and walked | ratio | "
                "forward walk | ratio | MiB added: C API / record set / forward | resident "
                "before\n");
    for (const int entries : {10000, 100000, 1000000}) {
        QTemporaryDir dir;
        PrepareDataFolder(dir.path());
        const QString file = dir.filePath(CompanyOneFile);
        if (!fill(file, entries)) {
            std::fprintf(stderr, "the journal could not be written\n");
            return 1;
        }
        // The walks take turns, so that all meet the same load on a shared machine.
        const int runs = 5;
        sqlite3* bare = nullptr;
        sqlite3_open_v2(file.toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr);
        auto db = Database::OpenDatabase(file);
        std::map<int, double> bareMonths, byMonth, forwardMonths;
        double plain = 1e18, openMs = 1e18, total = 1e18, forward = 1e18;
        double plainPeak = 0, totalPeak = 0, forwardPeak = 0;
        const double before = statusMiB("VmRSS");
        auto cWalk = [&] { walkWithTheCApi(bare, bareMonths); };
        auto forwardWalk = [&] {
            walkWithARecordset(*db, RecordsetType::ForwardOnly, forwardMonths);
        };
        auto wholeWalk = [&] { walkWithARecordset(*db, RecordsetType::Dynaset, byMonth, &openMs); };
        for (int run = 0; run < runs; ++run) {
            plainPeak = std::max(
                plainPeak, addedPeakMiB([&] { plain = std::min(plain, bench::Best(1, cWalk)); }));
            forwardPeak = std::max(forwardPeak, addedPeakMiB([&] {
                                       forward = std::min(forward, bench::Best(1, forwardWalk));
                                   }));
            totalPeak =
                std::max(totalPeak,
                         addedPeakMiB([&] { total = std::min(total, bench::Best(1, wholeWalk)); }));
        }
        sqlite3_close(bare);
        if (byMonth.size() != bareMonths.size() || forwardMonths != byMonth) {
            std::fprintf(stderr, "the sums by month differ\n");
            return 1;
        }
        std::printf("%9d | %7.1f ms | %14.1f ms | %14.1f ms | %5.2f | %9.1f ms | %5.2f | %6.1f / "
                    "%6.1f / %6.1f | %6.1f MiB\n",
                    entries, plain, openMs, total, total / plain, forward, forward / plain,
                    plainPeak, totalPeak, forwardPeak, before);
    }
    return 0;
}
