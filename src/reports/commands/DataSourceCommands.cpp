// The data-source commands: the query of the report's first data source and the list of its data sources.
#include "GUI/Commands.h"
#include "reports/commands/CommandGroups.h"
#include "reports/wizards/DataSoursList.h"
#include "reports/wizards/DataSourceEditing.h"

void RegisterDataSourceCommands(gui::TActionList& list)
{
    list.add(QStringLiteral("acQuery"), [](QObject*) { EditFirstDataSource(TFirstSourceEdit::Command); });
    list.add(QStringLiteral("acDataSet"), [](QObject*) {
        ShowDataSourceList();
        RepaintMainWindow();
    });
}
