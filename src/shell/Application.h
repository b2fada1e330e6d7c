// The program's application object and the end of the program by a signal.
#pragma once
#include <QApplication>

namespace shell {

// An exception that an event handler, slot or timer lets through is shown by the common
// exception reporter; the program goes on.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Whether a session's locale (LC_ALL, LC_MESSAGES or LANG) names a language: C and POSIX do not.
// A session without one shows Qt's dialogs in Polish (messages and dates; numbers as they were).
bool SessionNamesALanguage(const QByteArray& locale);

// Every window of the program shows the program's icon (the one its desktop entry names).
void UseProgramIcon();

// Qt's own dialogs and buttons (file, print, questions) speak Polish, as the program does;
// false when Qt's Polish translation is not installed.
bool InstallQtTranslations();

// SIGTERM and SIGINT end the program the way a close does, without questions: every event
// loop returns and EndRequested() turns true. A second signal while ending ends the process
// at once. Call again after a library has put handlers of its own in place (the Firebird
// client does at its first attach); needs the application object.
void InstallEndSignals();
bool EndRequested();

} // namespace shell
