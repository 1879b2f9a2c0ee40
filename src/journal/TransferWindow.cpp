#include "journal/TransferWindow.h"

#include "books/AppState.h"
#include "books/History.h"
#include "data/Regional.h"
#include "journal/BusyWork.h"
#include "widgets/FieldChecks.h"
#include "widgets/Grid.h"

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

    // The first date must be typed in full; the last only has to be a date until the
    // transfer itself asks for it in full.
    m_checks->onLeave(m_fechaini, [this] { return widgets::IsFullDate(m_fechaini->text()); });
    m_checks->onLeave(m_fechafin, [this] { return regional::IsDate(m_fechafin->text()); });
    m_checks->enterMovesOn({m_fechaini, m_fechafin, m_option1, m_option2});
    m_checks->selectAllOnEntry({m_fechaini, m_fechafin});

    connect(m_descargar, &QPushButton::clicked, this, &TransferWindow::transfer);
    connect(m_salir, &QPushButton::clicked, this, &ChildWindow::unload);
}

void TransferWindow::transfer() {
    const std::optional<widgets::DateRange> range = widgets::TypedRange(m_fechaini, m_fechafin);
    if (!range)
        return;
    const books::Book from = m_option1->isChecked() ? books::Book::Journal : books::Book::History;
    BusyWork busy(m_env, this, m_indica, {m_descargar, m_salir});
    busy.run(QStringLiteral("No se han pasado los apuntes."), [&](const books::Progress& progress) {
        books::MoveEntries(companyDb(), from, range->first, range->last, progress);
    });
}

} // namespace hacendo::journal
