// The places (a server and port, or a file) a report's data sets reach. Those an alias of the user or
// boot.xml names are reached without a word; any other only after the user, asked once per report
// (when it is opened, or when such a data set first opens), agreed. The answer stays with the report.
#pragma once
#include <QString>

class TComponent;
class TCustomADODataSet;

namespace shell {

// Asks about the data sets the report owns whose places neither an alias nor boot.xml names and that
// no earlier answer for this report covers; reportName names the report in the question.
void AskReportPlaces(TComponent& report, const QString& reportName);

// Whether the data set may reach its place: an alias or boot.xml names it, the user agreed for its
// report, or it leads nowhere the program would connect anyway (the connection says why). Asks
// first when nothing was answered for it yet.
bool ReportPlaceAgreed(TCustomADODataSet& dataSet);

} // namespace shell
