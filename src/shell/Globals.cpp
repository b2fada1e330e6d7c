#include "shell/Globals.h"

namespace shell {

int CurrentUserKey = -1;
int PendingInsertTool = -1;
QString LastReportFile;
QString ReportsStartDir;
bool OpenDataSetAtSQLPage = false;
std::array<QString, 5> StatusPanelTexts = {
    QStringLiteral("| Podgląd 100 % | "),        QStringLiteral("F10 - wyrównywanie | "),
    QStringLiteral("F11 - podgląd wydruku  | "), QStringLiteral("F12 - manager raportu  |"),
    QStringLiteral("Ctrl+S - zapis raportu |"),
};

} // namespace shell
