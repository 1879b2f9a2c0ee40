#include "data/AppState.h"
#include "shell/Startup.h"
#include "widgets/MessageService.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hacendo"));
    QApplication::setApplicationVersion(QStringLiteral("4.0"));

    hacendo::widgets::DialogMessageService messages;
    hacendo::AppState state;
    int result = 1;
    if (hacendo::startup::Main(state, messages))
        result = QApplication::exec();

    // The windows go before the state they read.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows.append(w);
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    return result;
}
