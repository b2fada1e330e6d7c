/*
 * Keeps the bar button rows of windows in the users database and in an in-memory table.
 * RegisterFormActions drives the flow: it rebuilds the table's fields, writes built-in defaults
 * into the shared rows for the windows it knows, and loads the user's copy. When the user has no
 * rows, it takes the shared rows and saves them as the user's copy; when the counts differ, it
 * adds the shared rows the copy lacks. Every write runs inside SilentUsersTransaction and every
 * read through ExecUsersQuery. The look helpers read one per-user row of a look table and fill its
 * empty columns in memory from a fixed list of values.
 */
#include "GUI/FormBarStore.h"
#include "GUI/Log.h"
#include "GUI/UsersQueries.h"
#include "defaults/FormActionDefaults.h"
#include "platform/Firebird.h"
#include "platform/Log.h"
#include "platform/MemTable.h"
#include "shell/Globals.h"
#include "shell/QrSlave.h"
#include "shell/StartMode.h"
#include <QMetaObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QWidget>
#include <algorithm>

using platform::FieldType;
using platform::MemTable;

namespace gui {

namespace {

// Column names shared by the table definition, setAll, hasRow and the save, so every lookup by
// name uses the same spelling.
const QString kItemTag = QStringLiteral("ITEM_TAG");
const QString kItemType = QStringLiteral("ITEM_TYPE");
const QString kItemVisible = QStringLiteral("ITEM_VISIBLE");
const QString kFormName = QStringLiteral("FORM_NAME");
const QString kControl = QStringLiteral("CONTROL");
// Every window whose upper-cased name contains this text keeps its rows under exactly this name
// (see FormActionFormName).
const QString kSettingsForm = QStringLiteral("QRGUISETTINGSFORM");

// The columns a button row is read with, in order, each after the prefix; the picture key follows.
QString rowColumns(const QString& prefix = {})
{
    // With the prefix "a." the result starts "a.ITEM_TAG, a.FORM_NAME, a.CONTROL", so the joined
    // user query reads each of these columns from the user's row.
    QStringList out;
    for (const char* c : {"ITEM_TAG", "FORM_NAME", "CONTROL", "ITEM_TYPE", "ITEM_ACTION", "ITEM_HINT", "ITEM_VISIBLE",
                          "ITEM_ID", "ITEM_HOT_KEY", "ITEM_CAPTION"})
        out << prefix + QLatin1String(c);
    return out.join(QStringLiteral(", "));
}
// Runs the prepared query and replaces the table's contents with its rows; the count returned is
// what was loaded, 0 when the query gives nothing.
int loadRows(QSqlQuery& q, MemTable& table)
{
    ExecUsersQuery(q);
    shell::LoadClientFromQuery(table, q);
    return table.recordCount();
}

// Counts the shared rows stored under exactly the given name; a query that returns no row counts
// as 0. RegisterFormActions compares this with the loaded table to decide whether rows must be
// added.
int schemaRowCount(const QString& formName)
{
    QSqlQuery q = PrepareUsersQuery(
        QStringLiteral("SELECT COUNT(*) from QRP_FORM_MAIN_ACTION where FORM_NAME = :FORM_NAME"));
    q.bindValue(QStringLiteral(":FORM_NAME"), formName);
    ExecUsersQuery(q);
    return q.next() ? q.value(0).toInt() : 0;
}

// Sets one column on every row or, with onlyType 0 or more, only on rows whose ITEM_TYPE equals
// it; with onlyType set and no ITEM_TYPE column no row changes, and a missing target column
// changes nothing.
void setAll(MemTable& table, const QString& field, const QVariant& value, int onlyType = -1)
{
    const int column = table.fieldIndex(field);
    const int type = table.fieldIndex(kItemType);
    if (column < 0)
        return;
    // Controls stay disabled while the cursor walks the rows and are re-enabled on both paths, so
    // a failing edit or post still re-enables them before the error goes on.
    table.disableControls();
    try {
        for (table.first(); !table.eof(); table.next()) {
            if (onlyType >= 0 && (type < 0 || table.value(type).toInt() != onlyType))
                continue;
            table.edit();
            table.setValue(column, value);
            table.post();
        }
    } catch (...) {
        table.enableControls();
        throw;
    }
    table.enableControls();
}

// Looks for a row with the same tag (compared as integers), form name and control (compared as
// strings); a table missing any of the three columns has no match, so CompleteUserFormActions then
// appends every shared row.
bool hasRow(const MemTable& table, const QVariant& tag, const QVariant& formName, const QVariant& control)
{
    const int t = table.fieldIndex(kItemTag);
    const int f = table.fieldIndex(kFormName);
    const int c = table.fieldIndex(kControl);
    if (t < 0 || f < 0 || c < 0)
        return false;
    const auto& rows = table.data().rows;
    return std::any_of(rows.begin(), rows.end(), [&](const platform::MemRow& r) {
        return r.at(t).toInt() == tag.toInt() && r.at(f).toString() == formName.toString()
               && r.at(c).toString() == control.toString();
    });
}

// One column of the bar looks, with %1 for FRM (option bars) or BTN (footer bars).
struct FormLookFill {
    const char* column;
    // Value for the option bar; a null value here stands for the current user's key, used for both
    // bars.
    QVariant bar;
    // Value for the footer bar, used only when bar is not null.
    QVariant footer;
};

const std::vector<FormLookFill>& formLookFills()
{
    static const std::vector<FormLookFill> fills = {
        {"KLUCZ", 1, 1},
        {"UZYTKOWNIK", {}, {}}, // the current user
        {"ITEM_%1_FONT_SIZE", 8, 8},
        {"ITEM_%1_FONT_COLOR", 0, 0},
        {"ITEM_%1_FONT_STYLE", QStringLiteral("0"), QStringLiteral("0")},
        {"ITEM_%1_FONT_NAME", QStringLiteral("Veranda"), QStringLiteral("Veranda")},
        // Option bars hold captions of three words ("Raport z jednym źródłem"): wide enough for them.
        {"ITEM_%1_BUTTON_TEXT_WIDTH", 120, 50},
        {"ITEM_%1_BUTTON_TEXT_VISIBLE", 1, 1},
        {"ITEM_%1_BUTTON_TEXT_ALING", 2, 3},
        {"ITEM_%1_BUTTON_HEIGTH", 40, 42},
        {"ITEM_%1_BUTTON_WIDTH", 130, 70},
        {"FOOTER_%1_HEIGTH", 25, 25},
        {"FOOTER_%1_NAVI_TYPE", 1, 1},
        {"FOOTER_%1_BOTTON_HEIGTH", 18, 18},
        {"MENU_%1_POSITION", 0, 1},
        {"IMAGE_%1_MENU_ALING", 1, 3},
        {"HEADER_%1_VISIBLE", 0, 0},
        {"HEADER_%1_HEIGTH", 25, 25},
        {"HEADER_%1_NAVI_TYPE", 1, 1},
        {"HEADER_%1_BOTTON_HEIGTH", 20, 20},
        {"FOOTER_%1_VISIBLE", 0, 0},
        {"BUTTON_%1_TEXT_POSITION", 0, 0},
        {"BUTTON_%1_STATE_IS_NOT_ACCESS", 1, 1},
    };
    return fills;
}

// Edits the current row, or appends one when the table is empty, and writes a fill value only into
// columns that exist and are still null, so stored settings are kept.
void fillMissing(MemTable& look, bool footer)
{
    if (look.isEmpty())
        look.append();
    else
        look.edit();
    for (const FormLookFill& f : formLookFills()) {
        QString column = QString::fromLatin1(f.column);
        // Example: with footer true, ITEM_%1_BUTTON_WIDTH becomes ITEM_BTN_BUTTON_WIDTH and gets
        // 70; for the option bar it becomes ITEM_FRM_BUTTON_WIDTH and gets 130.
        column.replace(QLatin1String("%1"), QLatin1String(footer ? "BTN" : "FRM"));
        if (!look.hasField(column) || !look.isNull(column))
            continue;
        // The UZYTKOWNIK entry has both values null, so it always gets shell::CurrentUserKey;
        // every other entry takes its footer or bar value.
        const QVariant value = f.bar.isNull() ? QVariant(shell::CurrentUserKey) : footer ? f.footer : f.bar;
        look.setValue(column, value);
    }
    look.post();
}

// Gives the look the named table's field definitions, loads the current user's rows by UZYTKOWNIK
// and fills the gaps of the first row; only memory changes.
void loadLook(const char* table, MemTable& look, bool footer)
{
    const QString name = QString::fromLatin1(table);
    shell::CopyFieldDefs(shell::TIBTable{name, QStringLiteral("UZYTKOWNIK")}, look);
    shell::LoadByKey(look, name, QStringLiteral("UZYTKOWNIK"), shell::UsersDatabase(), true,
                     QString::number(shell::CurrentUserKey));
    // fillMissing edits the current row, so the cursor is put on the first loaded row before it.
    look.first();
    fillMissing(look, footer);
}

// The windows that have built-in bar buttons, and the class a window must be of for them to be written.
struct KnownForm {
    const char* name;
    const char* className; // null: any window whose rows are kept under the name
};
// An entry with a null className matches through FormActionFormName and needs no class check; the
// others match the window's upper-cased object name and must also pass IsFormOfClass.
const KnownForm kKnownForms[] = {
    {"QRGUISETTINGSFORM", nullptr},
    {"FRMREPKREATOR", "TfrmRepKreator"},
    {"FRMDATASET", "TfrmDataSet"},
    {"FRMALIASCREATE", "TfrmAliasCreate"},
};

} // namespace

// The table is closed and its fields cleared first, so a table that already holds rows starts
// empty with this layout; any exception is logged and turned into false.
bool CreateFormActionTable(MemTable& table)
{
    try {
        table.close();
        table.clearFields();
        table.addField(kItemTag, FieldType::Integer);
        table.addField(kItemType, FieldType::SmallInt);
        table.addField(kFormName, FieldType::WideString, 100);
        table.addField(kControl, FieldType::WideString, 100);
        table.addField(QStringLiteral("ITEM_ACTION"), FieldType::WideString, 100);
        table.addField(QStringLiteral("ITEM_CAPTION"), FieldType::WideString, 100);
        table.addField(QStringLiteral("ITEM_HINT"), FieldType::WideString, 200);
        table.addField(kItemVisible, FieldType::SmallInt);
        table.addField(QStringLiteral("ITEM_HOT_KEY"), FieldType::WideString, 100);
        table.addField(QStringLiteral("ITEM_ID"), FieldType::Integer);
        table.addField(QStringLiteral("ITEM_IMAGE_ID"), FieldType::Integer);
        table.createDataSet();
        return true;
    } catch (...) {
        platform::LogDropped(lcGUI, "form button table not created");
        return false;
    }
}

QString FormActionFormName(const QObject* form)
{
    const QString name = form ? form->objectName().toUpper() : QString();
    // Example: an object named "QrGUISettingsForm2" gives "QRGUISETTINGSFORM"; a null form gives
    // an empty name.
    return name.contains(kSettingsForm) ? kSettingsForm : name;
}

bool IsFormOfClass(const QObject* form, const char* className)
{
    // Walks the class and its bases through Qt's meta-objects, so a class is seen under its own
    // name only when it declares Q_OBJECT; a null form gives false.
    for (const QMetaObject* m = form ? form->metaObject() : nullptr; m; m = m->superClass()) {
        const QByteArray name(m->className());
        // Only the part after the last colon is compared: "gui::TfrmDataSet" yields "TfrmDataSet";
        // with no colon, lastIndexOf gives -1 and mid(0) keeps the whole name.
        const qsizetype colon = name.lastIndexOf(':');
        if (name.mid(colon + 1) == className)
            return true;
    }
    return false;
}

void RegisterFormActions(QWidget* form, MemTable& table, int userKey)
{
    if (!form || !CreateFormActionTable(table))
        return;
    const QString key = form->objectName().toUpper();
    bool found = false;
    // Runs after the defaults loop, also when that loop throws. Without user rows it loads the
    // shared rows and saves them as the user's copy; when the table's count differs from the
    // shared count it adds the missing shared rows. Example: 5 user rows against 7 shared rows
    // makes CompleteUserFormActions append the 2 absent ones.
    auto finish = [&] {
        if (!found) {
            LoadSchemaFormActions(form, table);
            SaveUserFormActions(table, userKey);
        }
        if (table.recordCount() != schemaRowCount(key))
            CompleteUserFormActions(form, table, userKey);
        // Footer rows are made visible in memory on every path, including when the rows came from
        // the user's copy.
        ShowFooterItems(table);
    };
    try {
        for (const KnownForm& known : kKnownForms) {
            const QString name = QString::fromLatin1(known.name);
            // Class-bound entries compare the upper-cased object name and the settings entry the
            // folded name, so at most one entry matches a given window.
            if ((known.className ? key : FormActionFormName(form)) != name)
                continue;
            // Loading the user's rows also fills the table; a window that matches no entry leaves
            // found false, so finish takes the shared rows at every call.
            found = LoadUserFormActions(name, table, userKey) > 0;
            // Outside start mode 2 a user who already has rows gets no defaults written; a
            // class-bound entry also needs the window's class to match.
            if (shell::StartMode != 2 && found)
                continue;
            if (known.className && !IsFormOfClass(form, known.className))
                continue;
            for (const defaults::FormActionDefaultItem& item : defaults::FormActionDefaults())
                if (name == QLatin1String(item.FORM_NAME))
                    InsertFormActionDefault(item);
        }
    } catch (...) {
        // finish still runs so the table is left filled; its own error is only logged, and the
        // first error is the one rethrown.
        try {
            finish();
        } catch (...) {
            platform::LogDropped(lcGUI, "form buttons not completed after an error");
        }
        throw;
    }
    finish();
}

void InsertFormActionDefault(const defaults::FormActionDefaultItem& item)
{
    // The MATCHING key makes a repeated default update the existing shared row instead of adding
    // another; names and controls are upper-cased to match the upper-cased lookups.
    SilentUsersTransaction("form button default not written", [&] {
        QSqlQuery q = PrepareUsersQuery(QStringLiteral(
            "UPDATE OR INSERT INTO QRP_FORM_MAIN_ACTION (FORM_NAME, CONTROL, ITEM_TAG, ITEM_ACTION, ITEM_CAPTION, "
            "ITEM_HINT, ITEM_HOT_KEY, ITEM_ID, ITEM_TYPE, ITEM_IMAGE_ID) VALUES (:FORM_NAME, :CONTROL, :ITEM_TAG, "
            ":ITEM_ACTION, :ITEM_CAPTION, :ITEM_HINT, :ITEM_HOT_KEY, :ITEM_ID, :ITEM_TYPE, :ITEM_IMAGE_ID) "
            "MATCHING (FORM_NAME, CONTROL, ITEM_ACTION, ITEM_TAG)"));
        q.bindValue(QStringLiteral(":FORM_NAME"), QString::fromUtf8(item.FORM_NAME).toUpper());
        q.bindValue(QStringLiteral(":CONTROL"), QString::fromUtf8(item.CONTROL).toUpper());
        q.bindValue(QStringLiteral(":ITEM_TAG"), item.ITEM_TAG);
        q.bindValue(QStringLiteral(":ITEM_ACTION"), QString::fromUtf8(item.ITEM_ACTION));
        q.bindValue(QStringLiteral(":ITEM_CAPTION"), QString::fromUtf8(item.ITEM_CAPTION));
        q.bindValue(QStringLiteral(":ITEM_HINT"), QString::fromUtf8(item.ITEM_HINT));
        q.bindValue(QStringLiteral(":ITEM_HOT_KEY"), QString::fromUtf8(item.ITEM_HOT_KEY));
        q.bindValue(QStringLiteral(":ITEM_ID"), item.ITEM_ID);
        q.bindValue(QStringLiteral(":ITEM_TYPE"), int(item.ITEM_TYPE));
        q.bindValue(QStringLiteral(":ITEM_IMAGE_ID"), item.ITEM_IMAGE_ID);
        ExecUsersQuery(q);
    });
}

int LoadUserFormActions(const QString& formName, MemTable& table, int userKey)
{
    // The join keeps only user rows that still have a shared row with the same FORM_NAME and
    // ITEM_TAG, and takes ITEM_IMAGE_ID from the shared row b.
    QSqlQuery q = PrepareUsersQuery(
        QStringLiteral("select %1, b.ITEM_IMAGE_ID\n"
                       "from QRP_FORM_MAIN_ACTION_UZYTKOWNIK a, QRP_FORM_MAIN_ACTION b\n"
                       " WHERE \n(a.UZYTKOWNIK = :UZYTKOWNIK\nand a.FORM_NAME = :FORM_NAME)\n"
                       "and a.FORM_NAME=b.FORM_NAME and a.ITEM_TAG=b.ITEM_TAG\norder by a.ITEM_ID")
            .arg(rowColumns(QStringLiteral("a."))));
    q.bindValue(QStringLiteral(":UZYTKOWNIK"), userKey);
    q.bindValue(QStringLiteral(":FORM_NAME"), formName.toUpper());
    return loadRows(q, table);
}

int LoadSchemaFormActions(const QObject* form, MemTable& table)
{
    QSqlQuery q = PrepareUsersQuery(QStringLiteral("select %1, ITEM_IMAGE_ID\nfrom QRP_FORM_MAIN_ACTION\n"
                                                   "where (FORM_NAME = :FORM_NAME)\norder by ITEM_ID")
                                        .arg(rowColumns()));
    // A null form binds an empty name.
    q.bindValue(QStringLiteral(":FORM_NAME"), form ? form->objectName().toUpper() : QString());
    const int count = loadRows(q, table);
    // Every shared row is marked shown; the cursor is then put back on the first row, because
    // setAll's walk leaves it past the last.
    setAll(table, kItemVisible, 1);
    table.first();
    return count;
}

void SaveUserFormActions(MemTable& table, int userKey)
{
    SilentUsersTransaction("user's form buttons not written", [&] {
        // Footer rows are forced visible before binding, so they are stored as shown.
        ShowFooterItems(table);
        // UZYTKOWNIK is part of the MATCHING key, so each user's copy is updated in place and kept
        // apart from other users' copies.
        QSqlQuery q = PrepareUsersQuery(QStringLiteral(
            "UPDATE OR INSERT INTO QRP_FORM_MAIN_ACTION_UZYTKOWNIK (FORM_NAME, CONTROL, ITEM_TAG, ITEM_ACTION, "
            "ITEM_CAPTION, ITEM_HINT, ITEM_HOT_KEY, ITEM_ID, ITEM_TYPE, ITEM_VISIBLE, UZYTKOWNIK) VALUES (:FORM_NAME, "
            ":CONTROL, :ITEM_TAG, :ITEM_ACTION, :ITEM_CAPTION, :ITEM_HINT, :ITEM_HOT_KEY, :ITEM_ID, :ITEM_TYPE, "
            ":ITEM_VISIBLE, :UZYTKOWNIK) MATCHING (FORM_NAME, CONTROL, ITEM_TAG, ITEM_ACTION, UZYTKOWNIK)"));
        const char* const columns[] = {"ITEM_TAG",     "ITEM_ACTION", "ITEM_CAPTION", "ITEM_HINT",
                                       "ITEM_HOT_KEY", "ITEM_ID",     "ITEM_TYPE",    "ITEM_VISIBLE"};
        // One prepared statement is rebound and run for each row; an empty table writes nothing,
        // and a column the table lacks binds a null value.
        for (const platform::MemRow& row : table.data().rows) {
            auto value = [&](const QString& column) {
                const int i = table.fieldIndex(column);
                return i >= 0 ? row.at(i) : QVariant();
            };
            q.bindValue(QStringLiteral(":FORM_NAME"), value(kFormName).toString().toUpper());
            q.bindValue(QStringLiteral(":CONTROL"), value(kControl).toString().toUpper());
            for (const char* column : columns)
                q.bindValue(QLatin1Char(':') + QLatin1String(column), value(QLatin1String(column)));
            q.bindValue(QStringLiteral(":UZYTKOWNIK"), userKey);
            ExecUsersQuery(q);
        }
    });
}

void CompleteUserFormActions(const QObject* form, MemTable& table, int userKey)
{
    try {
        MemTable schema;
        // The shared rows go into a separate table, so the user's table is only added to.
        LoadSchemaFormActions(form, schema);
        for (schema.first(); !schema.eof(); schema.next()) {
            // A shared row is taken only when no user row has its tag, form name and control; the
            // appended copy is then marked shown.
            if (hasRow(table, schema.value(kItemTag), schema.value(kFormName), schema.value(kControl)))
                continue;
            shell::AppendFromDataSet(table, schema);
            table.edit();
            table.setValue(kItemVisible, 1);
            table.post();
        }
    } catch (...) {
        // Rows added before a failure are still saved, then the error goes on.
        SaveUserFormActions(table, userKey);
        throw;
    }
    SaveUserFormActions(table, userKey);
}

void ShowFooterItems(MemTable& table)
{
    // Sets ITEM_VISIBLE to 1 only on rows whose ITEM_TYPE is 1; nothing is written to the
    // database.
    setAll(table, kItemVisible, 1, 1);
}

int CountFooterItems(const MemTable& table)
{
    const int type = table.fieldIndex(kItemType);
    if (type < 0)
        return 0;
    const auto& rows = table.data().rows;
    // Rows with a null ITEM_TYPE read as 0 and are not counted; a table without the column counts
    // 0.
    return int(
        std::count_if(rows.begin(), rows.end(), [&](const platform::MemRow& r) { return r.at(type).toInt() == 1; }));
}

void LoadFormBarLook(MemTable& look)
{
    loadLook("QRP_FORM_GUI_UZYTKOWNIK", look, false);
}

void LoadFormBtnLook(MemTable& look)
{
    loadLook("QRP_FORM_BTN_UZYTKOWNIK", look, true);
}

void FillMissingFormBarSettings(MemTable& look)
{
    fillMissing(look, false);
}

void FillMissingFormBtnSettings(MemTable& look)
{
    fillMissing(look, true);
}

int FormBarMenuPosition(const MemTable& look)
{
    // Reads the look's current row, so the look must be loaded or filled before this call.
    return look.asInteger(QStringLiteral("MENU_FRM_POSITION"));
}

int FormBtnMenuPosition(const MemTable& look)
{
    return look.asInteger(QStringLiteral("MENU_BTN_POSITION"));
}

} // namespace gui
