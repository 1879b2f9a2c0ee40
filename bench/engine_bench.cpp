// The engine on a large journal: 100,000 entries opened as a whole-table record set, walked
// and summed by month, beside the same work done by the sqlite3 shell on the same file.

#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Regional.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <sys/resource.h>

using namespace hacendo;
using namespace hacendo::data;

namespace {

constexpr int Entries = 100000;

void fill(Database& db) {
    db.BeginTrans();
    const QDate first(1996, 1, 1);
    for (int n = 1; n <= Entries; ++n) {
        const QDate date = first.addDays(n / 10);
        db.Execute(QStringLiteral("INSERT INTO apuntes VALUES (?, ?, ?, ?, ?, ?, ?, '')"),
                   {n, date, QStringLiteral("C%1").arg(n % 40),
                    QStringLiteral("Apunte número %1").arg(n), double(n % 5000),
                    (n % 5000) / 166.386, n % 3 ? QStringLiteral("G") : QStringLiteral("I")});
    }
    db.CommitTrans();
}

double best(int runs, const std::function<void()>& work) {
    double fastest = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        fastest = std::min(fastest, t.nsecsElapsed() / 1e6);
    }
    return fastest;
}

double shell(const QString& file, const QString& sql) {
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty())
        return -1;
    return best(5, [&] {
        QProcess p;
        p.start(sqlite3, {file, sql});
        p.waitForFinished(-1);
    });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    regional::SetCurrent(regional::Settings::Spanish());
    QTemporaryDir dir;
    PrepareDataFolder(dir.path());
    const QString file = dir.filePath(CompanyOneFile);
    {
        auto db = Database::OpenDatabase(file);
        fill(*db);
    }

    auto db = Database::OpenDatabase(file);
    std::map<int, double> byMonth;
    double openMs = 0;
    const double total = best(5, [&] {
        QElapsedTimer t;
        t.start();
        Recordset rs = db->OpenRecordset(QStringLiteral("apuntes"), RecordsetType::Dynaset);
        openMs = t.nsecsElapsed() / 1e6;
        byMonth.clear();
        for (; !rs.Eof(); rs.MoveNext()) {
            const QDate d = rs.Fields(1).Date();
            byMonth[d.year() * 100 + d.month()] += rs.Fields(5).Number();
        }
    });
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    // The shell's own walk of the table and its sum by month.
    const double shellWalk =
        shell(file, QStringLiteral("SELECT rowid, * FROM apuntes ORDER BY apunte;"));
    const double shellSum = shell(
        file, QStringLiteral("SELECT substr(fecha, 1, 7), SUM(euro) FROM apuntes GROUP BY 1;"));

    std::printf("journal of %d entries, %zu months\n", Entries, byMonth.size());
    std::printf("  record set opened whole (rows read):  %8.1f ms\n", openMs);
    std::printf("  opened, walked and summed by month:   %8.1f ms\n", total);
    std::printf("  peak memory of the process:           %8.1f MiB\n", usage.ru_maxrss / 1024.0);
    if (shellWalk >= 0) {
        std::printf("sqlite3 shell on the same file (process start included):\n");
        std::printf("  all rows written out:                 %8.1f ms\n", shellWalk);
        std::printf("  sum by month (GROUP BY):              %8.1f ms\n", shellSum);
        std::printf("  ratio, ours to the shell's walk:      %8.2f\n", total / shellWalk);
    }
    return 0;
}
