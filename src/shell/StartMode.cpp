/*
 * Holds the start-up values read from the command line and clears them for a new start.
 * ParseCommandLine matches switches without regard to case, and the last recognised switch sets
 * StartMode. The -sl and -rsl switches also take the next three parameters as user, password and
 * report file.
 */
#include "shell/StartMode.h"
#include <stdexcept>

namespace shell {

int StartMode = 0;
bool SilentLogin = false;
QString SilentLoginUser;
QString SilentLoginPassword;
QString CommandLineReportFile;

void ResetStartValues()
{
    StartMode = 0;
    SilentLogin = false;
    SilentLoginUser.clear();
    SilentLoginPassword.clear();
    CommandLineReportFile.clear();
}

void ParseCommandLine(const QStringList& parameters)
{
    try {
        const auto param = [&](qsizetype i) { return i < parameters.size() ? parameters.at(i) : QString(); };
        // Every parameter is examined, values after -sl/-rsl included: the last switch decides the mode.
        for (qsizetype i = 0; i < parameters.size(); ++i) {
            const QString p = parameters.at(i).toLower();
            if (p == QLatin1String("-r"))
                StartMode = 1;
            else if (p == QLatin1String("-u"))
                StartMode = 2;
            else if (p == QLatin1String("-d"))
                StartMode = 4;
            else if (p == QLatin1String("-l"))
                StartMode = 3;
            else if (p == QLatin1String("-ur"))
                StartMode = 5;
            else if (p == QLatin1String("-sl") || p == QLatin1String("-rsl")) {
                // For example, "-sl user" gives mode 7 with an empty password and file, because
                // parameters past the end read as empty.
                StartMode = p == QLatin1String("-sl") ? 7 : 6;
                SilentLogin = true;
                SilentLoginUser = param(i + 1);
                SilentLoginPassword = param(i + 2);
                CommandLineReportFile = param(i + 3);
            }
        }
    } catch (...) {
        // Any exception raised while parsing becomes this single message, which the start-up
        // shows.
        throw std::runtime_error("Nieprawidłowe parametry wejściowe!");
    }
}

} // namespace shell
