/*
 * Drives the concepts chart window through its date boxes, its Ingresos/Gastos options and its
 * draw and print buttons. It checks the shares the Graph ends up holding, the messages of a
 * refused draw, how a drawn chart follows a reopened company file, and the printed page. The
 * fixture opens the window and finds its children by object name. Helpers add concepts, type a
 * range and click, and read back every point of the graph's first set. Entries come from the
 * fixture's addEntry into apuntes or hisapun, and shares are taken over both tables together.
 */
#include "PdfPages.h"
#include "PinnedSettings.h"
#include "WindowFixture.h"

#include "charts/ConceptChartWindow.h"
#include "charts/Graph.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "report/Printer.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <ostream>

using namespace hacendo;
using namespace hacendo::charts;
using test::typeInto;

namespace {

// Texts of the three refusals, compared word for word with what the message box showed.
const QString NoTotal = QStringLiteral("El total de ingresos o gastos = 0");
const QString NoConcepts = QStringLiteral("No hay conceptos definidos");
const QString OneConcept =
    QStringLiteral("No se puede dibujar, se necesitan dos conceptos, mínimo");

class ConceptChartTest : public test::WindowFixture {
protected:
    // The widgets are found by their object names, and settle runs before any test looks at the
    // window.
    ConceptChartTest() {
        window = workspace->open<ConceptChartWindow>(env);
        from = window->findChild<QLineEdit*>("fechaini");
        to = window->findChild<QLineEdit*>("fechafin");
        graph = window->findChild<Graph*>("Graph1");
        test::settle();
    }

    // Inserts straight into the open company's Conceptos table, so a test needs no concept window
    // to have concepts.
    void addConcept(const QString& code, const QString& description) {
        state.company->db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES (?, ?)"),
                                    {code, description});
    }

    // Draws the range with "Ingresos" or "Gastos" chosen.
    void draw(const QString& start, const QString& end, bool income = true) {
        // The option is clicked before the draw button, so the draw reads the kind chosen here.
        typeInto(from, start);
        typeInto(to, end);
        test::click(option(income ? "SSOption1" : "SSOption2"));
        test::click(button("SSCommand1"));
    }

    // Points compare member by member through the defaulted ==, and PrintTo shows value, quoted
    // label and legend when a comparison fails.
    struct Point {
        float value;
        QString label;
        QString legend;
        bool operator==(const Point&) const = default;
    };
    friend void PrintTo(const Point& p, std::ostream* out) {
        *out << p.value << " '" << p.label.toStdString() << "' " << p.legend.toStdString();
    }
    // Every point as the graph gives it back.
    std::vector<Point> points() {
        std::vector<Point> out;
        // Only set 1 is read, since the concept chart holds one set. Points are numbered from 1 up
        // to pointCount.
        graph->setCurrentSet(1);
        for (int k = 1; k <= graph->pointCount(); ++k) {
            graph->setCurrentPoint(k);
            out.push_back({graph->pointValue(), graph->labelText(), graph->legendText()});
        }
        return out;
    }

    QPushButton* button(const char* name) const { return window->findChild<QPushButton*>(name); }
    QRadioButton* option(const char* name) const { return window->findChild<QRadioButton*>(name); }

    ConceptChartWindow* window = nullptr;
    QLineEdit* from = nullptr;
    QLineEdit* to = nullptr;
    Graph* graph = nullptr;
};

// The range starts on 1 January of the current year and ends today, in dd/MM/yyyy within ten
// characters.
TEST_F(ConceptChartTest, OpensOnThisYearWithThePreparedChart) {
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "grapconcep");
    EXPECT_EQ(window->windowTitle(), "Gráfico de Conceptos");
    EXPECT_EQ(from->text(), QStringLiteral("01/01/%1").arg(QDate::currentDate().year()));
    EXPECT_EQ(to->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(from->maxLength(), 10);
    EXPECT_EQ(to->maxLength(), 10);
    EXPECT_TRUE(option("SSOption1")->isChecked());
    EXPECT_EQ(option("SSOption1")->text(), "Ingresos");
    EXPECT_EQ(option("SSOption2")->text(), "Gastos");
    EXPECT_EQ(button("SSCommand1")->text(), "Dibujar");
    EXPECT_EQ(button("SSCommand3")->text(), "&Imprimir");
    // Two points, the first whole, shown before any draw.
    EXPECT_EQ(graph->setCount(), 1);
    EXPECT_EQ(graph->pointCount(), 2);
    EXPECT_EQ(graph->currentPoint(), 1);
    EXPECT_EQ(graph->pointValue(), 100.0f);
    // Before any draw, the drawn snapshot is the single set {100, 0}.
    EXPECT_EQ(graph->drawn().values, std::vector<std::vector<float>>({{100.0f, 0.0f}}));
}

