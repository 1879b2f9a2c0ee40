#include "ReportFixture.h"

#include "data/EngineError.h"
#include "report/ReportContext.h"
#include "report/ReportProgress.h"
#include "widgets/Guard.h"

#include <QFileInfo>
#include <QStatusBar>
#include <csignal>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/resource.h>

using namespace hacendo;
using report::ReportProgress;

namespace {

// While it lives, no file of this process grows past `bytes`: a write beyond fails as on a
// full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }

private:
    rlimit m_old{};
    void (*m_oldSignal)(int) = nullptr;
};

// A report whose progress shows from its first page on, written without the event loop
// turning, as a report's handler writes it.
class Progress : public test::ReportFixture {
protected:
    Progress() {
        report::ReportContext::of(env).progress().setDelay(0);
        report::ReportContext::of(env).progress().setInterval(0);
    }

    void writePage(int page) {
        writer().PrvStartPage(QStringLiteral("Listado"),
                              report::PageHeader(QStringLiteral("Casa"), page));
        writer().PrvTextLeft(2, 2, QStringLiteral("Fila de la página %1").arg(page),
                             QStringLiteral("Arial"), 8, 0);
        writer().PrvEndPage(report::FooterProgram(), report::FooterDate());
    }
    void writeReport(int pages) {
        writer().PrvReset();
        for (int page = 1; page <= pages; ++page)
            writePage(page);
    }

    // The main window's status line; this main window has none until a report needs it.
    QStatusBar* bar() const { return main->findChild<QStatusBar*>(); }
    QString shown() const { return bar() ? bar()->currentMessage() : QStringLiteral("<none>"); }
};

// A way for a report to end, and whether the status line clears at once or only once the
// event loop turns.
enum class Way { LastPage, EngineError, StartOver };
struct Ending {
    const char* name;
    Way way;
    bool clearsAtOnce;
};

void PrintTo(const Ending& c, std::ostream* os) {
    *os << c.name;
}

const Ending Endings[] = {
    {"TheLastPageIsWritten", Way::LastPage, false},
    {"AnEngineErrorCutsItShort", Way::EngineError, false},
    // a new report begins, or the report's window closes and clears the spool
    {"TheSpoolStartsOver", Way::StartOver, true},
};

class ReportEnding : public Progress, public ::testing::WithParamInterface<Ending> {};

std::string EndingName(const ::testing::TestParamInfo<Ending>& info) {
    return info.param.name;
}

} // namespace

TEST_P(ReportEnding, ClearsTheStatusLine) {
    writeReport(3);
    ASSERT_NE(bar(), nullptr);
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_EQ(shown(), ReportProgress::text(3));

    switch (GetParam().way) {
    case Way::LastPage:
        break;
    case Way::EngineError:
        // As a report's window writes: an engine error is told, the rest is not written.
        widgets::Guarded(messages, main, [&] {
            writePage(4);
            throw data::EngineError(3021, QStringLiteral("No hay registro activo."));
        });
        break;
    case Way::StartOver:
        writer().PrvReset();
        break;
    }
    if (GetParam().clearsAtOnce) {
        EXPECT_EQ(shown(), "");
    }
    test::settle();

    EXPECT_EQ(shown(), "");
    // The status line was hidden before the report: so it is again.
    EXPECT_TRUE(bar()->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Ways, ReportEnding, ::testing::ValuesIn(Endings), EndingName);

TEST_F(Progress, AFailedWriteClearsTheLineForTheRestOfTheReport) {
    writeReport(2);
    EXPECT_EQ(shown(), ReportProgress::text(2));
    {
        // The disk is full from here on: page 3 cannot be written.
        const FileSizeLimit full(QFileInfo(folder.file(report::SpoolFileName)).size());
        writePage(3);
        EXPECT_EQ(shown(), "");
        writePage(4);
        EXPECT_EQ(shown(), "");
    }
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.last().startsWith("No se puede escribir el informe en"));
    test::settle();
    EXPECT_EQ(shown(), "");
    EXPECT_TRUE(bar()->isHidden());
}

TEST_F(Progress, AReportOfNoPagesShowsNothing) {
    writer().PrvReset();
    writer().PrvLoadPages();
    test::settle();
    EXPECT_EQ(bar(), nullptr);
    EXPECT_EQ(messages.last(), "No pages to print!");
}
