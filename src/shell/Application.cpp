#include "shell/Application.h"
#include "shell/QrSlave.h"
#include <QHash>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTranslator>
#include <csignal>
#include <cerrno>
#include <clocale>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace shell {

namespace {

int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_signalled = 0;
bool g_endRequested = false;
// Woken by the first signal: the event loop gets kGraceSeconds to close, then the process ends.
sem_t g_watchdog;
volatile std::sig_atomic_t g_watching = 0;
constexpr unsigned kGraceSeconds = 3;

extern "C" void onEndSignal(int signal)
{
    if (g_signalled) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_signalled = signal;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    if (g_watching)
        sem_post(&g_watchdog);
}

// A screen's thread busy with a long step never reads the pipe: the process ends without it. Every
// file a user keeps is written through a temporary and a rename, so none is left half written; the
// temporaries left go when their files are next written.
void StartWatchdog()
{
    if (sem_init(&g_watchdog, 0, 0) != 0)
        return;
    g_watching = 1;
    std::thread([] {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        while (sem_wait(&g_watchdog) != 0) {
        }
        ::sleep(kGraceSeconds);
        ::_exit(128 + g_signalled);
    }).detach();
}

// A session without XDG_RUNTIME_DIR (a plain X start, su) gets a private runtime folder, as Qt
// would make with a warning at every start.
int& PrepareRuntimeDir(int& argc)
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return argc;
    const QByteArray tmp = qEnvironmentVariableIsEmpty("TMPDIR") ? QByteArray("/tmp") : qgetenv("TMPDIR");
    QByteArray dir = tmp + "/runtime-" + QByteArray::number(::getuid());
    struct stat st {};
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST)
        return argc;
    // Only a folder of our own that nobody else can enter will do.
    if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & 0077) != 0)
        return argc;
    qputenv("XDG_RUNTIME_DIR", dir);
    return argc;
}

// Set while the C library's locale is to be put back after Qt read the Polish one.
bool g_polishInterface = false;

// Qt's dialogs (file types, sizes and dates of the file dialogs) follow the session's language;
// a session that names none (C, POSIX) gets Polish messages and dates, as the program speaks
// Polish. Numbers keep the session's format.
int& PrepareEnvironment(int& argc)
{
    PrepareRuntimeDir(argc);
    const QByteArray language = qgetenv("LC_ALL").isEmpty()
                                    ? (qgetenv("LC_MESSAGES").isEmpty() ? qgetenv("LANG") : qgetenv("LC_MESSAGES"))
                                    : qgetenv("LC_ALL");
    if (qEnvironmentVariableIsEmpty("LC_ALL") && !SessionNamesALanguage(language)) {
        qputenv("LC_MESSAGES", "pl_PL.UTF-8");
        qputenv("LC_TIME", "pl_PL.UTF-8");
        g_polishInterface = true;
    }
    return argc;
}

// Texts of Qt's dialogs that Qt's Polish translation lacks.
class TQtTextsFallback : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char*, const char* sourceText, const char*, int) const override
    {
        static const QHash<QByteArray, QString> texts = {
            {"Pages", QStringLiteral("Strony")},
            {"Advanced", QStringLiteral("Zaawansowane")},
        };
        return texts.value(QByteArray(sourceText));
    }
    bool isEmpty() const override { return false; }
};

void endRequested()
{
    char buffer[16];
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
    g_endRequested = true;
    // Every running event loop returns, and new ones (a dialog's) return at once.
    QCoreApplication::exit(0);
}

} // namespace

bool SessionNamesALanguage(const QByteArray& locale)
{
    return !locale.isEmpty() && locale != "C" && locale != "POSIX" && !locale.startsWith("C.");
}

TApplication::TApplication(int& argc, char** argv) : QApplication(PrepareEnvironment(argc), argv)
{
    // The C library keeps the session's own locale (drivers read and write text through it);
    // Qt has read the Polish one for its dialogs.
    if (g_polishInterface && !std::setlocale(LC_ALL, "C.UTF-8"))
        std::setlocale(LC_ALL, "C");
    UseProgramIcon();
}

void UseProgramIcon()
{
    // The icon the program's desktop entry names, from the icon theme the scripts install when
    // the desktop's own theme lacks it.
    const QString name = QStringLiteral("applications-office");
    if (!QIcon::hasThemeIcon(name)) {
        // A session without a desktop of its own (a plain X server) knows no icon folders and no
        // theme: the system's icon folders and the theme the scripts install serve.
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                            QStringLiteral("icons"), QStandardPaths::LocateDirectory))
            if (!paths.contains(dir))
                paths << dir;
        QIcon::setThemeSearchPaths(paths);
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        if (!QIcon::hasThemeIcon(name))
            QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
    QApplication::setWindowIcon(QIcon::fromTheme(name));
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportException();
        return false;
    }
}

bool InstallQtTranslations()
{
    // Searched after Qt's own translation, for what that lacks.
    QCoreApplication::installTranslator(new TQtTextsFallback(qApp));
    auto* translator = new QTranslator(qApp);
    if (!translator->load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void InstallEndSignals()
{
    if (g_pipe[0] < 0) {
        if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        StartWatchdog();
        auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, &endRequested);
    }
    struct sigaction action = {};
    action.sa_handler = &onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool EndRequested()
{
    return g_endRequested;
}

} // namespace shell
