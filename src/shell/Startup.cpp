#include "shell/Startup.h"
#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/MessageBoxText.h"
#include "shell/Application.h"
#include "shell/Banner.h"
#include "shell/FileHandoff.h"
#include "shell/FormProgress.h"
#include "shell/Komunikaty.h"
#include "shell/Log.h"
#include "shell/MainHooks.h"
#include "shell/Splash.h"
#include "shell/StartMode.h"
#include "shell/fmain.h"
#include <QApplication>
#include <QFileInfo>
#include <QLocalServer>
#include <QMessageBox>
#include <memory>

namespace shell {

namespace {
// The error box that ends the start when nothing of the program's own handles the failure.
void showFatal(const QString& text)
{
    platform::ask(platform::Question{QStringLiteral("error"), kAppTitle, text, {}}, [&] {
        QMessageBox box(QMessageBox::Critical, kAppTitle, QString(), QMessageBox::Ok);
        platform::setFittedText(box, text);
        box.exec();
        return platform::Answer{1, {}, {}};
    });
}
} // namespace

int RunApplication(const QStringList& parameters)
{
    InstallEndSignals();
    InstallMessageDialog();
    if (!InstallQtTranslations())
        qCWarning(lcShell) << "Qt's Polish translation is not installed";
    try {
        ParseCommandLine(parameters);
    } catch (const std::exception& e) {
        showFatal(QString::fromUtf8(e.what()));
        return 1;
    }
    QApplication::setApplicationDisplayName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("tolvidar"));
    // A report file opened from the desktop while the program runs goes to the running copy.
    const QString suffix = parameters.size() == 1 ? QFileInfo(parameters.first()).suffix().toLower() : QString();
    if (StartMode == 0 && (suffix == QLatin1String("rap") || suffix == QLatin1String("szb"))) {
        try {
            if (HandOffToRunningCopy(parameters.first()))
                return 0;
        } catch (const std::exception& e) {
            showFatal(QString::fromUtf8(e.what()));
            return 1;
        }
    }
    // What a killed run left beside the files it wrote; not by a copy that only handed a file on.
    platform::removeRecordedLeftovers();
    try {
        if (!ShowSplash() || EndRequested())
            return 0; // the boot-file dialog was cancelled
    } catch (const std::exception& e) {
        if (EndRequested())
            return 0; // a signal interrupted the start
        showFatal(QString::fromUtf8(e.what()));
        return 1;
    }
    // The Firebird client has put its own signal handlers in place.
    InstallEndSignals();
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TFormProgress> formProgress;
    try {
        main = std::make_unique<TfrmMain>(parameters);
        if (Hooks().mainWindowCreated)
            Hooks().mainWindowCreated(main.get());
        formProgress = std::make_unique<TFormProgress>(main.get());
    } catch (const std::exception& e) {
        showFatal(QString::fromUtf8(e.what()));
        return 1;
    }
    main->show();
    TfrmMain* window = main.get();
    const std::unique_ptr<QLocalServer> handoff = ListenForHandedFiles([window](const QString& file) {
        window->DropFiles({file});
        window->raise();
        window->activateWindow();
    });
    const int code = EndRequested() ? 0 : QApplication::exec();
    if (EndRequested())
        main->CloseWithoutQuestions();
    return code;
}

} // namespace shell
