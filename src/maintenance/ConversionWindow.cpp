/*
 * Offers a window that takes the version 1.5 data over into the open company. Convertir runs
 * convert, which finds the old file in the program folder and converts it at the company's euro
 * rate under a wait cursor. Any EngineError becomes a message, and the window closes whether or
 * not the conversion succeeded.
 */
#include "maintenance/ConversionWindow.h"

#include "books/AppState.h"
#include "data/EngineError.h"
#include "maintenance/Conversion.h"
#include "widgets/MessageService.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hacendo::maintenance {

ConversionWindow::ConversionWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("form_conver"), QStringLiteral("Convertir Hacendo 1.5")) {
    auto* label = new QLabel(QStringLiteral("Esta utilidad sirve para convertir los datos de "
                                            "Hacendo 1.5 a la versión actual"),
                             this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMinimumWidth(360);
    auto* convert = new QPushButton(QStringLiteral("Convertir"), this);
    convert->setObjectName(QStringLiteral("SSCommand1"));
    auto* exit = new QPushButton(QStringLiteral("Salir"), this);
    exit->setObjectName(QStringLiteral("SSCommand2"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(convert);
    buttons->addWidget(exit);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(18);
    layout->addWidget(label);
    layout->addLayout(buttons);

    connect(convert, &QPushButton::clicked, this, &ConversionWindow::convert);
    connect(exit, &QPushButton::clicked, this, &ChildWindow::unload);
}

void ConversionWindow::convert() {
    books::Company& company = *m_env.state.company;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    try {
        // When no version 1.5 file is found, the empty name still reaches the conversion, and its
        // FileNotFound error becomes the missing-file message below.
        ConvertVersionOneData(company.db(), FindVersionOneFile(m_env.state.ProgramDir),
                              company.currency().EuroRate);
    } catch (const data::EngineError& e) {
        // Why it failed follows the message, so the user knows what to put right.
        failure = e.number() == data::EngineError::FileNotFound
                      ? MissingSourceText()
                      : ConversionFailedText() + QStringLiteral("\n\n") + e.text();
    }
    // The cursor is restored only after the try block, so any message box that follows shows the
    // normal cursor.
    QApplication::restoreOverrideCursor();
    // An empty failure means the conversion finished, and the window closes without a message.
    if (!failure.isEmpty())
        m_env.messages.message(this, failure);
    // The window closes after every attempt, so another try means opening it again.
    unload();
}

} // namespace hacendo::maintenance
