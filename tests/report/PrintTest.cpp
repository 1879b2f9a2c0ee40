/*
 * Checks printing from the report preview through its print dialog onto PDF files. The fixture
 * opens the dialog with the preview's print button and points the printer at a PDF through the
 * dialog's setup button; a messages stub records each question and file dialog and answers them
 * from queues of answers and file names. The tests choose a page range, answer the confirmation,
 * and read the PDF back for its page count and text, using pdftotext for text boxes. They also
 * cover cancelling, closing with Esc, a printer that cannot start, file name questions and export
 * from the preview.
 */
#include "ReportFixture.h"

#include "report/Printer.h"
#include "report/ReportContext.h"
#include "report/ReportWriter.h"

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::report;
using hacendo::test::settle;

namespace {

class Printing : public test::ReportFixture {
protected:
    // A report of `pages` pages in the preview, its print dialog open and printing to a PDF.
    PrintDialog* openDialog(int pages) {
        writeReport(pages);
        settle();
        test::click(preview()->findChild<QToolButton*>("Cmd3"));
        PrintDialog* dialog = printDialog();
        if (dialog) {
            messages.printerFile = pdf;
            test::click(printDialog()->findChild<QPushButton*>("Command3"));
        }
        return dialog;
    }
    QComboBox* sPag() const { return printDialog()->findChild<QComboBox*>("sPag"); }
    QComboBox* ePag() const { return printDialog()->findChild<QComboBox*>("ePag"); }
    void print() {
        // The range question is answered from the queue; with no Yes queued it is answered no and
        // nothing prints, as the "AnsweringNoPrintsNothing" test shows.
        messages.answers.enqueue(widgets::Answer::Yes);
        test::click(printDialog()->findChild<QPushButton*>("Command1"));
    }

    QString pdf = folder.file(QStringLiteral("listado.pdf"));
};

} // namespace

TEST_F(Printing, TheDialogOffersTheWholeSpool) {
    PrintDialog* dialog = openDialog(5);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Print");
    // tPag holds the report's total page count, and the range starts as the whole spool, from 1 to
    // 5.
    EXPECT_EQ(dialog->findChild<QLineEdit*>("tPag")->text(), "5");
    ASSERT_EQ(sPag()->count(), 5);
    EXPECT_EQ(sPag()->currentText(), "1");
    EXPECT_EQ(ePag()->currentText(), "5");
    EXPECT_EQ(printDialog()->findChild<QPushButton*>("Command4")->text(),
              "Selecionar solo pagina activa");
    EXPECT_EQ(printDialog()->findChild<QPushButton*>("Command1")->toolTip(), "Imprimit");

    // The page on show in the preview becomes the range.
    test::click(preview()->findChild<QToolButton*>("Cmd7"));
    test::click(preview()->findChild<QToolButton*>("Cmd7"));
    test::click(printDialog()->findChild<QPushButton*>("Command4"));
    EXPECT_EQ(sPag()->currentText(), "3");
    EXPECT_EQ(ePag()->currentText(), "3");
}

