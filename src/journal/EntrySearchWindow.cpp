/*
 * Finds entries of the journal or of the history whose description holds a piece of text, and
 * lists them in a grid. search records the book and the trimmed piece. showFound asks
 * books::SearchNumbers for the matching numbers, reporting progress through IndexProgress, and
 * hands them to a FoundRows, which the grid then reads. choose copies the clicked row into
 * read-only fields and loads that entry's document picture. Zoom and print use that picture.
 * Changes to the books, a reopened company or a new currency run showFound again with the stored
 * piece, while companyClosing makes the rows forget the closing file.
 */
#include "journal/EntrySearchWindow.h"

#include "books/AppState.h"
#include "books/Company.h"
#include "books/Entries.h"
#include "books/EntryQueries.h"
#include "data/Regional.h"
#include "documents/DocumentFiles.h"
#include "documents/PictureBox.h"
#include "documents/PicturePrinting.h"
#include "documents/ZoomWindow.h"
#include "export/ExportCommand.h"
#include "journal/FoundEntries.h"
#include "report/Printer.h"
#include "widgets/Controls.h"
#include "widgets/EntryGrid.h"
#include "widgets/Grid.h"
#include "widgets/Guard.h"
#include "widgets/OptionLabel.h"
#include "widgets/Workspace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace hacendo::journal {

namespace {

// A read-only box for one field of the chosen entry; a width of 0 leaves it unfixed, so it can
// stretch.
QLineEdit* shownField(QWidget* parent, const char* name, int twips) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    if (twips > 0)
        box->setFixedWidth(widgets::TwipsToPixels(twips));
    return box;
}

// The main window's status line while the search index is made or brought up to date: once
// that has taken longer than a moment it says how far it has gone, and the screen is painted
// so that the program does not look stuck. Nothing else runs meanwhile.
class IndexProgress final {
public:
    // The clock starts here, so the delay counts from the moment the search begins.
    IndexProgress(QWidget* mainWindow, int delay) : m_main(mainWindow), m_delay(delay) {
        m_clock.start();
    }
    // Only a status bar that was taken over is touched: its message is cleared, and it is hidden
    // again if it was hidden before.
    ~IndexProgress() {
        if (!m_bar)
            return;
        m_bar->clearMessage();
        if (m_barWasHidden)
            m_bar->hide();
    }
    IndexProgress(const IndexProgress&) = delete;
    IndexProgress& operator=(const IndexProgress&) = delete;

    void show(qint64 done, qint64 total) {
        // Nothing is shown when there is nothing to count, or before the delay has passed.
        if (total <= 0 || m_clock.elapsed() < m_delay)
            return;
        if (!m_bar) {
            // Only a QMainWindow has a status line; with any other window, or none left, no
            // progress is shown.
            auto* main = qobject_cast<QMainWindow*>(m_main);
            if (!main)
                return;
            m_bar = main->statusBar();
            m_barWasHidden = m_bar->isHidden();
            m_bar->show();
        }
        const QString text =
            QStringLiteral("Preparando la búsqueda: %1 %").arg(std::min(done, total) * 100 / total);
        // Repeated callbacks with the same percentage cause no repaint.
        if (text == m_bar->currentMessage())
            return;
        m_bar->showMessage(text);
        // Only pending layout and paint requests are delivered, so the message appears while the
        // search holds the thread and no user input is handled.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }

private:
    // QPointer fields become null if the window or status bar is destroyed meanwhile.
    QPointer<QWidget> m_main;
    int m_delay;
    QElapsedTimer m_clock;
    QPointer<QStatusBar> m_bar;
    bool m_barWasHidden = false;
};

} // namespace

// The entries found, as the grid reads them.
class FoundRows final : public FoundEntries, public widgets::GridSource {
public:
    using FoundEntries::FoundEntries;
    // These overrides let the grid's calls through GridSource reach the FoundEntries members of
    // the same name.
    int rowCount() const override { return FoundEntries::rowCount(); }
    QString text(int row, int col) const override { return FoundEntries::text(row, col); }
};

