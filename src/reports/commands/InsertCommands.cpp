// The insert commands: each arms the insertion of one report control class for the next click.
#include "GUI/Commands.h"
#include "reports/commands/CommandGroups.h"
#include "reports/commands/QrAppActionForm.h"
#include <utility>

void RegisterInsertCommands(gui::TActionList& list)
{
    // command name and the control's code in the table of report-control classes
    static const std::pair<const char*, int> commands[] = {
        {"acSubDetail", 0},       {"acLoopBand", 1},      {"acStringsBand", 2},
        {"acChildBand", 4},       {"acBand", 3},          {"acGroupBand", 5},
        {"acLabel", 6},           {"acDbLabel", 7},       {"acExpression", 8},
        {"acSysData", 9},         {"acMemo", 10},         {"acExpressionMemo", 11},
        {"acDbRichText", 13},     {"acRichText", 12},     {"acShape", 14},
        {"acImage", 15},          {"acDbImage", 16},      {"acDbChart", 17},
        {"acLinkHttp", 19},       {"acGrid", 20},         {"acBtnCustomer", 21},
        {"acBtnDeliver", 22},     {"acBtnEmployee", 23},  {"acBtnStockItem", 24},
        {"acBtnServiceItem", 25}, {"acBtnSkppItem", 26},  {"acBtnStock", 27},
        {"acBtnProject", 28},     {"acBtnAlgorithm", 29}, {"acBtnMrpPlan", 30},
        {"acBtnAccountItem", 31}, {"acBtnMachine", 32},   {"acBtnAdd", 33},
        {"acBtnEdit", 34},        {"acBtnDelete", 35},    {"acBtnSave", 36},
    };
    for (const auto& [name, code] : commands)
        list.add(QString::fromLatin1(name), [code = code](QObject*) { SetPendingInsertTool(code); });
}
