// The places (a server and port with its database, or a file) a report's data sets reach. Those an
// alias of the user or boot.xml names are reached without a word, with the alias's login; any other
// only after the user, asked once per report file (when the first of its data sets connects, about
// all of them), agreed, and then with nothing but what the report names. The decision is taken where
// every data set connects (the data layer's gate, set here for the whole program), so a data set of a
// report read from a file meets it however it was made: the file, a package, undo and redo, the
// wizard. The answers stay with the report until another file is read into it.
#pragma once
#include <QString>

class TComponent;
class TCustomADODataSet;

namespace shell {

// The report was read from a file (or a package) of that name: its data sets meet the question, and
// the answers given for the file read before go. A report the user made in the designer names what
// the user typed, and its data sets connect with what they were given.
void SetReportPlacesName(TComponent& report, const QString& reportName);

// A data set the program makes for a report (a table copied into a package, a package's source) is
// asked about, and answered for, as the report's own.
void ShareReportPlaces(TCustomADODataSet& dataSet, const TComponent& report);

// Whether the data set may reach its place: an alias or boot.xml names it, the user agreed for its
// report, it belongs to no report read from a file, or it leads nowhere the program would connect
// anyway (the connection says why). When nothing was answered for it yet, asks first about every data
// set of its report whose place no alias or boot.xml names and no earlier answer covers.
bool ReportPlaceAgreed(TCustomADODataSet& dataSet);

} // namespace shell