EntrySearchWindow::EntrySearchWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("Form_consu"), QStringLiteral("Consulta Apuntes Contables")) {
    m_searchText = new QLineEdit(this);
    m_searchText->setObjectName(QStringLiteral("Text1"));
    m_searchText->setMaxLength(30);
    m_search = new QPushButton(QStringLiteral("Buscar"), this);
    m_search->setObjectName(QStringLiteral("Buscar"));
    m_inJournal = new QRadioButton(this);
    m_inJournal->setObjectName(QStringLiteral("Option3"));
    m_inHistory = new QRadioButton(this);
    m_inHistory->setObjectName(QStringLiteral("Option4"));
    auto* label5 = new widgets::OptionLabel(QStringLiteral("Diario"), m_inJournal, this);
    label5->setObjectName(QStringLiteral("Label5"));
    auto* label6 = new widgets::OptionLabel(QStringLiteral("Historico"), m_inHistory, this);
    label6->setObjectName(QStringLiteral("Label6"));

    m_found = new widgets::Grid(this);
    m_found->setObjectName(QStringLiteral("Grid1"));
    // Wide enough for every entry column, and at least 3000 twips high.
    m_found->setMinimumSize(widgets::EntryGridWidth(*m_found), widgets::TwipsToPixels(3000));

    m_date = shownField(this, "Fecha", 1300);
    m_concept = shownField(this, "concepto", 900);
    // The description box has no fixed width; column 4 of the field grid stretches to give it the
    // room left.
    m_description = shownField(this, "Text3", 0);
    m_amount = shownField(this, "Text4", 1500);
    m_amount->setAlignment(Qt::AlignRight);
    m_kind = shownField(this, "Text2", 1200);
    // The heading is left empty here; activated fills it in from the working currency.
    m_amountHeading = widgets::NamedLabel(this, "Label3", QString(), m_amount);

    m_picture = new documents::PictureBox(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_picture->setFixedSize(widgets::TwipsToPixels(2600), widgets::TwipsToPixels(3200));
    m_zoom = new QPushButton(QStringLiteral("&Zoom"), this);
    m_zoom->setObjectName(QStringLiteral("zoom"));
    m_print = new QPushButton(QStringLiteral("&Imprimir"), this);
    m_print->setObjectName(QStringLiteral("Imprimir"));
    m_exit = new QPushButton(QStringLiteral("&Salir"), this);
    m_exit->setObjectName(QStringLiteral("Salir"));

    // Layout: what to look for and where, the entries found with the picture of the chosen
    // one beside them, its fields, then the buttons.
    auto* find = new QHBoxLayout;
    find->addWidget(widgets::NamedLabel(this, "Label4", QStringLiteral("Seleccione Texto a Buscar"),
                                        m_searchText));
    find->addWidget(m_searchText, 1);
    find->addWidget(m_search);
    find->addSpacing(12);
    find->addWidget(m_inJournal);
    find->addWidget(label5);
    find->addWidget(m_inHistory);
    find->addWidget(label6);

    auto* picture = new QVBoxLayout;
    picture->addWidget(m_picture);
    picture->addWidget(m_zoom);
    picture->addWidget(m_print);
    picture->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_found, 1);
    middle->addLayout(picture);

    auto* fields = new QGridLayout;
    fields->addWidget(widgets::NamedLabel(this, "Label1", QStringLiteral("Fecha"), m_date), 0, 0);
    fields->addWidget(m_date, 0, 1);
    fields->addWidget(widgets::NamedLabel(this, "Label2", QStringLiteral("Concepto"), m_concept), 0,
                      2);
    fields->addWidget(m_concept, 0, 3);
    fields->addWidget(m_description, 0, 4);
    fields->addWidget(m_amountHeading, 1, 0);
    fields->addWidget(m_amount, 1, 1);
    fields->addWidget(m_kind, 1, 3);
    fields->setColumnStretch(4, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // The export holds the grid's contents, titled with the window title and the text searched
    // for.
    buttons->addWidget(exporting::OfferExport(*this, [this] {
        return exporting::GridTable(*m_found, windowTitle() + u' ' + m_searchText->text());
    }));
    buttons->addWidget(m_exit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(find);
    layout->addLayout(middle);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setFocusProxy(m_searchText);
    setTabOrder(m_searchText, m_search);
    setTabOrder(m_search, m_inJournal);
    setTabOrder(m_inJournal, m_inHistory);
    setTabOrder(m_inHistory, m_found);
    setTabOrder(m_found, m_zoom);
    setTabOrder(m_zoom, m_print);
    setTabOrder(m_print, m_exit);

    connect(m_searchText, &QLineEdit::returnPressed, this, &EntrySearchWindow::search);
    connect(m_search, &QPushButton::clicked, this, &EntrySearchWindow::search);
    connect(m_found, &widgets::Grid::clicked, this, &EntrySearchWindow::choose);
    connect(m_zoom, &QPushButton::clicked, this, &EntrySearchWindow::zoom);
    connect(m_print, &QPushButton::clicked, this, &EntrySearchWindow::print);
    connect(m_exit, &QPushButton::clicked, this, &ChildWindow::unload);

    // Nothing is chosen yet, so Zoom and Print start disabled; the grid shows its headings over a
    // blank row, and the journal is the default book.
    setPictureButtons(false);
    widgets::ClearEntryGrid(*m_found, currency());
    m_inJournal->setChecked(true);
}

void EntrySearchWindow::activated() {
    // The heading follows the working currency each time the window is activated.
    m_amountHeading->setText(money::AmountHeading(currency()));
}

void EntrySearchWindow::setPictureButtons(bool enabled) {
    m_zoom->setEnabled(enabled);
    m_print->setEnabled(enabled);
}

void EntrySearchWindow::clearEntry() {
    for (QLineEdit* box : {m_date, m_concept, m_description, m_amount, m_kind})
        box->clear();
    m_picture->clear();
    m_documentPath.clear();
}

void EntrySearchWindow::search() {
    // The previous entry and search are dropped first, so an empty box leaves no search for later
    // refreshes to repeat.
    clearEntry();
    m_piece.clear();
    if (m_searchText->text().isEmpty()) {
        m_searchText->setFocus();
        return;
    }
    // The book is fixed at search time; changing the option afterwards has no effect until the
    // next search.
    m_book = m_inJournal->isChecked() ? books::Book::Journal : books::Book::History;
    m_piece = m_searchText->text().trimmed();
    showFound();
}

bool EntrySearchWindow::showFound(bool quiet) {
    // Zoom and Print stay off while the rows are read again; booksChanged turns them back on when
    // it needs to.
    setPictureButtons(false);
    std::vector<qint64> found;
    // The progress object lives until this function returns; its destructor puts the status line
    // back.
    IndexProgress progress(m_env.workspace.mainWindow(), m_progressDelay);
    if (!widgets::Guarded(m_env.messages, this, [&] {
            found =
                books::SearchNumbers(companyDb(), m_book, m_piece, [&](qint64 done, qint64 total) {
                    progress.show(done, total);
                });
        })) {
        // After an engine failure, later refreshes have no search to repeat.
        m_piece.clear();
        widgets::ClearEntryGrid(*m_found, currency());
        return false;
    }
    if (found.empty()) {
        // A quiet call comes from booksChanged.
        if (quiet) {
            // The entries found have gone since: the search stays, with nothing to list.
            widgets::ClearEntryGrid(*m_found, currency());
            return false;
        }
        // A search that finds nothing is not kept, so nothing will refresh it later.
        m_piece.clear();
        m_env.messages.message(this, QStringLiteral("No se han encontrado datos"));
        widgets::ClearEntryGrid(*m_found, currency());
        return false;
    }
    // The grid reads the rows it draws; they come from the book of this search.
    const books::Book book = m_book;
    const QString piece = m_piece;
    // FoundRows gets the numbers found and a loader that reads the entries for given numbers from
    // the current company file, together with the currency to show them in.
    m_rows = std::make_shared<FoundRows>(
        std::move(found),
        [this, book, piece](const std::vector<qint64>& numbers) {
            return books::EntriesHolding(companyDb(), book, numbers, piece);
        },
        currency());
    widgets::SetUpEntryGrid(*m_found, 1, currency());
    // The grid shares ownership of the rows with m_rows.
    m_found->setSource(m_rows);
    return true;
}

void EntrySearchWindow::booksChanged(const books::BooksChange& change) {
    // Nothing to do with no search kept, or when the change leaves the searched book alone.
    if (m_piece.isEmpty() || !change.touches(m_book))
        return;
    const int row = m_found->Row();
    // The entry on show is the grid's current row only while its fields are filled; otherwise 0
    // means none.
    const qint64 shown =
        m_date->text().isEmpty()
            ? 0
            : m_found->textAt(row, books::EntryColumn::Number).trimmed().toLongLong();
    // The entry on show is put away when this change reached it, or reached every entry of the
    // book.
    if (shown > 0 && (change.allEntries(m_book) || change.entries(m_book).contains(shown))) {
        clearEntry();
        setPictureButtons(false);
    }
    // showFound disables the buttons; they come back only if an entry is still on show.
    const bool pictureButtons = m_zoom->isEnabled();
    showFound(true);
    setPictureButtons(pictureButtons && !m_date->text().isEmpty());
    // The same entry stays chosen in the grid when it is still listed.
    if (const int r =
            shown > 0 && m_rows && m_found->source() == m_rows.get() ? m_rows->rowOf(shown) : 0;
        r > 0 && m_found->textAt(r, books::EntryColumn::Number).trimmed().toLongLong() == shown)
        m_found->setRow(r);
}

void EntrySearchWindow::companyClosing() {
    // The rows found were read from the closing file; the reopened one is searched afresh.
    if (m_rows)
        m_rows->forget();
}

void EntrySearchWindow::companyReopened() {
    // The entries found were another file's (or the same file before work on it): they are
    // looked for again, and the entry on show, which may be gone, is put away.
    clearEntry();
    setPictureButtons(false);
    // The amount heading follows the reopened company's currency.
    activated();
    if (m_piece.isEmpty())
        widgets::ClearEntryGrid(*m_found, currency());
    else
        showFound();
}

void EntrySearchWindow::currencyChanged() {
    activated();
    if (m_piece.isEmpty()) {
        // With no search, the grid is rebuilt empty so that its heading shows the new currency.
        widgets::ClearEntryGrid(*m_found, currency());
        return;
    }
    // The amounts on show change with the currency, the chosen entry's among them.
    clearEntry();
    showFound();
}

void EntrySearchWindow::choose() {
    const int row = m_found->Row();
    // Row 0 holds the headings, and a blank number means the blank row of an empty grid.
    if (row < 1 || m_found->textAt(row, books::EntryColumn::Number).trimmed().isEmpty()) {
        m_env.messages.message(this, QStringLiteral("NO ha seleccionado ningun registro"));
        m_searchText->setFocus();
        return;
    }
    setPictureButtons(true);
    const qint64 number = m_found->textAt(row, books::EntryColumn::Number).trimmed().toLongLong();
    // The grid's date is read back and shown with dashes; a date that cannot be read falls back to
    // a null QDate before formatting.
    m_date->setText(regional::Format(
        regional::ToDate(m_found->textAt(row, books::EntryColumn::Date)).value_or(QDate()),
        u"dd-mm-yyyy"));
    m_concept->setText(m_found->textAt(row, books::EntryColumn::Concept));
    m_description->setText(m_found->textAt(row, books::EntryColumn::Description));
    m_amount->setText(m_found->textAt(row, books::EntryColumn::Amount));
    // Kind "I" is shown as income; any other kind is shown as expense.
    m_kind->setText(m_found->textAt(row, books::EntryColumn::Kind) == QLatin1String("I")
                        ? QStringLiteral("INGRESO")
                        : QStringLiteral("GASTO"));

    // The picture comes from the book of the last search, whichever option is chosen now.
    QString path;
    widgets::Guarded(m_env.messages, this, [&] {
        if (const auto entry = books::FindEntry(companyDb(), m_book, number))
            path = entry->documentPath;
    });
    // The path is kept only when it names a document file that loads; otherwise the picture is
    // cleared, so Print has nothing to work with.
    if (!path.isEmpty() && documents::IsDocumentFile(path) && m_picture->load(path)) {
        m_documentPath = path;
    } else {
        m_picture->clear();
        m_documentPath.clear();
    }
    m_zoom->setFocus();
}

void EntrySearchWindow::zoom() {
    // If the workspace gives no window, nothing happens; the window receives the path even when it
    // is empty.
    if (auto* window = m_env.workspace.open<documents::ZoomWindow>(m_env))
        window->setPicture(m_documentPath);
}

void EntrySearchWindow::print() {
    // A document that is gone or unreadable shows no picture, and there is nothing to print.
    if (m_documentPath.trimmed().isEmpty() || m_picture->isEmpty())
        return;
    // The printer is set up with the document's base name, for example "scan.page1" for
    // "scan.page1.png"; if that setup fails, nothing is printed.
    if (!report::EnsurePrinter(m_env, this, QFileInfo(m_documentPath).completeBaseName()))
        return;
    // If the picture cannot be printed, the user is warned.
    if (!documents::PrintPictureFitted(report::PrinterOf(m_env), m_picture->image()))
        m_env.messages.message(this, QStringLiteral("No se ha podido imprimir la imagen."),
                               QStringLiteral("Hacendo"), widgets::Icon::Warning);
}

} // namespace hacendo::journal
