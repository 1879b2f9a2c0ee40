#include "journal/EntrySearchWindow.h"

#include "books/AppState.h"
#include "books/Entries.h"
#include "books/EntryQueries.h"
#include "data/Regional.h"
#include "data/Upgrades.h"
#include "documents/PictureBox.h"
#include "documents/PicturePrinting.h"
#include "documents/ZoomWindow.h"
#include "export/ExportCommand.h"
#include "journal/EntryGrid.h"
#include "report/Printer.h"
#include "widgets/Controls.h"
#include "widgets/Grid.h"
#include "widgets/Guard.h"
#include "widgets/OptionLabel.h"
#include "widgets/Workspace.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace hacendo::journal {

namespace {

QLineEdit* shownField(QWidget* parent, const char* name, int twips) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    if (twips > 0)
        box->setFixedWidth(widgets::TwipsToPixels(twips));
    return box;
}

} // namespace

EntrySearchWindow::EntrySearchWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("Form_consu"), QStringLiteral("Consulta Apuntes Contables")) {
    m_text1 = new QLineEdit(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setMaxLength(30);
    m_buscar = new QPushButton(QStringLiteral("Buscar"), this);
    m_buscar->setObjectName(QStringLiteral("Buscar"));
    m_option3 = new QRadioButton(this);
    m_option3->setObjectName(QStringLiteral("Option3"));
    m_option4 = new QRadioButton(this);
    m_option4->setObjectName(QStringLiteral("Option4"));
    auto* label5 = new widgets::OptionLabel(QStringLiteral("Diario"), m_option3, this);
    label5->setObjectName(QStringLiteral("Label5"));
    auto* label6 = new widgets::OptionLabel(QStringLiteral("Historico"), m_option4, this);
    label6->setObjectName(QStringLiteral("Label6"));

    m_grid1 = new widgets::Grid(this);
    m_grid1->setObjectName(QStringLiteral("Grid1"));
    m_grid1->setMinimumSize(EntryGridWidth(*m_grid1), widgets::TwipsToPixels(3000));

    m_fecha = shownField(this, "Fecha", 1300);
    m_concepto = shownField(this, "concepto", 900);
    m_text3 = shownField(this, "Text3", 0);
    m_text4 = shownField(this, "Text4", 1500);
    m_text4->setAlignment(Qt::AlignRight);
    m_text2 = shownField(this, "Text2", 1200);
    m_label3 = widgets::NamedLabel(this, "Label3", QString(), m_text4);

    m_image1 = new documents::PictureBox(this);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setFrameShape(QFrame::StyledPanel);
    m_image1->setFixedSize(widgets::TwipsToPixels(2600), widgets::TwipsToPixels(3200));
    m_zoom = new QPushButton(QStringLiteral("&Zoom"), this);
    m_zoom->setObjectName(QStringLiteral("zoom"));
    m_imprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    m_imprimir->setObjectName(QStringLiteral("Imprimir"));
    m_salir = new QPushButton(QStringLiteral("&Salir"), this);
    m_salir->setObjectName(QStringLiteral("Salir"));

    // Layout: what to look for and where, the entries found with the picture of the chosen
    // one beside them, its fields, then the buttons.
    auto* find = new QHBoxLayout;
    find->addWidget(
        widgets::NamedLabel(this, "Label4", QStringLiteral("Seleccione Texto a Buscar"), m_text1));
    find->addWidget(m_text1, 1);
    find->addWidget(m_buscar);
    find->addSpacing(12);
    find->addWidget(m_option3);
    find->addWidget(label5);
    find->addWidget(m_option4);
    find->addWidget(label6);

    auto* picture = new QVBoxLayout;
    picture->addWidget(m_image1);
    picture->addWidget(m_zoom);
    picture->addWidget(m_imprimir);
    picture->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_grid1, 1);
    middle->addLayout(picture);

    auto* fields = new QGridLayout;
    fields->addWidget(widgets::NamedLabel(this, "Label1", QStringLiteral("Fecha"), m_fecha), 0, 0);
    fields->addWidget(m_fecha, 0, 1);
    fields->addWidget(widgets::NamedLabel(this, "Label2", QStringLiteral("Concepto"), m_concepto),
                      0, 2);
    fields->addWidget(m_concepto, 0, 3);
    fields->addWidget(m_text3, 0, 4);
    fields->addWidget(m_label3, 1, 0);
    fields->addWidget(m_text4, 1, 1);
    fields->addWidget(m_text2, 1, 3);
    fields->setColumnStretch(4, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exporting::OfferExport(*this, [this] {
        return exporting::GridTable(*m_grid1, windowTitle() + u' ' + m_text1->text());
    }));
    buttons->addWidget(m_salir);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(find);
    layout->addLayout(middle);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setFocusProxy(m_text1);
    setTabOrder(m_text1, m_buscar);
    setTabOrder(m_buscar, m_option3);
    setTabOrder(m_option3, m_option4);
    setTabOrder(m_option4, m_grid1);
    setTabOrder(m_grid1, m_zoom);
    setTabOrder(m_zoom, m_imprimir);
    setTabOrder(m_imprimir, m_salir);

    connect(m_text1, &QLineEdit::returnPressed, this, &EntrySearchWindow::search);
    connect(m_buscar, &QPushButton::clicked, this, &EntrySearchWindow::search);
    connect(m_grid1, &widgets::Grid::clicked, this, &EntrySearchWindow::choose);
    connect(m_zoom, &QPushButton::clicked, this, &EntrySearchWindow::zoom);
    connect(m_imprimir, &QPushButton::clicked, this, &EntrySearchWindow::print);
    connect(m_salir, &QPushButton::clicked, this, &ChildWindow::unload);

    setPictureButtons(false);
    ClearEntryGrid(*m_grid1, currency());
    m_option3->setChecked(true);
}

