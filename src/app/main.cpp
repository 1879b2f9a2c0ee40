#include "app/CommandLine.h"
#include "books/AppState.h"
#include "shell/Icons.h"
#include "shell/Startup.h"
#include "widgets/MessageService.h"

#include <QApplication>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler g_qtHandler = nullptr;
QString g_program;

void print(FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

// While Qt opens its platform, a failure there is fatal to Qt and would abort the process
// with a core dump and a hint to reinstall. The user is told what to do instead.
void platformStartHandler(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    if (type != QtFatalMsg) {
        if (g_qtHandler)
            g_qtHandler(type, context, message);
        return;
    }
    print(stderr, hacendo::app::DisplayFailedText(g_program, hacendo::app::ProgramOrigin()));
    std::fflush(stdout);
    std::_Exit(EXIT_FAILURE);
}

QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

int main(int argc, char** argv) {
    const QStringList arguments = argumentsOf(argc, argv);
    g_program = arguments.value(0, QStringLiteral("hacendo"));
    const hacendo::app::Request request = hacendo::app::RequestFrom(arguments);
    switch (request.kind) {
    case hacendo::app::Request::Version:
        print(stdout, hacendo::app::VersionText());
        return EXIT_SUCCESS;
    case hacendo::app::Request::Help:
        print(stdout, hacendo::app::HelpText(g_program));
        return EXIT_SUCCESS;
    case hacendo::app::Request::Refused:
        // The status of a command line that could not be used, as other programs give it.
        print(stderr, hacendo::app::RefusedText(g_program, request.argument));
        return 2;
    case hacendo::app::Request::Run:
        break;
    }
    if (!hacendo::app::HasDisplay(arguments)) {
        print(stderr, hacendo::app::NoDisplayText(g_program, hacendo::app::ProgramOrigin()));
        return EXIT_FAILURE;
    }

    hacendo::app::SilenceQtMessages();
    g_qtHandler = qInstallMessageHandler(platformStartHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(g_qtHandler);
    QApplication::setApplicationName(QStringLiteral("Hacendo"));
    QApplication::setApplicationVersion(QStringLiteral(HACENDO_VERSION));
    // Lets the desktop match the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(HACENDO_APP_ID));
    QApplication::setWindowIcon(hacendo::shell::ProgramIcon());
    // The program speaks Spanish, and so do Qt's own dialogs where their translation is there.
    const std::unique_ptr<QTranslator> qtSpanish = hacendo::startup::InstallQtSpanish();

    hacendo::widgets::DialogMessageService messages;
    hacendo::AppState state;
    // The number conventions are the system's, read once here.
    state.regional.set(hacendo::regional::Settings::FromEnvironment());
    int result = 1;
    if (hacendo::startup::Main(state, messages, [] { QCoreApplication::exit(0); }))
        result = QApplication::exec();

    // The windows go before the state they read.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows.append(w);
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    return result;
}
