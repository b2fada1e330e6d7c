// Result codes of the offline-package operations (0 is success) and their texts.
#pragma once
#include <QString>
#include <QStringList>

namespace olp {

enum TPackageCode : int {
    pcOk = 0,
    pcFileExists = 1,
    pcCannotCreateFile = 2,
    pcCannotCreateTemplateTable = 3,
    pcCannotCreateDataSetTable = 4,
    pcTemplateWriteError = 5,
    pcDataSetWriteError = 6,
    pcCannotOpenFile = 7,
    pcTemplateUpdateError = 8,
    pcDataSetUpdateError = 9,
    pcCannotWriteHere = 10,
    pcNoTemplate = 11,
    pcNoDataSets = 12,
    pcCannotCopyFile = 13,
};

// The code's text; empty for 0 and unknown codes.
QString CodeText(int code);
// The text followed by "(" + operation + ", " + code + ")", as the callers show it.
QString CodeMessage(int code, const QString& operation);
// What a refresh that kept the old data of these data sets tells the user; empty for none.
QString UnreachedMessage(const QStringList& dataSets);
// What opening a package tells the user of the data sets that show the package's copy because their
// stored connection reaches no database of the user's aliases; empty for none.
QString FromCopyMessage(const QStringList& dataSets);

} // namespace olp
