/*
 * Builds the window that moves the entries dated within a range between the journal and the
 * history, then reports how many moved. The constructor lays out two date boxes, two radio buttons
 * that choose the direction, a progress bar and two buttons, and hands the date boxes to
 * FieldChecks. transfer reads the range and runs books::MoveEntries inside BusyWork, which is
 * given the progress bar. The message built by TransferResult is shown only when that run
 * succeeds.
 */
#include "journal/TransferWindow.h"

#include "books/AppState.h"
#include "books/History.h"
#include "data/Regional.h"
#include "journal/BusyWork.h"
#include "widgets/FieldChecks.h"
#include "widgets/Grid.h"
#include "widgets/MessageService.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace hacendo::journal {

TransferWindow::TransferWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("form_descar"),
                  QStringLiteral("Descarga Apuntes a Historico")),
      m_from(new QLineEdit(this)), m_to(new QLineEdit(this)),
      m_toHistory(new QRadioButton(QStringLiteral("De Fichero a Historico"), this)),
      m_toJournal(new QRadioButton(QStringLiteral("De Historico a Fichero"), this)),
      m_transfer(new QPushButton(QStringLiteral("&Descargar"), this)),
      m_exit(new QPushButton(QStringLiteral("&Salir"), this)), m_progress(new QProgressBar(this)),
      m_checks(new widgets::FieldChecks(this)) {
    m_from->setObjectName(QStringLiteral("fechaini"));
    m_to->setObjectName(QStringLiteral("Fechafin"));
    m_toHistory->setObjectName(QStringLiteral("Option1"));
    m_toJournal->setObjectName(QStringLiteral("Option2"));
    m_transfer->setObjectName(QStringLiteral("SSCommand2"));
    m_exit->setObjectName(QStringLiteral("SSCommand1"));
    m_progress->setObjectName(QStringLiteral("Indica"));
    m_progress->setValue(0);
    // Ten characters is the length of a dd/mm/yyyy date; the width is given in twips and converted
    // to pixels.
    for (QLineEdit* box : {m_from, m_to}) {
        box->setMaxLength(10);
        box->setFixedWidth(widgets::TwipsToPixels(1400));
    }
    // By default the range runs from the first of January of the current year up to today.
    m_from->setText(QStringLiteral("01/01/") + QString::number(QDate::currentDate().year()));
    m_to->setText(widgets::TodayText());
    // Checked by default, so an untouched window moves entries from the journal to the history.
    m_toHistory->setChecked(true);

    auto* label1 = new QLabel(QStringLiteral("Fecha Inicial"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setBuddy(m_from);
    auto* label2 = new QLabel(QStringLiteral("Fecha Final"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setBuddy(m_to);
    auto* dates = new QGridLayout;
    dates->addWidget(label1, 0, 0);
    dates->addWidget(m_from, 0, 1);
    dates->addWidget(m_toHistory, 0, 2);
    dates->addWidget(label2, 1, 0);
    dates->addWidget(m_to, 1, 1);
    dates->addWidget(m_toJournal, 1, 2);
    dates->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_transfer);
    buttons->addStretch();
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(dates);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    setFocusProxy(m_from);
    setTabOrder(m_from, m_to);
    setTabOrder(m_to, m_toHistory);
    setTabOrder(m_toHistory, m_toJournal);
    setTabOrder(m_toJournal, m_transfer);
    setTabOrder(m_transfer, m_exit);

    // The date checks get the environment's message service; Enter moves on through both boxes and
    // both radio buttons.
    m_checks->dateBoxes(m_env.messages, {m_from, m_to});
    m_checks->enterMovesOn({m_from, m_to, m_toHistory, m_toJournal});
    m_checks->selectAllOnEntry({m_from, m_to});

    connect(m_transfer, &QPushButton::clicked, this, &TransferWindow::transfer);
    connect(m_exit, &QPushButton::clicked, this, &ChildWindow::unload);
}

// Builds one of three sentences from the count: none, exactly one, or many. The many form groups
// the count with the pattern shown. Both range ends use dd/mm/yyyy. For example, 1234 entries
// moved to History give the grouped count, then "apuntes pasados al Histórico", then the range in
// parentheses.
QString TransferResult(qint64 moved, books::Book to, const QDate& first, const QDate& last) {
    const QString range =
        QStringLiteral("del %1 al %2")
            .arg(regional::Format(first, u"dd/mm/yyyy"), regional::Format(last, u"dd/mm/yyyy"));
    const QString book =
        to == books::Book::History ? QStringLiteral("al Histórico") : QStringLiteral("al Diario");
    if (moved == 0)
        return QStringLiteral("No hay apuntes %1 que pasar %2.").arg(range, book);
    if (moved == 1)
        return QStringLiteral("1 apunte pasado %1 (%2).").arg(book, range);
    return QStringLiteral("%1 apuntes pasados %2 (%3).")
        .arg(regional::Format(double(moved), u"###,###,###,##0"), book, range);
}

void TransferWindow::transfer() {
    // Returns without doing anything more when the two boxes don't give a usable range.
    const std::optional<widgets::DateRange> range = widgets::TypedRange(m_from, m_to);
    if (!range)
        return;
    // The checked radio button names the destination, so the source is the other book: "De Fichero
    // a Historico" checked means the source is Journal.
    const books::Book from = m_toHistory->isChecked() ? books::Book::Journal : books::Book::History;
    // The transfer and exit buttons are handed to BusyWork along with the progress bar while the
    // move runs.
    BusyWork busy(m_env, this, m_progress, {m_transfer, m_exit});
    qint64 moved = 0;
    // When run reports that the work did not complete, no result message follows. Its first
    // argument is the text BusyWork is given for that case.
    if (!busy.run(
            QStringLiteral("No se han pasado los apuntes."), [&](const books::Progress& progress) {
                moved = books::MoveEntries(companyDb(), from, range->first, range->last, progress);
            }))
        return;
    // The destination is named as the other book of `from`, which mirrors the radio-button choice
    // made above.
    m_env.messages.message(
        this, TransferResult(moved, books::OtherBook(from), range->first, range->last));
}

} // namespace hacendo::journal
