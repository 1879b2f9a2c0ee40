#include "WindowFixture.h"

#include "listings/EntryListingWindow.h"
#include "report/PreviewWindow.h"
#include "report/ReportContext.h"
#include "report/ReportProgress.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

using namespace hacendo;
using report::ReportProgress;

namespace {

// What the status line went through: its messages and its paints, each with the message it
// showed, repeats left out.
class StatusLog final : public QObject {
public:
    explicit StatusLog(QStatusBar* bar) : m_bar(bar) {
        connect(bar, &QStatusBar::messageChanged, this,
                [this](const QString& text) { add(QStringLiteral("message ") + text); });
        bar->installEventFilter(this);
    }

    QStringList entries;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_bar && event->type() == QEvent::Paint)
            add(QStringLiteral("paint ") + m_bar->currentMessage());
        return false;
    }

private:
    void add(const QString& entry) {
        if (entries.isEmpty() || entries.last() != entry)
            entries.append(entry);
    }

    QStatusBar* m_bar;
};

// How soon a listing's progress shows and how often it is refreshed, and what it shows.
struct Pace {
    const char* name;
    int delay;
    int interval;
    int pagesShown; // pages 1 to this are named; 0 when nothing shows
};

void PrintTo(const Pace& c, std::ostream* os) {
    *os << c.name;
}

// A listing of five pages: 177 entries of one day, 44 a page, the day's total on page 5.
constexpr int Pages = 5;
const Pace Paces[] = {
    {"EveryPageWhenShownAtOnce", 0, 0, Pages},
    {"FirstPageOnlyWhenRefreshedOnceAMinute", 0, 60000, 1},
    {"NothingForAListingShorterThanTheDelay", 60000, 0, 0},
};

std::string PaceName(const ::testing::TestParamInfo<Pace>& info) {
    return info.param.name;
}

class ListingProgress : public test::WindowFixture, public ::testing::WithParamInterface<Pace> {
protected:
    ListingProgress() {
        state.company->db().BeginTrans();
        for (int i = 1; i <= 4 * 44 + 1; ++i)
            addEntry("apuntes", i, QDate(2004, 3, 5), "VAR", QStringLiteral("apunte %1").arg(i), 10,
                     0.06, "I");
        state.company->db().CommitTrans();
        workspace->open(listings::JournalListing.name, [this] {
            return new listings::EntryListingWindow(env, listings::JournalListing);
        });
        // A main window whose status line is hidden: it shows only while a report is written.
        bar = main->statusBar();
        bar->hide();
        log = std::make_unique<StatusLog>(bar);
    }

    // Types the day and clicks "Listar"; the listing's handler has returned, but the event
    // loop has not turned since.
    void listTheDay() {
        test::typeInto(child<QLineEdit>("fechaini"), "05/03/2004");
        test::typeInto(child<QLineEdit>("fechafin"), "05/03/2004");
        QTest::mouseClick(child<QPushButton>("SSCommand1"), Qt::LeftButton);
    }

    report::PreviewWindow* preview() const { return workspace->find<report::PreviewWindow>(); }

    QStatusBar* bar = nullptr;
    std::unique_ptr<StatusLog> log;
};

} // namespace

TEST_P(ListingProgress, NamesPagesAsWrittenThenEmpty) {
    const Pace& pace = GetParam();
    report::ReportContext::of(env).progress().setDelay(pace.delay);
    report::ReportContext::of(env).progress().setInterval(pace.interval);
    bool visibleWhileShown = true;
    int previewPageAtFirst = -1;
    QObject::connect(bar, &QStatusBar::messageChanged, [&](const QString& text) {
        if (!text.isEmpty()) {
            visibleWhileShown = visibleWhileShown && bar->isVisible();
            if (previewPageAtFirst < 0 && preview())
                previewPageAtFirst = preview()->lastDrawn().page;
        }
    });

    listTheDay();

    // Each page named was painted while the listing was still being written.
    QStringList expected;
    for (int page = 1; page <= pace.pagesShown; ++page) {
        expected.append(QStringLiteral("message ") + ReportProgress::text(page));
        expected.append(QStringLiteral("paint ") + ReportProgress::text(page));
    }
    EXPECT_EQ(log->entries, expected);
    ASSERT_NE(preview(), nullptr);
    if (pace.pagesShown > 0) {
        EXPECT_TRUE(visibleWhileShown);
        // The preview opened on page 1 and drew it before the status line first showed.
        EXPECT_EQ(previewPageAtFirst, 1);
        EXPECT_EQ(preview()->lastDrawn().page, 1);
        // The listing is over, but until the event loop turns nothing tells so.
        EXPECT_EQ(bar->currentMessage(), ReportProgress::text(pace.pagesShown));
    } else {
        // Nothing ran while the listing was written: page 1 waits for the event loop.
        EXPECT_EQ(preview()->lastDrawn().page, 0);
        EXPECT_TRUE(bar->isHidden());
    }

    test::settle();

    if (pace.pagesShown > 0)
        expected.append(QStringLiteral("message "));
    EXPECT_EQ(log->entries, expected);
    EXPECT_TRUE(bar->currentMessage().isEmpty());
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(preview()->pageCount(), Pages);
    EXPECT_EQ(preview()->shownPage(), 1);
    EXPECT_EQ(preview()->lastDrawn().page, 1);
    EXPECT_TRUE(messages.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Paces, ListingProgress, ::testing::ValuesIn(Paces), PaceName);