// Income in 2004 is NOM 300 in apuntes plus EXT 100 in hisapun, 400 in all, so NOM has 75 and EXT
// 25. LUZ has only an expense of 30 in 2004, and its 900 of income falls in 2005, so its income
// share is 0.
TEST_F(ConceptChartTest, EachConceptsShareOfTheIncomeJournalAndHistoryTogether) {
    addConcept("NOM", "Nomina");
    addConcept("EXT", "Extras");
    addConcept("LUZ", "Luz");
    addEntry("apuntes", 1, QDate(2004, 3, 1), "NOM", "Nomina", 49916, 300, "I");
    addEntry("hisapun", 2, QDate(2004, 3, 2), "EXT", "Extra", 16639, 100, "I");
    addEntry("apuntes", 3, QDate(2004, 3, 3), "LUZ", "Luz", 4992, 30, "G");
    addEntry("apuntes", 4, QDate(2005, 1, 1), "LUZ", "Fuera", 4992, 900, "I");
    draw("01/01/2004", "31/12/2004");
    // Concepts come in the table's order, by code.
    EXPECT_EQ(points(),
              (std::vector<Point>{{25, "25", "EXT"}, {0, "0", "LUZ"}, {75, "75", "NOM"}}));
    // The title keeps its leading space.
    EXPECT_EQ(graph->title(), " % de INGRESOS");
    EXPECT_EQ(graph->drawn().title, " % de INGRESOS");
    EXPECT_EQ(graph->fontSize(), 100);
    EXPECT_TRUE(messages.shown.isEmpty());

    // Expenses in 2004 are LUZ's 30 alone, so LUZ takes 100 and the others 0.
    draw("01/01/2004", "31/12/2004", false);
    EXPECT_EQ(points(),
              (std::vector<Point>{{0, "0", "EXT"}, {100, "100", "LUZ"}, {0, "0", "NOM"}}));
    EXPECT_EQ(graph->drawn().title, " % de GASTOS");
}

// Three expenses of 100 each give 100/3 apiece. The label is rounded to "33,33" with a comma,
// while the point keeps the unrounded share as a float.
TEST_F(ConceptChartTest, SharesAreLabelledRoundedToTwoDecimals) {
    for (const char* code : {"A", "B", "C"})
        addConcept(code, code);
    addEntry("apuntes", 1, QDate(2004, 3, 1), "A", "a", 0, 100, "G");
    addEntry("apuntes", 2, QDate(2004, 3, 1), "B", "b", 0, 100, "G");
    addEntry("apuntes", 3, QDate(2004, 3, 1), "C", "c", 0, 100, "G");
    draw("01/03/2004", "01/03/2004", false);
    const std::vector<Point> shares = points();
    ASSERT_EQ(shares.size(), 3u);
    EXPECT_EQ(shares[0].label, "33,33");
    EXPECT_EQ(shares[0].value, float(100.0 / 3));
}

