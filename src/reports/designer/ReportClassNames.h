// The report-control classes as the designer lists them: insert codes 0 to 36 name a
// class; the display name of class i is entry i + 37 (both from ReportControlKinds()).
#pragma once
#include <QString>
#include <QStringList>

inline constexpr int ReportClassCount = 37;

const QStringList& ReportClassNames();
// Index 0 to 36 of the class (letter case ignored), -1 when absent.
int ReportClassIndex(const QString& className);
