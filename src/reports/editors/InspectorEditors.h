// The editor windows behind the inspector's "..." and "^": the page dialog on the report's page,
// the text editor on a strings band's items and a memo's lines, the SQL command editor on the
// commands of the data-entry buttons, the chart editor on a chart control.
#pragma once
#include "reports/inspector/PropertyEditors.h"
#include <QHash>

namespace inspector {

// Adds the windows' editors to the table; an editor they replace (the plain lines editor) still
// serves the properties the windows do not take.
void AddEditorWindows(QHash<QString, TPropertyEditor>& editors);

} // namespace inspector
