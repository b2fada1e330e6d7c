// The places (a server and port, or a file) a report's data sets reach. Those an alias of the user or
// boot.xml names are reached without a word; any other only after the user, asked once per report
// (when the first of its data sets opens, about all of them), agreed. The answer stays with the report.
// A data set of no report is asked about alone.
#pragma once
#include <QString>

class TComponent;
class TCustomADODataSet;

namespace shell {

// The name the question gives the report (its file). Only a report given one (read from a file or
// a package) is asked about; one the user made in the designer names what the user typed.
void SetReportPlacesName(TComponent& report, const QString& reportName);

// A data set the program makes for a report (a table copied into a package) is asked about, and
// answered for, as the report's own.
void ShareReportPlaces(TCustomADODataSet& dataSet, const TComponent& report);

// Whether the data set may reach its place: an alias or boot.xml names it, the user agreed for its
// report, or it leads nowhere the program would connect anyway (the connection says why). When
// nothing was answered for it yet, asks first about every data set of its report whose place no
// alias or boot.xml names and no earlier answer covers.
bool ReportPlaceAgreed(TCustomADODataSet& dataSet);

} // namespace shell
