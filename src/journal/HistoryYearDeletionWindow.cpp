#include "journal/HistoryYearDeletionWindow.h"

#include "books/AppState.h"
#include "books/History.h"
#include "data/Regional.h"
#include "journal/BusyWork.h"
#include "widgets/FieldChecks.h"
#include "widgets/Grid.h"
#include "widgets/Guard.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace hacendo::journal {

namespace {

// A year box holds a year when it reads as a number of four characters or more.
bool looksLikeYear(const QString& text) {
    return text.size() >= 4 && regional::IsNumeric(text);
}

// The calendar year the text names; 0 for a number no date can carry (the year then has no
// entries).
int yearOf(const QString& text) {
    const std::optional<double> number = regional::ToNumber(text);
    if (!number || *number != std::floor(*number) || *number < 1 || *number > 9999)
        return 0;
    return int(*number);
}

} // namespace

HistoryYearDeletionWindow::HistoryYearDeletionWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("fbor_his"),
                  QStringLiteral("Eliminación Apuntes de Histórico")),
      m_fechaini(new QLineEdit(this)),
      m_descargar(new QPushButton(QStringLiteral("&Descargar"), this)),
      m_salir(new QPushButton(QStringLiteral("&Salir"), this)), m_indica(new QProgressBar(this)),
      m_checks(new widgets::FieldChecks(this)) {
    m_fechaini->setObjectName(QStringLiteral("fechaini"));
    m_fechaini->setMaxLength(4);
    m_fechaini->setFixedWidth(widgets::TwipsToPixels(900));
    m_fechaini->setText(QString::number(QDate::currentDate().year()));
    m_descargar->setObjectName(QStringLiteral("SSCommand2"));
    m_salir->setObjectName(QStringLiteral("SSCommand1"));
    m_indica->setObjectName(QStringLiteral("indica"));
    m_indica->setValue(0);

    auto* label1 = new QLabel(QStringLiteral("Seleccione Año"), this);
    label1->setObjectName(QStringLiteral("label1"));
    label1->setBuddy(m_fechaini);
    auto* year = new QHBoxLayout;
    year->addWidget(label1);
    year->addWidget(m_fechaini);
    year->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_descargar);
    buttons->addStretch();
    buttons->addWidget(m_salir);
    // The window is small: wide enough that its caption, which says what it deletes, is
    // read whole in the title bar (the icon and the close button take the rest).
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 120);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(year);
    layout->addWidget(m_indica);
    layout->addLayout(buttons);
    setFocusProxy(m_fechaini);
    setTabOrder(m_fechaini, m_descargar);
    setTabOrder(m_descargar, m_salir);

    m_checks->onLeave(m_fechaini, [this] { return looksLikeYear(m_fechaini->text()); });
    m_checks->enterMovesOn({m_fechaini});
    m_checks->selectAllOnEntry({m_fechaini});

    connect(m_descargar, &QPushButton::clicked, this, &HistoryYearDeletionWindow::deleteYear);
    connect(m_salir, &QPushButton::clicked, this, &ChildWindow::unload);
}

void HistoryYearDeletionWindow::deleteYear() {
    const QString typed = m_fechaini->text();
    if (!looksLikeYear(typed)) {
        m_fechaini->setFocus();
        return;
    }
    const int year = yearOf(typed);
    qint64 count = 0;
    if (!widgets::Guarded(m_env.messages, this,
                          [&] { count = books::CountHistoryYear(companyDb(), year); }))
        return;
    if (count == 0) {
        m_env.messages.message(this, QStringLiteral("No hay registros a eliminar"));
        return;
    }
    // Nothing else in the program throws entries away for good: say how many, and of which
    // year, before they go.
    const QString question =
        count == 1
            ? QStringLiteral("Se va a eliminar 1 apunte del histórico de %1. ¿Continuar?").arg(year)
            : QStringLiteral("Se van a eliminar %1 apuntes del histórico de %2. ¿Continuar?")
                  .arg(regional::Format(double(count), u"###,###,###,##0"), QString::number(year));
    if (m_env.messages.message(this, question, QStringLiteral("Hacendo"), widgets::Icon::Question,
                               widgets::Buttons::YesNo) != widgets::Answer::Yes)
        return;
    BusyWork busy(m_env, this, m_indica, {m_descargar, m_salir});
    busy.run(QStringLiteral("No se han eliminado los apuntes."),
             [&](const books::Progress& progress) {
                 books::DeleteHistoryYear(companyDb(), year, progress, m_env.state.Today());
             });
}

} // namespace hacendo::journal
