// The progress window over a data set's statement that runs a while: "Trwa otwieranie zapytania
// SQL" with the time it has run and "Anuluj", which stops the statement at its source.
#pragma once

// Makes every statement wait of the program show this window (platform::SetStatementWaitFactory).
void InstallStatementProgress();
