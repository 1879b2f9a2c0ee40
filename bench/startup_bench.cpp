// The program started until its main window is drawn, beside a bare Qt program that shows an
// empty maximised main window, each in a process of its own and taking turns (offscreen).
//
// The child starts as the executable does (application names, the program icon, Qt's Spanish,
// the start-up on a data folder with no users, which goes straight to the main window) and
// ends as soon as the main window has been drawn; the bare program (`startup_bare`, linked
// with Qt Widgets only) ends as soon as its window has been drawn. The parent times each child
// from the moment it is launched to its end. `startup_bench --stages` prints where one start spends
// its time.

#include "Timing.h"
#include "books/AppState.h"
#include "shell/Icons.h"
#include "shell/Startup.h"
#include "widgets/MessageService.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double g_launched = 0;
bool g_stages = false;

void stage(const char* what) {
    if (g_stages)
        std::fprintf(stderr, "%8.1f ms  %s\n", nowMs() - g_launched, what);
}

// Ends the process once the window named `name` has been drawn: the paint round is over when
// the posted call runs.
class EndWhenDrawn : public QObject {
public:
    explicit EndWhenDrawn(QString name) : m_name(std::move(name)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !m_shown && watched->objectName() == m_name) {
            m_shown = true;
            stage("main window made and shown");
        }
        if (event->type() == QEvent::Paint && !m_seen) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->window()->objectName() == m_name) {
                m_seen = true;
                stage("main window's first paint");
                QTimer::singleShot(0, [] {
                    stage("main window drawn");
                    std::fflush(stderr);
                    _exit(0);
                });
            }
        }
        return false;
    }

private:
    QString m_name;
    bool m_seen = false;
    bool m_shown = false;
};

int runProgram(int argc, char** argv) {
    stage("main");
    QApplication app(argc, argv);
    stage("QApplication made");
    QApplication::setApplicationName(QStringLiteral("Hacendo"));
    QApplication::setApplicationVersion(QStringLiteral(HACENDO_VERSION));
    EndWhenDrawn end(QStringLiteral("MDIForm1"));
    app.installEventFilter(&end);
    QApplication::setWindowIcon(hacendo::shell::ProgramIcon());
    stage("program icon");
    const std::unique_ptr<QTranslator> qtSpanish = hacendo::startup::InstallQtSpanish();
    stage("Qt's Spanish");
    hacendo::widgets::DialogMessageService messages;
    hacendo::AppState state;
    state.regional.set(hacendo::regional::Settings::FromEnvironment());
    if (!hacendo::startup::Main(state, messages, [] { QCoreApplication::exit(0); }))
        return 2;
    stage("start-up done, main window shown");
    QTimer::singleShot(30000, [] { _exit(3); });
    return QApplication::exec();
}

// The menu's pictograms and the program icon made in-process, drawn and read back from the
// cache folder, to see what the kept pictures save.
int timePictures(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hacendo"));
    QApplication::setApplicationVersion(QStringLiteral(HACENDO_VERSION));
    const auto all = [] {
        for (int i = 0; i <= static_cast<int>(hacendo::shell::Pictogram::Cancel); ++i)
            hacendo::shell::TileIcon(static_cast<hacendo::shell::Pictogram>(i),
                                     QColor::fromRgb(0x2f6db5));
        hacendo::shell::ProgramIcon();
    };
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.filePath(QStringLiteral("none")).toLocal8Bit());
    QFile blocker(cache.filePath(QStringLiteral("none")));
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    QElapsedTimer t;
    t.start();
    all();
    std::printf("drawn, first time   %6.1f ms\n", t.nsecsElapsed() / 1e6);
    std::printf("drawn, again        %6.1f ms\n", hacendo::bench::Best(5, all));
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    t.restart();
    all();
    std::printf("drawn and kept      %6.1f ms\n", t.nsecsElapsed() / 1e6);
    std::printf("read back           %6.1f ms\n", hacendo::bench::Best(5, all));
    return 0;
}

struct Run {
    double wall = 0; // ms from launch to end
    double cpu = 0;  // ms of processor, user and system, of the child
};