TEST_F(Printing, ARangePrintsItsPagesEachOnASheet) {
    ASSERT_NE(openDialog(5), nullptr);
    // The combos are indexed from 0, so indices 1 and 2 pick pages 2 to 3.
    sPag()->setCurrentIndex(1);
    ePag()->setCurrentIndex(2);
    QList<int> progress;
    QObject::connect(printDialog(), &PrintDialog::pageStarting, printDialog(), [&](int page) {
        const QWidget* track = printDialog()->findChild<QWidget*>("tBar");
        const QWidget* bar = printDialog()->findChild<QWidget*>("pBar");
        progress.append(page);
        // The bar's width as a percent of its track when each page starts; the page starting
        // already counts, so page 2 of a two-page range gives 1 / 2 = 50 and page 3 gives 100.
        progress.append(100 * bar->width() / track->width());
    });
    print();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Desde Página \t2\nHasta Página \t3?"));
    EXPECT_EQ(messages.shown[0].title, "Print");
    EXPECT_EQ(messages.shown[0].icon, widgets::Icon::Question);
    EXPECT_EQ(messages.shown[0].buttons, widgets::Buttons::YesNo);
    EXPECT_EQ(progress, QList<int>({2, 50, 3, 100}));

    // Two pages in the range give two PDF sheets, each holding its own page only.
    ASSERT_EQ(test::PdfPages(pdf), 2);
    const QString second = test::PdfText(pdf, 1);
    const QString third = test::PdfText(pdf, 2);
    EXPECT_TRUE(second.contains(QStringLiteral("Fila 3 de la página 2"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("Casa Página - 2")));
    EXPECT_TRUE(second.contains(report::FooterProgram()));
    EXPECT_FALSE(second.contains(QStringLiteral("página 3")));
    EXPECT_TRUE(third.contains(QStringLiteral("Fila 1 de la página 3")));
    EXPECT_TRUE(third.contains(report::FooterDate()));
    EXPECT_FALSE(third.contains(QStringLiteral("página 4")));
    // The dialog stays open after printing.
    EXPECT_NE(printDialog(), nullptr);
}

TEST_F(Printing, AReversedRangePrintsItsFirstPageOnly) {
    ASSERT_NE(openDialog(5), nullptr);
    // The printer chosen from the preview's own button is the one the dialog prints on.
    pdf = folder.file(QStringLiteral("otro.pdf"));
    messages.printerFile = pdf;
    // Cmd4 is the preview's printer choice; it takes messages.printerFile, so the print goes to
    // otro.pdf and not to the file from openDialog.
    test::click(preview()->findChild<QToolButton*>("Cmd4"));
    // A start of 4 and an end of 2 print page 4 alone, and the question names that one page.
    sPag()->setCurrentIndex(3);
    ePag()->setCurrentIndex(1);
    print();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Página 4?"));
    ASSERT_EQ(test::PdfPages(pdf), 1);
    EXPECT_TRUE(test::PdfText(pdf, 1).contains(QStringLiteral("Fila 2 de la página 4")));
}

TEST_F(Printing, AnsweringNoPrintsNothing) {
    ASSERT_NE(openDialog(2), nullptr);
    test::click(printDialog()->findChild<QPushButton*>("Command1"));
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(Printing, CancelStopsAfterThePageBeingPrinted) {
    ASSERT_NE(openDialog(5), nullptr);
    QObject::connect(printDialog(), &PrintDialog::pageStarting, printDialog(), [&](int page) {
        auto* cancel = printDialog()->findChild<QPushButton*>("Command2");
        EXPECT_TRUE(cancel->font().bold());
        // The cancel button is bold while the run lasts; a click at the start of page 3 lets that
        // page finish, so the PDF holds 3 of the 5 pages and the dialog closes.
        if (page == 3)
            cancel->click();
    });
    print();
    settle();
    EXPECT_EQ(printDialog(), nullptr);
    ASSERT_EQ(test::PdfPages(pdf), 3);
    EXPECT_TRUE(test::PdfText(pdf, 3).contains(QStringLiteral("Fila 1 de la página 3")));
}

TEST_F(Printing, EscClosesTheDialogWithoutStoppingTheRun) {
    ASSERT_NE(openDialog(4), nullptr);
    QObject::connect(printDialog(), &PrintDialog::pageStarting, printDialog(), [&](int page) {
        // Esc at page 2 closes the dialog, yet all 4 pages still reach the PDF.
        if (page == 2)
            test::pressKey(printDialog(), Qt::Key_Escape);
    });
    print();
    settle();
    EXPECT_EQ(printDialog(), nullptr);
    EXPECT_EQ(test::PdfPages(pdf), 4);
}

TEST_F(Printing, FontSizesReachThePaperUnscaled) {
    ASSERT_NE(openDialog(1), nullptr);
    // The preview shows the page at a quarter of its size.
    auto* zoomOut = preview()->findChild<QToolButton*>("Cmd2");
    // Three zoom-out clicks from 100 step down to 25.
    for (int i = 0; i < 3; ++i)
        test::click(zoomOut);
    ASSERT_FLOAT_EQ(preview()->fontScale(), 0.25f);
    print();
    // "Fecha" is set in 14 points: its box on the page is about that high.
    QProcess bbox;
    bbox.start("pdftotext", {"-bbox", pdf, "-"});
    ASSERT_TRUE(bbox.waitForFinished(30000));
    const QString html = QString::fromUtf8(bbox.readAllStandardOutput());
    const QRegularExpressionMatch m =
        QRegularExpression(
            QStringLiteral(R"re(yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">Fecha<)re"))
            .match(html);
    ASSERT_TRUE(m.hasMatch()) << html.toStdString();
    // pdftotext gives boxes in points; the expected height is taken as 1.15 times the point size,
    // within 2.5. At the preview's scale of 0.25 it would be about 14 × 0.25 × 1.15 ≈ 4, far
    // outside.
    const double height = m.captured(2).toDouble() - m.captured(1).toDouble();
    EXPECT_NEAR(height, 14 * 1.15, 2.5);
}

TEST_F(Printing, APrinterThatCannotStartIsToldAndAnewReportClosesTheDialog) {
    ASSERT_NE(openDialog(2), nullptr);
    // A folder that does not exist makes the printer unable to start; the second message shown
    // tells so, after the range question.
    messages.printerFile = folder.file(QStringLiteral("no/existe/listado.pdf"));
    test::click(printDialog()->findChild<QPushButton*>("Command3"));
    print();
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_TRUE(messages.shown[1].text.startsWith(QStringLiteral("No se puede imprimir en")));
    EXPECT_FALSE(printDialog()->printing());

    // Its page lists belonged to the report that was.
    writer().PrvReset();
    EXPECT_EQ(printDialog(), nullptr);
}

TEST_F(Printing, APdfChosenInPrintSetupIsTheOneTheNextPrintGoesTo) {
    ASSERT_NE(openDialog(2), nullptr);
    print();
    EXPECT_EQ(test::PdfPages(pdf), 2);
    // The file picked in print setup is used as it is, with no name asked or proposed.
    EXPECT_TRUE(messages.proposedNames.isEmpty());
}

TEST_F(Printing, EachPrintToAFileAsksItsNameAndNeverReplacesOneUnasked) {
    ASSERT_NE(openDialog(1), nullptr);
    print();
    ASSERT_TRUE(QFile::exists(pdf));
    const qint64 printedSize = QFileInfo(pdf).size();

    // The next print asks again, proposing the report's name and the day in the folder of the
    // last file; the name of an existing file is answered with a question.
    messages.clear();
    // Answers are taken in order: this name, Yes to the range, No to replacing the existing file,
    // then an empty name, so nothing prints and the file keeps its size.
    messages.fileNames.enqueue(pdf);
    messages.answers.enqueue(widgets::Answer::Yes); // print the range
    messages.answers.enqueue(widgets::Answer::No);  // do not replace it
    messages.fileNames.enqueue(QString());          // and no other name: nothing printed
    test::click(printDialog()->findChild<QPushButton*>("Command1"));
    // Two names were proposed, one for each file question.
    ASSERT_EQ(messages.proposedNames.size(), 2);
    EXPECT_EQ(QFileInfo(messages.proposedNames[0]).absolutePath(), folder.path());
    EXPECT_TRUE(
        QFileInfo(messages.proposedNames[0]).fileName().startsWith(QStringLiteral("Listado")))
        << messages.proposedNames[0].toStdString();
    // The proposed name starts with the report's title and ends with today's ISO date and ".pdf".
    EXPECT_TRUE(messages.proposedNames[0].endsWith(QDate::currentDate().toString(Qt::ISODate) +
                                                   QStringLiteral(".pdf")));
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[1].text,
              QStringLiteral("El archivo %1 ya existe.\n¿Desea reemplazarlo?").arg(pdf));
    EXPECT_EQ(QFileInfo(pdf).size(), printedSize);

    // A name without extension gets ".pdf"; the file named is new, so nothing is asked.
    messages.clear();
    messages.fileNames.enqueue(folder.file(QStringLiteral("segundo")));
    print();
    // Only the range question is shown, since segundo.pdf did not exist.
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(test::PdfPages(folder.file(QStringLiteral("segundo.pdf"))), 1);
}

TEST_F(Printing, WithoutAPrinterTheFileNameIsAsked) {
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    // The setup is answered as cancelled and the output file is cleared, so with no file name
    // queued the first call fails; the second is given a name and points the printer at it.
    messages.printSetups.enqueue(false);
    PrinterOf(env).setOutputFileName(QString());
    EXPECT_FALSE(EnsurePrinter(env, main, QStringLiteral("Gráfico")));
    messages.fileNames.enqueue(pdf);
    EXPECT_TRUE(EnsurePrinter(env, main, QStringLiteral("Gráfico")));
    EXPECT_EQ(PrinterOf(env).outputFileName(), pdf);
    ASSERT_FALSE(messages.proposedNames.isEmpty());
    EXPECT_TRUE(
        QFileInfo(messages.proposedNames.last()).fileName().startsWith(QStringLiteral("Gráfico ")));
}

TEST_F(Printing, ThePreviewExportsThePagesAsPrinted) {
    writeReport(3);
    settle();
    ASSERT_NE(preview(), nullptr);
    const QString exported = folder.file(QStringLiteral("informe.pdf"));
    messages.fileNames.enqueue(exported);
    // Ctrl+E exports every page of the preview; the stub records the file dialog as its title and
    // filter joined by "|".
    QTest::keyClick(preview(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(test::PdfPages(exported), preview()->pageCount());
    EXPECT_TRUE(test::PdfText(exported, 2).contains(QStringLiteral("Fila 3 de la página 2")));
    EXPECT_EQ(messages.fileDialogs.last(), QStringLiteral("Exportar a PDF|Documentos PDF (*.pdf)"));

    // Again from the toolbar, onto the same file: asked first, and "No" with no other name
    // keeps the file as it was.
    const qint64 size = QFileInfo(exported).size();
    // The toolbar export onto the same file asks before replacing it; No, with no other name
    // queued, leaves the file as it was.
    messages.fileNames.enqueue(exported);
    messages.answers.enqueue(widgets::Answer::No);
    test::click(preview()->findChild<QToolButton*>("Exportar"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.endsWith(QStringLiteral("¿Desea reemplazarlo?")));
    EXPECT_EQ(QFileInfo(exported).size(), size);
}