void EntrySearchWindow::activated() {
    m_label3->setText(money::AmountHeading(currency()));
}

void EntrySearchWindow::setPictureButtons(bool enabled) {
    m_zoom->setEnabled(enabled);
    m_imprimir->setEnabled(enabled);
}

void EntrySearchWindow::clearEntry() {
    for (QLineEdit* box : {m_fecha, m_concepto, m_text3, m_text4, m_text2})
        box->clear();
    m_image1->clear();
    m_documentPath.clear();
}

void EntrySearchWindow::search() {
    clearEntry();
    m_piece.clear();
    if (m_text1->text().isEmpty()) {
        m_text1->setFocus();
        return;
    }
    m_book = m_option3->isChecked() ? books::Book::Journal : books::Book::History;
    m_piece = m_text1->text().trimmed();
    showFound();
}

bool EntrySearchWindow::showFound() {
    setPictureButtons(false);
    std::vector<books::Entry> found;
    if (!widgets::Guarded(m_env.messages, this,
                          [&] { found = books::SearchEntries(companyDb(), m_book, m_piece); })) {
        m_piece.clear();
        ClearEntryGrid(*m_grid1, currency());
        return false;
    }
    if (found.empty()) {
        m_piece.clear();
        m_env.messages.message(this, QStringLiteral("No se han encontrado datos"));
        ClearEntryGrid(*m_grid1, currency());
        return false;
    }
    ShowEntries(*m_grid1, found, currency());
    return true;
}

void EntrySearchWindow::companyReopened() {
    // The entries found were another file's (or the same file before work on it): they are
    // looked for again, and the entry on show, which may be gone, is put away.
    clearEntry();
    setPictureButtons(false);
    activated();
    if (m_piece.isEmpty())
        ClearEntryGrid(*m_grid1, currency());
    else
        showFound();
}

void EntrySearchWindow::currencyChanged() {
    activated();
    if (m_piece.isEmpty()) {
        ClearEntryGrid(*m_grid1, currency());
        return;
    }
    // The amounts on show change with the currency, the chosen entry's among them.
    clearEntry();
    showFound();
}

void EntrySearchWindow::choose() {
    const int row = m_grid1->Row();
    if (row < 1 || m_grid1->textAt(row, entry_grid::Number).trimmed().isEmpty()) {
        m_env.messages.message(this, QStringLiteral("NO ha seleccionado ningun registro"));
        m_text1->setFocus();
        return;
    }
    setPictureButtons(true);
    const qint64 number = m_grid1->textAt(row, entry_grid::Number).trimmed().toLongLong();
    m_fecha->setText(regional::Format(
        regional::ToDate(m_grid1->textAt(row, entry_grid::Date)).value_or(QDate()), u"dd-mm-yyyy"));
    m_concepto->setText(m_grid1->textAt(row, entry_grid::Concept));
    m_text3->setText(m_grid1->textAt(row, entry_grid::Description));
    m_text4->setText(m_grid1->textAt(row, entry_grid::Amount));
    m_text2->setText(m_grid1->textAt(row, entry_grid::Kind) == QLatin1String("I")
                         ? QStringLiteral("INGRESO")
                         : QStringLiteral("GASTO"));

    // The picture comes from the book of the last search, whichever option is chosen now.
    QString path;
    widgets::Guarded(m_env.messages, this, [&] {
        if (const auto entry = books::FindEntry(companyDb(), m_book, number))
            path = entry->documentPath;
    });
    if (!path.isEmpty() && data::FileExists(path) && m_image1->load(path)) {
        m_documentPath = path;
    } else {
        m_image1->clear();
        m_documentPath.clear();
    }
    m_zoom->setFocus();
}

void EntrySearchWindow::zoom() {
    if (auto* window = m_env.workspace.open<documents::ZoomWindow>(m_env))
        window->setPicture(m_documentPath);
}

void EntrySearchWindow::print() {
    // A document that is gone or unreadable shows no picture, and there is nothing to print.
    if (m_documentPath.trimmed().isEmpty() || m_image1->isEmpty())
        return;
    if (!report::EnsurePrinter(m_env, this, QFileInfo(m_documentPath).completeBaseName()))
        return;
    if (!documents::PrintPictureFitted(report::PrinterOf(m_env), m_image1->image()))
        m_env.messages.message(this, QStringLiteral("No se ha podido imprimir la imagen."),
                               QStringLiteral("Hacendo"), widgets::Icon::Warning);
}

} // namespace hacendo::journal