// Runs `program` with `mode` in `env`; a child that fails ends the benchmark.
Run launch(const QString& program, const QString& mode, const QProcessEnvironment& env) {
    const QByteArray path = QFile::encodeName(program);
    const QByteArray argument = mode.toLocal8Bit();
    std::vector<QByteArray> variables;
    for (const QString& v : env.toStringList())
        variables.push_back(v.toLocal8Bit());
    std::vector<char*> argv{const_cast<char*>(path.constData())};
    if (!mode.isEmpty())
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (QByteArray& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    const double start = nowMs();
    pid_t pid = 0;
    if (posix_spawn(&pid, path.constData(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
        std::fprintf(stderr, "cannot start %s\n", path.constData());
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s %s ended badly\n", path.constData(), argument.constData());
        std::exit(1);
    }
    Run run;
    run.wall = nowMs() - start;
    run.cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return run;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    g_launched = qEnvironmentVariableIsSet("BENCH_LAUNCHED")
                     ? qEnvironmentVariable("BENCH_LAUNCHED").toDouble()
                     : nowMs();
    g_stages = qEnvironmentVariableIsSet("BENCH_STAGES");
    if (mode == QLatin1String("--program"))
        return runProgram(argc, argv);
    if (mode == QLatin1String("--pictures"))
        return timePictures(argc, argv);

    QTemporaryDir home, cache;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HACENDO_HOME"), home.path());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
    const QString self = QString::fromLocal8Bit(argv[0]);
    const QString bareProgram =
        QDir(QFileInfo(self).absolutePath()).filePath(QStringLiteral("startup_bare"));

    if (mode == QLatin1String("--stages")) {
        env.insert(QStringLiteral("BENCH_STAGES"), QStringLiteral("1"));
        for (const char* which :
             {"first start (new data folder, no kept pictures)", "next start"}) {
            std::fprintf(stderr, "-- program, %s\n", which);
            env.insert(QStringLiteral("BENCH_LAUNCHED"), QString::number(nowMs(), 'f', 3));
            launch(self, QStringLiteral("--program"), env);
        }
        std::fprintf(stderr, "-- bare\n");
        env.insert(QStringLiteral("BENCH_LAUNCHED"), QString::number(nowMs(), 'f', 3));
        launch(bareProgram, QString(), env);
        return 0;
    }

    // The data folder is made by a first start; the timed starts find it ready.
    launch(self, QStringLiteral("--program"), env);
    const int rounds = 21;
    // Another build of this benchmark (`startup_bench` built from an earlier version of the
    // program, named in STARTUP_BENCH_OTHER) takes its turn in the same rounds.
    const QString other = qEnvironmentVariable("STARTUP_BENCH_OTHER");
    std::vector<Run> program, cold, bare, earlier;
    for (int i = 0; i < rounds; ++i) {
        if (!other.isEmpty())
            earlier.push_back(launch(other, QStringLiteral("--program"), env));
        program.push_back(launch(self, QStringLiteral("--program"), env));
        bare.push_back(launch(bareProgram, QString(), env));
        // A start with the user's cache folder emptied.
        QDir(cache.path()).removeRecursively();
        QDir().mkpath(cache.path());
        cold.push_back(launch(self, QStringLiteral("--program"), env));
    }
    const auto wall = [](const std::vector<Run>& runs) {
        std::vector<double> v;
        for (const Run& r : runs)
            v.push_back(r.wall);
        return v;
    };
    const auto cpu = [](const std::vector<Run>& runs) {
        std::vector<double> v;
        for (const Run& r : runs)
            v.push_back(r.cpu);
        return v;
    };
    const double bareWall = median(wall(bare)), bareCpu = median(cpu(bare));
    std::printf("start-up to the main window drawn, %d rounds; ms, median (fastest)\n", rounds);
    std::printf("                     wall                    processor\n");
    const auto line = [&](const char* who, const std::vector<Run>& runs) {
        const std::vector<double> w = wall(runs), c = cpu(runs);
        std::printf("  %-18s %7.1f (%6.1f) %5.2fx   %7.1f (%6.1f) %5.2fx\n", who, median(w),
                    *std::min_element(w.begin(), w.end()), median(w) / bareWall, median(c),
                    *std::min_element(c.begin(), c.end()), median(c) / bareCpu);
    };
    line("program", program);
    line("program, no cache", cold);
    if (!earlier.empty())
        line("other build", earlier);
    line("bare QMainWindow", bare);
    return 0;
}
