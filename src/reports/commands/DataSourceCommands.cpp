// The data-source commands: the query of the report's first data source and the list of its data sources.
#include "GUI/Commands.h"
#include "reports/commands/CommandGroups.h"
#include "reports/commands/QrAppActionForm.h"
#include "reports/wizards/DataSoursList.h"
#include "reports/QuickRepExt.h"
#include "reports/wizards/DataSourceEditing.h"
#include <QFileInfo>

void RegisterDataSourceCommands(gui::TActionList& list)
{
    list.add(QStringLiteral("acQuery"), [](QObject*) {
        // Declined when a package was the file opened last and the report's queries are not remote.
        const TQuickRepExt* report = ActiveReport();
        if (report && QFileInfo(LastOpenedFileName()).suffix().toUpper() == QLatin1String("OLP")
            && !report->isRemoteDS())
            return;
        EditFirstDataSource(TFirstSourceEdit::Command);
    });
    list.add(QStringLiteral("acDataSet"), [](QObject*) {
        ShowDataSourceList();
        RepaintMainWindow();
    });
}
