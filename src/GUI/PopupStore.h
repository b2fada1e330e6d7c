// Popup item rows: the shared rows (QRP_POPUP_ACTION_SCHEMAT), the user's rows
// (QRP_POPUP_ACTION_USER), the registration of a form's rows into its "PopupCDS" table and the
// assembly of one control's items each time a popup opens.
#pragma once
#include "defaults/PopupDefaults.h"
#include "platform/MemTable.h"
#include <QPointer>
#include <QString>
#include <memory>
#include <span>
#include <stdexcept>

class QObject;
class QWidget;

namespace gui {

// An error of the popup menus whose text is shown to the user (E1000, E1001, E1002 ...).
class EPopupError : public std::runtime_error {
public:
    explicit EPopupError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The kind of edit after which a popup window is rebuilt.
enum TUpdatePopup { upUpdate, upInsert, upDelete, upMoveUp, upMovevDn };

// The items of one control, in menu order, taken from a copy of the form's PopupCDS.
struct PopupQuery {
    std::unique_ptr<platform::MemTable> popup; // the copy of PopupCDS ("popup")
    std::unique_ptr<platform::MemTable> rows;  // the control's rows ordered by ITEM_ORDER
    bool isEmpty() const { return !rows || rows->isEmpty(); }
};

// Field definitions of the two tables' rows.
void CreatePopupUserFields(platform::MemTable& table);
void CreatePopupSchemaFields(platform::MemTable& table);

// The form's popup table (its direct child named "PopupCDS"); nullptr when it has none.
platform::MemTable* FormPopupTable(const QObject* form);

// Called once by a form that offers popups, after the current user is known: in start mode 2 the
// form's shared rows are rewritten from the defaults; the form's PopupCDS is (re)loaded; in start
// mode 4 rows naming controls the form lacks are reported.
void RegisterFormPopups(QWidget* form, std::span<const defaults::PopupDefaultItem> defaults,
                        QPointer<platform::MemTable>& popupTable);
// Replaces the form's PopupCDS by the user's rows, or the shared rows when the user has none (the
// defaults are written first when there are no shared rows either). True when rows were found.
bool LoadFormPopupData(QWidget* form, std::span<const defaults::PopupDefaultItem> defaults, bool retried,
                       QPointer<platform::MemTable>& popupTable);
// Writes the records into the shared rows (names upper-cased). Failures are rolled back silently.
void InsertPopupSchema(std::span<const defaults::PopupDefaultItem> defaults);
// Deletes the form's shared rows; the users' rows stay. Failures are rolled back silently.
void DeletePopupSchema(const QString& formName);

// Brings the current user's rows in line with the shared rows, then gives the query the items of the
// control of the form, in menu order. True when there is at least one. Read errors and a form without
// PopupCDS raise; the writes fail silently.
bool LoadPopupData(QObject* parentForm, const QString& controlName, PopupQuery& query);
// Deletes the user's rows that have no shared row and adds the shared rows the user lacks (shown).
void SyncUserPopupWithSchema(int userKey);
// Appends to the copy the control's shared rows it lacks, then saves every row of the copy.
void MergePopupSchema(platform::MemTable& copy, const QString& formName, const QString& controlName);
// The shared rows of one form and control into the table (named "tmpData").
void LoadControlSchemaRows(const QString& formName, const QString& controlName, platform::MemTable& table);
// Writes every row as a row of the current user, matched by form, control and item tag, in one
// transaction. Failures are rolled back silently.
void SavePopupUserData(const platform::MemTable& rows);
// Copies ITEM_ORDER and ITEM_USER of a popup's rows into the form's PopupCDS (E1000, E1001 on misuse).
void RefreshPopupData(const QObject* form, const platform::MemTable* rows);
// Start mode 4: reports rows whose control the form lacks (child-popup rows excepted).
void CheckPopupComponents(const QWidget* form, const platform::MemTable* popupTable);
bool PopupControlExists(const QWidget* form, const QString& name);
// The query's fields without the blob fields, and all its rows.
void CopyPopupRows(const platform::MemTable& query, platform::MemTable& table);

} // namespace gui
