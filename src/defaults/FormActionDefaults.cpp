/*
 * The fixed button rows of four windows, served as one read-only span. Within a window, ITEM_TAG
 * numbers the buttons across both bars, while ITEM_ID restarts in each bar. For example, the
 * report wizard's option buttons take tags and IDs 1 to 6, and its footer Back, Next and Cancel
 * take tags 7 to 9 but IDs 1 to 3. Every hot key is empty.
 */
#include "defaults/FormActionDefaults.h"

namespace defaults {

namespace {
// clang-format off
const FormActionDefaultItem kFormActionItems[] = {
    {"QRGUISETTINGSFORM", "BUTTON_SAVE", 1, "acSave", "Zapisz",
     "Zapisuje ustawienia i przeładowuje GUI programu", 1, "", 1, 230},
    {"QRGUISETTINGSFORM", "BUTTON_CANCEL", 1, "acCancel", "Porzuć",
     "Anuluje wprowadzone zmiany w wyglądzie i przywraca ustawienia do porzedniej konfiguracji", 2, "", 2, 248},
    {"FRMREPKREATOR", "REP_CLEAR_PAGE", 0, "AC_REP_CLEAR_PAGE", "Czysta karta",
     "Czysta karta - bez żadnych powiązań ze źródłami danych", 1, "", 1, 603},
    {"FRMREPKREATOR", "REP_STIPS", 0, "AC_REP_STIPS", "Raport z paskami",
     "Raport z paskami raportowymi bez źródła danych", 2, "", 2, 337},
    {"FRMREPKREATOR", "REP_ONE_DATASOURCE", 0, "AC_REP_ONE_DATASOURCE", "Raport z jednym źródłem",
     "Raport z jednym źródłem danych (tabela lub pytanie SQL)", 3, "", 3, 308},
    {"FRMREPKREATOR", "REP_MASTER_DETAIL", 0, "AC_REP_MASTER_DETAIL", "Raport Master/Detail",
     "Raport typu Master/Detail (jedno lub wiele źródeł danych)", 4, "", 4, 602},
    {"FRMREPKREATOR", "REP_OPEN_REPORT", 0, "AC_REP_OPEN_REPORT", "Otwórz raport (*.rap,*.szb)",
     "Otwórz utworzony wcześniej raport (*.rap, *.szb)", 5, "", 5, 604},
    {"FRMREPKREATOR", "REP_OPEN_TEMPLATE", 0, "AC_REP_OPEN_TEMPLATE", "Otwórz szablon",
     "Otwórz szablony raportów programu TOLVIDAR", 6, "", 6, 605},
    {"FRMREPKREATOR", "BUTTON_BACK", 1, "AC_BUTTON_BACK", "Wstecz", "Wstecz", 7, "", 1, 601},
    {"FRMREPKREATOR", "BUTTON_NEXT", 1, "AC_BUTTON_NEXT", "Dalej", "Dalej", 8, "", 2, 600},
    {"FRMREPKREATOR", "BUTTON_CANCEL", 1, "AC_BUTTON_CANCEL", "Anuluj", "Anuluj", 9, "", 3, 248},
    {"FRMDATASET", "REP_TABLE", 0, "AC_REP_TABLE", "Tabela bazy danych",
     "Tabela bazy danych (konkretny obiekt bazy danych)", 1, "", 1, 607},
    {"FRMDATASET", "REP_SQL", 0, "AC_REP_SQL", "Pytanie SQL",
     "Pytanie SQL zadane bazie (wynik zapytania dla źródła)", 2, "", 2, 606},
    {"FRMDATASET", "REP_NEWCONNECT", 0, "AC_REP_NEWCONNECT", "Nowe połączenie", "Nowe połączenie", 3, "", 3, 608},
    {"FRMDATASET", "REP_OPEN_SQL", 0, "AC_REP_OPEN_SQL", "Otwórz SQL", "Otwórz zapytanie SQL", 4, "", 4, 610},
    {"FRMDATASET", "REP_SAVE_SQL", 0, "AC_REP_SAVE_SQL", "Zapisz SQL", "Zapisz zapytanie SQL", 5, "", 5, 611},
    {"FRMDATASET", "BUTTON_BACK", 1, "AC_BUTTON_BACK", "Wstecz", "Wstecz", 6, "", 1, 601},
    {"FRMDATASET", "BUTTON_NEXT", 1, "AC_BUTTON_NEXT", "Dalej", "Dalej", 7, "", 2, 600},
    {"FRMDATASET", "BUTTON_CANCEL", 1, "AC_BUTTON_CANCEL", "Anuluj", "Anuluj", 8, "", 3, 248},
    {"FRMALIASCREATE", "BUTTON_CREATE", 0, "AC_BUTTON_CREATE", "Utwórz źródło", "Utwórz źródło", 1, "", 1, 609},
    {"FRMALIASCREATE", "BUTTON_OPEN_UDL", 0, "AC_BUTTON_OPEN_UDL", "Otwórz plik *.udl", "Otwórz plik *.udl", 2, "", 2, 610},
    {"FRMALIASCREATE", "BUTTON_OK", 1, "AC_BUTTON_OK", "OK", "Zatwierdź", 3, "", 1, 302},
    {"FRMALIASCREATE", "BUTTON_CANCEL", 1, "AC_BUTTON_CANCEL", "Anuluj", "Anuluj", 4, "", 2, 248},
};
// clang-format on
} // namespace

// The span refers to the namespace-scope array, so it stays valid for the whole run and always
// holds its 23 rows in table order. Buttons with the same action share an image ID: every
// BUTTON_CANCEL row carries 248, BUTTON_BACK carries 601 and BUTTON_NEXT carries 600.
std::span<const FormActionDefaultItem> FormActionDefaults()
{
    return kFormActionItems;
}

} // namespace defaults
