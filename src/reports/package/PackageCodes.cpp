/*
 * Maps the package result codes to fixed Polish texts and builds the messages that the callers
 * show, using a switch with no stored state.
 */
#include "reports/package/PackageCodes.h"

namespace olp {

// Codes 11 and 12 share a single text. Code 0 and any value not listed return an empty string.
QString CodeText(int code)
{
    switch (code) {
    case pcFileExists: return QStringLiteral("Plik o podanej nazwie już istnieje.");
    case pcCannotCreateFile: return QStringLiteral("Nie mogę utworzyć pliku *.olp.");
    case pcCannotCreateTemplateTable: return QStringLiteral("Nie mogę utworzyć tabeli szablonu.");
    case pcCannotCreateDataSetTable: return QStringLiteral("Nie mogę utworzyć tabeli datasetów.");
    case pcTemplateWriteError: return QStringLiteral("Błąd zapisu szablonu.");
    case pcDataSetWriteError: return QStringLiteral("Błąd zapisu dataset.");
    case pcCannotOpenFile: return QStringLiteral("Błąd otwarcia pliku *.olp.");
    case pcTemplateUpdateError: return QStringLiteral("Błąd aktualizacji szablonu.");
    case pcDataSetUpdateError: return QStringLiteral("Błąd aktualizacji dataset.");
    case pcCannotWriteHere: return QStringLiteral("Nie mogę zapisać w podanej lokalizacji.");
    case pcNoTemplate:
    case pcNoDataSets: return QStringLiteral("Błąd pliku.");
    case pcCannotCopyFile: return QStringLiteral("Nie mogę utworzyć kopii pliku.");
    default: return {};
    }
}

// No space is put before the parenthesis. For example, code 7 with operation "otwarcie" gives
// "Błąd otwarcia pliku *.olp.(otwarcie, 7)".
QString CodeMessage(int code, const QString& operation)
{
    return CodeText(code) + QStringLiteral("(") + operation + QStringLiteral(", ") + QString::number(code)
           + QLatin1Char(')');
}

// An empty list gives an empty text, so a caller can show nothing at all.
QString UnreachedMessage(const QStringList& dataSets)
{
    if (dataSets.isEmpty())
        return {};
    return QStringLiteral("Niedostępne źródła zdalne: ") + dataSets.join(QStringLiteral(", "))
           + QStringLiteral(". Pakiet zachował ich poprzednie dane.");
}

// The names are joined with ", " and end with a full stop. An empty list gives an empty text.
QString FromCopyMessage(const QStringList& dataSets)
{
    if (dataSets.isEmpty())
        return {};
    return QStringLiteral("Połączenie zapisane w pakiecie nie prowadzi do bazy danych żadnego z Twoich aliasów, "
                          "dlatego te źródła danych pokazują dane z pakietu: ")
           + dataSets.join(QStringLiteral(", ")) + u'.';
}

} // namespace olp