// Each refusal leaves the chart drawn before on screen.
TEST_F(ConceptChartTest, TheThreeMessagesAndTheChartDrawnBeforeStays) {
    addConcept("NOM", "Nomina");
    addConcept("EXT", "Extras");
    addEntry("apuntes", 1, QDate(2004, 3, 1), "NOM", "Nomina", 0, 300, "I");
    addEntry("apuntes", 2, QDate(2004, 3, 1), "EXT", "Extra", 0, 100, "I");
    draw("01/01/2004", "31/12/2004");
    // The drawing and draw count are kept here, so the end of the test can show that none of the
    // refusals below drew.
    const Graph::Drawing before = graph->drawn();
    const int draws = graph->drawCount();

    // No expense at all, though there is income.
    draw("01/01/2004", "31/12/2004", false);
    EXPECT_EQ(messages.texts(), QStringList{NoTotal});
    // Nothing in the range.
    messages.clear();
    // 2003 has no entries at all, which gives the same refusal.
    draw("01/01/2003", "31/12/2003");
    EXPECT_EQ(messages.texts(), QStringList{NoTotal});

    messages.clear();
    // With EXT gone only NOM is left. One concept with income is refused with OneConcept, not
    // NoTotal.
    state.company->db().Execute(QStringLiteral("DELETE FROM Conceptos WHERE Codigo = 'EXT'"));
    draw("01/01/2004", "31/12/2004");
    EXPECT_EQ(messages.texts(), QStringList{OneConcept});

    messages.clear();
    // With no concepts left, NoConcepts is shown even though entries remain.
    state.company->db().Execute(QStringLiteral("DELETE FROM Conceptos"));
    draw("01/01/2004", "31/12/2004");
    EXPECT_EQ(messages.texts(), QStringList{NoConcepts});
    EXPECT_EQ(messages.shown.last().title, "Hacendo");

    // After all four refusals the graph still shows the income chart from the first draw.
    EXPECT_EQ(graph->drawCount(), draws);
    EXPECT_EQ(graph->drawn().values, before.values);
    EXPECT_EQ(graph->drawn().title, " % de INGRESOS");
    EXPECT_EQ(graph->drawn().labels, before.labels);
}

// A chart on screen follows the books in the file: drawn again for the same range from another
// company's, and back to how it stood before any draw, without a word, when those give none.
TEST_F(ConceptChartTest, ADrawnChartFollowsAnotherCompanysBooks) {
    addConcept("NOM", "Nomina");
    addConcept("EXT", "Extras");
    addEntry("apuntes", 1, QDate(2004, 3, 1), "NOM", "Nomina", 0, 300, "I");
    addEntry("apuntes", 2, QDate(2004, 3, 1), "EXT", "Extra", 0, 100, "I");
    draw("01/01/2004", "31/12/2004");
    const QString first = state.company->path();
    // Two more company files are made as copies of the template. Only "other" gets concepts and an
    // entry.
    const QString other = folder.file(data::CompanyFileName(3));
    const QString empty = folder.file(data::CompanyFileName(4));
    ASSERT_TRUE(QFile::copy(folder.file(data::TemplateFile), other));
    ASSERT_TRUE(QFile::copy(folder.file(data::TemplateFile), empty));
    {
        // The database is opened in its own scope, so it is closed before the company reopens that
        // file.
        const auto db = data::Database::OpenDatabase(other);
        db->Execute(QStringLiteral("INSERT INTO Conceptos VALUES ('A', 'a'), ('B', 'b')"));
        // B's single income of 10 in May 2004 is all the income in the range, so B takes 100 and A
        // 0.
        db->Execute(QStringLiteral("INSERT INTO apuntes VALUES (1, ?, 'B', 'b', 0, 10, 'I', '')"),
                    {QDate(2004, 5, 1)});
    }

    state.company->reopen(other, 3, QStringLiteral("Tienda"));
    test::settle();
    EXPECT_EQ(points(), (std::vector<Point>{{0, "0", "A"}, {100, "100", "B"}}));
    EXPECT_EQ(graph->drawn().values, std::vector<std::vector<float>>({{0.0f, 100.0f}}));

    // The empty company has no concepts. The chart goes back to its first state: values {100, 0},
    // no title and two empty legends. The message check at the end shows this happens without a
    // word.
    state.company->reopen(empty, 4, QStringLiteral("Vacia"));
    test::settle();
    EXPECT_EQ(graph->drawn().values, std::vector<std::vector<float>>({{100.0f, 0.0f}}));
    EXPECT_EQ(graph->drawn().title, QString());
    EXPECT_EQ(graph->drawn().legends, QStringList({QString(), QString()}));

    // Nothing is drawn again once it has gone back; a draw asked for draws the open books.
    state.company->reopen(first, 1, QStringLiteral("Casa"));
    test::settle();
    EXPECT_EQ(graph->drawn().values, std::vector<std::vector<float>>({{100.0f, 0.0f}}));
    // The draw uses the range still in the boxes, so the first company's books give EXT 25 and NOM
    // 75.
    test::click(button("SSCommand1"));
    EXPECT_EQ(points(), (std::vector<Point>{{25, "25", "EXT"}, {75, "75", "NOM"}}));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
}

