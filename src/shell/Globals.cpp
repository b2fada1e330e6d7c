/*
 * Defines the shell's shared globals and the two helpers that remember the last report folder and
 * choose the folder where report file dialogs open.
 */
#include "shell/Globals.h"
#include <QDir>
#include <QFileInfo>

namespace shell {

int CurrentUserKey = -1;
int PendingInsertTool = -1;
QString LastReportFile;
QString ReportsStartDir;
QString LastReportDir;
bool OpenDataSetAtSQLPage = false;
std::array<QString, 5> StatusPanelTexts = {
    QStringLiteral("| Podgląd 100 % | "),        QStringLiteral("F10 - wyrównywanie | "),
    QStringLiteral("F11 - podgląd wydruku  | "), QStringLiteral("F12 - manager raportu  |"),
    QStringLiteral("Ctrl+S - zapis raportu |"),
};

void NoteReportFile(const QString& fileName)
{
    if (!fileName.isEmpty())
        LastReportDir = QFileInfo(fileName).absolutePath();
}

QString ReportsDialogFolder()
{
    // Tried in this order, so an existing start folder wins over the last-used one; an empty or
    // missing folder is skipped.
    for (const QString& folder : {ReportsStartDir, LastReportDir})
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    return QDir::homePath();
}

} // namespace shell
