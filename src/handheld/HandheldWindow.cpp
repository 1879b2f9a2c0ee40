/*
 * Brings the entries recorded on a handheld into company 1's file, lists them in a grid and then
 * posts them into the journal. load switches the open company to company 1 and remembers the one
 * that was open, and unloading reopens it. synchronise copies the handheld's table into the
 * desktop file and refills the grid, and only a successful copy enables insert. insert posts the
 * entries and sends the table back to the handheld. m_busy blocks a second exchange and closing
 * the window while one runs, and every device result goes through resultShown.
 */
#include "handheld/HandheldWindow.h"

#include "books/AppState.h"
#include "data/Companies.h"
#include "data/DataFolder.h"
#include "data/EngineError.h"
#include "data/Regional.h"
#include "handheld/DeviceLink.h"
#include "handheld/HandheldEntries.h"
#include "widgets/Grid.h"
#include "widgets/Guard.h"
#include "widgets/MessageService.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>

namespace hacendo::handheld {

namespace {

// Handheld path that load puts in the path box; the user may edit it before each exchange.
const QString PresetPath = QStringLiteral("\\Archivos de Programa\\Hacendo Mobile\\Dinerix.cdb");
constexpr int Columns = 7;
// One width per grid column, handed to setColWidth in the constructor.
constexpr int Widths[Columns] = {520, 620, 1200, 620, 3000, 1500, 200};

// The busy pointer for as long as it lives.
struct BusyPointer {
    // Sets the wait cursor on construction and restores it on destruction, so a return or an
    // exception inside the scope still gives the normal pointer back.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

} // namespace

HandheldWindow::HandheldWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("sincron"),
                  QStringLiteral("Sincronización Apuntes Hacendo Mobile")),
      m_path(new QLineEdit(this)), m_grid(new widgets::Grid(this)),
      m_synchronise(new QPushButton(QStringLiteral("Sin&cronizar"), this)),
      m_insert(new QPushButton(QStringLiteral("&Insertar"), this)),
      m_exit(new QPushButton(QStringLiteral("&Salir"), this)) {
    auto* pathLabel = new QLabel(QStringLiteral("Base de Datos PDA"), this);
    pathLabel->setObjectName(QStringLiteral("Label1"));
    pathLabel->setBuddy(m_path);
    m_path->setObjectName(QStringLiteral("Text1"));
    m_grid->setObjectName(QStringLiteral("Grid2"));
    m_synchronise->setObjectName(QStringLiteral("SSCommand3"));
    m_insert->setObjectName(QStringLiteral("SSCommand2"));
    m_exit->setObjectName(QStringLiteral("SSCommand1"));
    auto* first = new QLabel(QStringLiteral("1. Pulse el boton de sincronizar para recoger los "
                                            "datos de su PocketPC"),
                             this);
    first->setObjectName(QStringLiteral("Label2"));
    auto* second = new QLabel(
        QStringLiteral("2. Una vez recogidos los datos pulse el boton insertar para mover los "
                       "datos a Hacendo, durante esta operación tambien se transmitirán los "
                       "conceptos nuevos a su PDA y se vaciará la tabla de apuntes de su "
                       "Pocket-PC"),
        this);
    second->setObjectName(QStringLiteral("Label3"));
    // Word wrap lets the long instructions fit the window's width.
    for (QLabel* l : {first, second})
        l->setWordWrap(true);

    // Row 0 holds the headings and row 1 starts empty; fillGrid adds rows as entries come.
    m_grid->setCols(Columns);
    m_grid->setRows(2);
    // Sums the widths the grid reports back, which may differ from those requested, plus both
    // frame edges; the extra 20 is added on the next line.
    int width = 2 * m_grid->frameWidth();
    for (int col = 0; col < Columns; ++col) {
        m_grid->setColWidth(col, Widths[col]);
        width += m_grid->columnWidth(col);
    }
    m_grid->setMinimumSize(width + 20, 260);

    auto* top = new QHBoxLayout;
    top->addWidget(pathLabel);
    top->addWidget(m_path, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_synchronise);
    buttons->addWidget(m_insert);
    buttons->addStretch();
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(m_synchronise, &QPushButton::clicked, this, &HandheldWindow::synchronise);
    connect(m_insert, &QPushButton::clicked, this, &HandheldWindow::insert);
    connect(m_exit, &QPushButton::clicked, this, &ChildWindow::unload);
}

QString HandheldWindow::desktopFile() const {
    return m_env.state.FilePath(data::CompanyOneFile);
}

// Stores the open company's path, code and name for unloading. If company 1 is not already open,
// it is reopened inside Guarded, which reports a failure itself; load then returns false and
// m_switched stays false, so nothing is restored later.
bool HandheldWindow::load() {
    books::Company& company = *m_env.state.company;
    m_rememberedPath = company.path();
    m_rememberedCode = company.code();
    m_rememberedName = company.name();
    if (m_rememberedCode != 1) {
        // The handheld's entries always go to company 1.
        const bool opened = widgets::Guarded(m_env.messages, this, [&] {
            company.reopen(desktopFile(), 1, data::CompanyName(*m_env.state.SharedDb, 1));
        });
        if (!opened)
            return false;
        m_switched = true;
    }
    // Insert stays off until a download succeeds.
    m_insert->setEnabled(false);
    m_path->setText(PresetPath);
    setUpGrid();
    return true;
}

// synchronise runs a nested event loop while it waits, so a close request can arrive mid-exchange;
// it is ignored until m_busy clears.
void HandheldWindow::closeEvent(QCloseEvent* event) {
    // An exchange under way runs to its end first.
    if (m_busy) {
        event->ignore();
        return;
    }
    ChildWindow::closeEvent(event);
}

// Only a window that switched companies reopens the remembered one. The flag is cleared first, so
// a second call does nothing.
void HandheldWindow::unloading() {
    if (!m_switched)
        return;
    m_switched = false;
    widgets::Guarded(m_env.messages, this, [&] {
        m_env.state.company->reopen(m_rememberedPath, m_rememberedCode, m_rememberedName);
    });
}

// Insert is only ever disabled here; when busy ends, each caller decides whether insert comes back
// on.
void HandheldWindow::setBusy(bool busy) {
    m_busy = busy;
    for (QPushButton* b : {m_synchronise, m_exit})
        b->setEnabled(!busy);
    if (busy)
        m_insert->setEnabled(false);
}

void HandheldWindow::showFailure(int number, const QString& text) {
    m_env.messages.message(this, QString::number(number) + u' ' + text, QStringLiteral("Hacendo"),
                           widgets::Icon::Critical);
}

// Values outside qint16 become error 6: 40000 is above 32767, so it shows "6 Desbordamiento" and
// returns false. Any other non-zero result shows the device text as a warning and returns false; 0
// returns true with no message.
bool HandheldWindow::resultShown(int result) {
    if (result < std::numeric_limits<qint16>::min() ||
        result > std::numeric_limits<qint16>::max()) {
        showFailure(6, QStringLiteral("Desbordamiento"));
        return false;
    }
    if (result != 0) {
        QString text = DeviceResultText(result, m_path->text());
        // For these two results, the file's own problem is appended when DeviceFileProblem finds
        // one.
        if (result == ReadFailed || result == ForeignSchema) {
            if (const QString why = DeviceFileProblem(m_path->text()); !why.isEmpty())
                text += QStringLiteral("\n\n") + why;
        }
        m_env.messages.message(this, text, QStringLiteral("Hacendo"), widgets::Icon::Warning);
        return false;
    }
    return true;
}

// Maps each known device result to advice, with the handheld path filled in where it helps. Any
// other code falls to the generic text. The number is shown as a qint16, which only changes values
// that resultShown has already refused.
QString DeviceResultText(int result, const QString& handheldFile) {
    QString what;
    switch (result) {
    case DeviceNotConnected:
        what = QStringLiteral("No se encuentra la carpeta del dispositivo de mano: compruebe que "
                              "está conectado y montado, o la variable HACENDO_DEVICE.");
        break;
    case DeviceFileNotFound:
        what = QStringLiteral("El archivo «%1» no está en el dispositivo de mano: compruebe el "
                              "camino escrito.")
                   .arg(handheldFile);
        break;
    case DevicePathRefused:
        what = QStringLiteral("El camino «%1» no es válido: escriba uno dentro de la carpeta del "
                              "dispositivo de mano.")
                   .arg(handheldFile);
        break;
    case TableNotFound:
        what = QStringLiteral("Al archivo le falta una tabla de apuntes o de conceptos: no es un "
                              "archivo de Hacendo para el dispositivo de mano.");
        break;
    case TableExists:
        what = QStringLiteral("La tabla ya existe en el archivo de destino y no se ha "
                              "sustituido.");
        break;
    case BadTableList:
        what = QStringLiteral("No se ha podido leer la lista de tablas que pasar.");
        break;
    case ReadFailed:
        what = QStringLiteral("El archivo del que se lee está dañado o no es una base de datos.");
        break;
    case ForeignSchema:
        what = QStringLiteral("El archivo del dispositivo de mano lleva instrucciones propias "
                              "(disparadores o vistas) que Hacendo no acepta: no se ha tocado.");
        break;
    case WriteFailed:
        what = QStringLiteral("No se ha podido escribir en el archivo de destino: puede que el "
                              "dispositivo o su carpeta sean de solo lectura o estén llenos. No "
                              "se ha cambiado nada; compruebe el dispositivo y vuelva a "
                              "intentarlo.");
        break;
    default:
        what = QStringLiteral("El paso de datos con el dispositivo de mano ha fallado.");
        break;
    }
    return QStringLiteral("Error %1: %2").arg(qint16(result)).arg(what);
}

// Saves the insert button's state so that a failed download leaves an earlier successful one still
// insertable.
void HandheldWindow::synchronise() {
    if (m_busy)
        return;
    const bool insertWasEnabled = m_insert->isEnabled();
    setBusy(true);
    int result = 0;
    {
        BusyPointer pointer;
        // Copies the handheld's tables into the desktop file of company 1 using the path typed in
        // the box.
        result = DEVICETODESKTOP(desktopFile(), QStringLiteral("mobapun.."), 0, -1, m_path->text());
        // The wait runs only after a successful copy with a positive delay. The single-shot timer
        // is parented to the local loop, so it cannot fire after the loop is gone.
        if (result == 0 && m_downloadWait.count() > 0) {
            // The window goes on drawing meanwhile; its buttons wait until the end.
            QEventLoop wait;
            QTimer::singleShot(m_downloadWait, &wait, &QEventLoop::quit);
            wait.exec();
        }
    }
    setBusy(false);
    if (!resultShown(result)) {
        m_insert->setEnabled(insertWasEnabled);
        return;
    }
    // Reached only for result 0; the grid then shows the downloaded rows.
    m_env.messages.message(this, QStringLiteral("Descarga Correcta"));
    fillGrid();
    m_insert->setEnabled(true);
}

// Resets the grid to the heading row and one blank row; both fillGrid and load rely on this reset.
void HandheldWindow::setUpGrid() {
    m_grid->setRows(2);
    const QStringList headings = {
        QStringLiteral("Codigo"), QStringLiteral("Número"),      QStringLiteral("Fecha "),
        QStringLiteral("Concep"), QStringLiteral("Descripción"), QStringLiteral("Importe"),
        QStringLiteral("I")};
    for (int col = 0; col < Columns; ++col)
        m_grid->setTextAt(0, col, headings[col]);
    // Column 5 holds the amounts.
    m_grid->setColAlignment(5, 1);
    // Headings are never cut, whatever the screen's font.
    m_grid->fitHeadings();
    // The whole row, the income or expense mark included: a mark left from the rows shown
    // before would stand on a row that holds nothing.
    for (int col = 0; col < Columns; ++col)
        m_grid->setTextAt(1, col, QString());
}

// Lists the entries now held in the company's file. If reading fails, the engine error is shown
// and the reset grid stays. If there are no entries, the single blank row stays.
void HandheldWindow::fillGrid() {
    setUpGrid();
    QList<HandheldEntry> rows;
    try {
        rows = ReadHandheldEntries(companyDb());
    } catch (const data::EngineError& e) {
        showFailure(e.number(), e.text());
        return;
    }
    if (rows.isEmpty())
        return;
    // One row per entry plus the heading row: 3 entries make 4 rows.
    m_grid->setRows(int(rows.size()) + 1);
    int row = 1;
    for (const HandheldEntry& e : rows) {
        const QString number = QString::number(e.number);
        // The entry number fills both of the first two columns.
        m_grid->setTextAt(row, 0, number);
        m_grid->setTextAt(row, 1, number);
        m_grid->setTextAt(row, 2, regional::Format(e.date, u"dd/mm/yyyy"));
        m_grid->setTextAt(row, 3, e.conceptCode);
        m_grid->setTextAt(row, 4, e.description);
        m_grid->setTextAt(row, 5, regional::Format(e.amount, u"###,###,##0.00"));
        m_grid->setTextAt(row, 6, e.kind);
        ++row;
    }
}

// Posts the downloaded entries and sends the table back to the handheld.
void HandheldWindow::insert() {
    if (m_busy)
        return;
    setBusy(true);
    InsertOutcome outcome;
    {
        BusyPointer pointer;
        try {
            books::Company& company = *m_env.state.company;
            outcome = InsertHandheldEntries(company.db(), desktopFile(), company.currency(),
                                            m_path->text());
        } catch (const data::EngineError& e) {
            // Busy is cleared and insert re-enabled before the message, so the user can retry
            // after an engine error.
            setBusy(false);
            m_insert->setEnabled(true);
            showFailure(e.number(), e.text());
            return;
        }
    }
    setBusy(false);
    // The entries are in the journal now; the grid shows what is left to post: nothing.
    fillGrid();
    // Lists the numbers of entries an earlier exchange had already posted, which this one left
    // out.
    if (!outcome.skipped.isEmpty()) {
        QStringList numbers;
        for (qint64 n : outcome.skipped)
            numbers.append(QString::number(n));
        m_env.messages.message(
            this,
            QStringLiteral("Los apuntes %1 de la PDA ya se pasaron a Hacendo en un intercambio "
                           "anterior que no pudo vaciar la PDA; no se han vuelto a pasar.")
                .arg(numbers.join(QStringLiteral(", "))),
            QStringLiteral("Hacendo"), widgets::Icon::Information);
    }
    // When the handheld could not be emptied, the insert may be tried again: it posts
    // nothing twice and sends the empty table once more.
    const bool sent = resultShown(outcome.sendResult);
    // Insert stays available only when sending back failed, so the user can retry the send.
    m_insert->setEnabled(!sent);
    if (sent)
        m_env.messages.message(this, QStringLiteral("Descarga Correcta"));
}

} // namespace hacendo::handheld
