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
      m_fechaini(new QLineEdit(this)), m_fechafin(new QLineEdit(this)),
      m_option1(new QRadioButton(QStringLiteral("De Fichero a Historico"), this)),
      m_option2(new QRadioButton(QStringLiteral("De Historico a Fichero"), this)),
      m_descargar(new QPushButton(QStringLiteral("&Descargar"), this)),
      m_salir(new QPushButton(QStringLiteral("&Salir"), this)), m_indica(new QProgressBar(this)),
      m_checks(new widgets::FieldChecks(this)) {
    m_fechaini->setObjectName(QStringLiteral("fechaini"));
    m_fechafin->setObjectName(QStringLiteral("Fechafin"));
    m_option1->setObjectName(QStringLiteral("Option1"));
    m_option2->setObjectName(QStringLiteral("Option2"));
    m_descargar->setObjectName(QStringLiteral("SSCommand2"));
    m_salir->setObjectName(QStringLiteral("SSCommand1"));
    m_indica->setObjectName(QStringLiteral("Indica"));
    m_indica->setValue(0);
    for (QLineEdit* box : {m_fechaini, m_fechafin}) {
        box->setMaxLength(10);
        box->setFixedWidth(widgets::TwipsToPixels(1400));
    }
    m_fechaini->setText(QStringLiteral("01/01/") + QString::number(QDate::currentDate().year()));
    m_fechafin->setText(widgets::TodayText());
    m_option1->setChecked(true);

    auto* label1 = new QLabel(QStringLiteral("Fecha Inicial"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setBuddy(m_fechaini);
    auto* label2 = new QLabel(QStringLiteral("Fecha Final"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setBuddy(m_fechafin);
    auto* dates = new QGridLayout;
    dates->addWidget(label1, 0, 0);
    dates->addWidget(m_fechaini, 0, 1);
    dates->addWidget(m_option1, 0, 2);
    dates->addWidget(label2, 1, 0);
    dates->addWidget(m_fechafin, 1, 1);
    dates->addWidget(m_option2, 1, 2);
    dates->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_descargar);
    buttons->addStretch();
    buttons->addWidget(m_salir);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(dates);
    layout->addWidget(m_indica);
    layout->addLayout(buttons);
    setFocusProxy(m_fechaini);
    setTabOrder(m_fechaini, m_fechafin);
    setTabOrder(m_fechafin, m_option1);
    setTabOrder(m_option1, m_option2);
    setTabOrder(m_option2, m_descargar);
    setTabOrder(m_descargar, m_salir);

    m_checks->dateBoxes(m_env.messages, {m_fechaini, m_fechafin});
    m_checks->enterMovesOn({m_fechaini, m_fechafin, m_option1, m_option2});
    m_checks->selectAllOnEntry({m_fechaini, m_fechafin});

    connect(m_descargar, &QPushButton::clicked, this, &TransferWindow::transfer);
    connect(m_salir, &QPushButton::clicked, this, &ChildWindow::unload);
}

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
    const std::optional<widgets::DateRange> range = widgets::TypedRange(m_fechaini, m_fechafin);
    if (!range)
        return;
    const books::Book from = m_option1->isChecked() ? books::Book::Journal : books::Book::History;
    BusyWork busy(m_env, this, m_indica, {m_descargar, m_salir});
    qint64 moved = 0;
    if (!busy.run(
            QStringLiteral("No se han pasado los apuntes."), [&](const books::Progress& progress) {
                moved = books::MoveEntries(companyDb(), from, range->first, range->last, progress);
            }))
        return;
    m_env.messages.message(
        this, TransferResult(moved, books::OtherBook(from), range->first, range->last));
}

} // namespace hacendo::journal
