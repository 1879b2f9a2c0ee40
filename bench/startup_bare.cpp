// The baseline of startup_bench: a program linked with Qt Widgets only that shows an empty
// maximised main window and ends as soon as it has been drawn.

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

// Milliseconds on the steady clock, the same scale as the BENCH_LAUNCHED value that main reads, so
// stage() can subtract one from the other.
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

class EndWhenDrawn : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Reacts to the first paint of any widget; the exit is posted with a zero timer so it runs
        // only once control is back in the event loop, after the current paint round.
        if (event->type() == QEvent::Paint && !m_seen && watched->isWidgetType()) {
            m_seen = true;
            QTimer::singleShot(0, [] {
                stage("window drawn");
                std::fflush(stderr);
                // _exit ends with status 0 at once, skipping destructors and Qt's teardown.
                _exit(0);
            });
        }
        // Returning false lets every event reach its target.
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv) {
    g_launched = qEnvironmentVariableIsSet("BENCH_LAUNCHED")
                     ? qEnvironmentVariable("BENCH_LAUNCHED").toDouble()
                     : nowMs();
    g_stages = qEnvironmentVariableIsSet("BENCH_STAGES");
    stage("main");
    QApplication app(argc, argv);
    stage("QApplication made");
    EndWhenDrawn end;
    app.installEventFilter(&end);
    QMainWindow window;
    window.showMaximized();
    stage("window shown");
    // If no paint ever arrives, the process ends with status 3 after thirty seconds.
    QTimer::singleShot(30000, [] { _exit(3); });
    return QApplication::exec();
}
