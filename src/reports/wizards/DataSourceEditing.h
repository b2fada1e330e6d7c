// Rebuilding the first data source of the active report in the data-source wizard, opened on its
// SQL page: the query command of the ribbon, and the inspector's "SQL" and parameter buttons.
#pragma once

enum class TFirstSourceEdit {
    Command,         // acQuery: the wizard with its button bars
    InspectorSQL,    // the SQL page, finished with the name the source has
    InspectorParams, // the parameter page, finished with the name the source has
};

void EditFirstDataSource(TFirstSourceEdit how);