// One refused range: the two texts typed and the object name of the box expected to hold the
// focus.
struct DateCase {
    const char* name;
    const char* from;
    const char* to;
    const char* focus; // the box that gets the focus back
};

void PrintTo(const DateCase& c, std::ostream* os) {
    *os << c.name;
}

class ConceptChartDates : public ConceptChartTest,
                          public ::testing::WithParamInterface<DateCase> {};

// A date that is no date, or a range backwards, puts the focus back and draws nothing.
TEST_P(ConceptChartDates, ARefusedDateKeepsTheFocusAndDrawsNothing) {
    addConcept("NOM", "Nomina");
    addConcept("EXT", "Extras");
    addEntry("apuntes", 1, QDate(2004, 3, 1), "NOM", "Nomina", 0, 300, "I");
    const int draws = graph->drawCount();
    // No option is clicked, so the draw asks for income as the window opened with.
    typeInto(from, QString::fromUtf8(GetParam().from));
    typeInto(to, QString::fromUtf8(GetParam().to));
    test::click(button("SSCommand1"));
    EXPECT_EQ(graph->drawCount(), draws);
    // The refused box is found by its object name through the application's focus widget.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromUtf8(GetParam().focus));
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Cases: month 13; 31 February; 30 February with a two-digit year at the end; an empty end; and an
// end before the start, which sends the focus back to the start box.
INSTANTIATE_TEST_SUITE_P(
    Dates, ConceptChartDates,
    ::testing::Values(DateCase{"NoSuchMonth", "1/13/2004", "31/12/2004", "fechaini"},
                      DateCase{"NotADate", "31/02/2004", "31/12/2004", "fechaini"},
                      DateCase{"NoSuchDayAtTheEnd", "01/01/2004", "30/02/04", "fechafin"},
                      DateCase{"EmptyEnd", "01/01/2004", "", "fechafin"},
                      DateCase{"Backwards", "31/12/2004", "01/01/2004", "fechaini"}),
    test::NameOfCase());

// Short dates are read as the dates they name.
TEST_F(ConceptChartTest, ShortDatesDrawTheRangeTheyName) {
    addConcept("NOM", "Nomina");
    addConcept("EXT", "Extras");
    addEntry("apuntes", 1, QDate(2004, 3, 1), "NOM", "Nomina", 0, 300, "I");
    addEntry("apuntes", 2, QDate(2004, 3, 2), "EXT", "Extras", 0, 100, "I");
    const int draws = graph->drawCount();
    draw("1/1/04", "31122004");
    EXPECT_EQ(graph->drawCount(), draws + 1);
    EXPECT_EQ(from->text(), u"01/01/2004");
    EXPECT_EQ(to->text(), u"31/12/2004");
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ConceptChartTest, PrintsTheChartOnOnePage) {
    addConcept("NOM", "Nomina");
    addConcept("EXT", "Extras");
    addEntry("apuntes", 1, QDate(2004, 3, 1), "NOM", "Nomina", 0, 300, "I");
    draw("01/01/2004", "31/12/2004");
    const QString pdf = folder.file(QStringLiteral("conceptos.pdf"));
    messages.fileNames.enqueue(pdf); // printing to a file asks its name
    // The shared printer's file name is cleared, so the name queued in messages is the one the
    // file gets.
    report::PrinterOf(env).setOutputFileName(QString());
    // The dates typed after the draw are not the chart's: the paper tells the range drawn.
    typeInto(from, "01/02/2004");
    test::click(button("SSCommand3"));
    const test::PdfPages printed = test::ReadPdf(pdf);
    // The chart fits on one landscape page.
    EXPECT_EQ(printed.pages, 1);
    EXPECT_TRUE(printed.landscape);
    const QString text = test::PdfText(pdf);
    // The company name is followed, across any white space, by the range that was drawn.
    EXPECT_TRUE(text.contains(
        QRegularExpression(state.company->name() + R"(\s+Del 01/01/2004 al 31/12/2004)")))
        << text.toStdString();

    // Cancelling print setup prints nothing.
    QFile::remove(pdf);
    report::PrinterOf(env).setOutputFileName(QString());
    // False answers the next print setup as cancelled.
    messages.printSetups.enqueue(false);
    test::click(button("SSCommand3"));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(messages.shown.isEmpty());
}

} // namespace
