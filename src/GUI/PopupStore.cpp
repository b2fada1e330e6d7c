/*
 * Keeps popup menu items in the users database: QRP_POPUP_ACTION_SCHEMAT holds shared rows per
 * form, control and ITEM_TAG, and QRP_POPUP_ACTION_USER holds each user's copies.
 * LoadFormPopupData gives a form a child MemTable named PopupCDS. That table holds the user's
 * rows, or else the shared ones, and the shared table is seeded from the compiled defaults when it
 * has none. LoadPopupData first syncs the user's rows with the shared rows, then works on a copy
 * of PopupCDS and selects one control's rows in ITEM_ORDER. RefreshPopupData copies edited order
 * and visibility back into PopupCDS, and saveUserRows upserts rows for a user.
 */
#include "GUI/PopupStore.h"
#include "GUI/Log.h"
#include "GUI/UsersQueries.h"
#include "GUI/widgets/ImageListBox.h"
#include "platform/Firebird.h"
#include "platform/Log.h"
#include "shell/Globals.h"
#include "shell/Komunikaty.h"
#include "shell/QrSlave.h"
#include "shell/StartMode.h"
#include <QMap>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QWidget>
#include <algorithm>
#include <climits>

using platform::FieldType;
using platform::MemRow;
using platform::MemTable;

namespace gui {

namespace {

// Form and control names are stored upper-cased and compared after upper-casing the stored value,
// so callers pass upper-case names.
const QString kUserTable = QStringLiteral("QRP_POPUP_ACTION_USER");
const QString kSchemaTable = QStringLiteral("QRP_POPUP_ACTION_SCHEMAT");
const QString kParentForm = QStringLiteral("PARENT_FORM");
const QString kControl = QStringLiteral("CONTROL");
const QString kItemTag = QStringLiteral("ITEM_TAG");
const QString kItemOrder = QStringLiteral("ITEM_ORDER");
const QString kItemUser = QStringLiteral("ITEM_USER");
const QString kUser = QStringLiteral("UZYTKOWNIK");

// The columns a user row is written with, in statement order (UZYTKOWNIK comes first, from the key).
struct UserColumn {
    const char* name;
    bool text;
};
// This order fixes both the column list and the parameter list of the upsert in saveUserRows. text
// picks a string-typed or an int-typed null when a row has no value.
const UserColumn kUserColumns[] = {
    {"PARENT_FORM", true}, {"CONTROL", true},   {"ACTION_NAME", true}, {"ITEM_CAPTION", true},  {"ITEM_HINT", true},
    {"ITEM_ORDER", false}, {"ITEM_TAG", false}, {"ITEM_USER", false},  {"HAS_CHILDREN", false}, {"IS_CHILDREN", false}};

// Item columns shared by the user and shared layouts, placed after their key columns; the shared
// layout adds ITEM_ICON and ITEM_IMAGE_ID after them.
void addItemFields(MemTable& t)
{
    t.addField(kParentForm, FieldType::WideString, 100);
    t.addField(kControl, FieldType::WideString, 100);
    t.addField(QStringLiteral("ACTION_NAME"), FieldType::WideString, 100);
    t.addField(QStringLiteral("ITEM_CAPTION"), FieldType::WideString, 200);
    t.addField(QStringLiteral("ITEM_HINT"), FieldType::WideString, 255);
    t.addField(kItemOrder, FieldType::Integer);
    t.addField(kItemTag, FieldType::Integer);
    t.addField(kItemUser, FieldType::SmallInt);
    t.addField(QStringLiteral("HAS_CHILDREN"), FieldType::SmallInt);
    t.addField(QStringLiteral("IS_CHILDREN"), FieldType::SmallInt);
}

QString upperText(const QVariant& v)
{
    return v.toString().toUpper();
}

// Column positions of the item identity in a table of popup rows.
struct Identity {
    int form;
    int control;
    int tag;
    // A missing column gives -1. of() then matches no row, but tag is not checked here, so callers
    // test it themselves.
    explicit Identity(const MemTable& t)
        : form(t.fieldIndex(kParentForm)), control(t.fieldIndex(kControl)), tag(t.fieldIndex(kItemTag))
    {
    }
    // formName and controlName must already be upper-case, since only the row's values are
    // upper-cased.
    bool of(const MemRow& row, const QString& formName, const QString& controlName) const
    {
        return form >= 0 && control >= 0 && upperText(row.at(form)) == formName
               && upperText(row.at(control)) == controlName;
    }
};

// (upper-cased CONTROL, ITEM_TAG) of the form's shared rows.
using SchemaKeys = QSet<QPair<QString, int>>;

// The form name is bound as given, so callers pass it upper-cased.
SchemaKeys readSchemaKeys(const QString& formName)
{
    QSqlQuery q = PrepareUsersQuery(
        QStringLiteral("select CONTROL, ITEM_TAG from QRP_POPUP_ACTION_SCHEMAT where PARENT_FORM = "
                       ":PARENT_FORM"));
    q.setForwardOnly(true);
    q.bindValue(QStringLiteral(":PARENT_FORM"), formName);
    ExecUsersQuery(q);
    SchemaKeys keys;
    while (q.next())
        keys.insert({upperText(q.value(0)), q.value(1).toInt()});
    return keys;
}

// Only the number of shared rows per control is compared. Example: 5 shared keys with CONTROL
// LIST1 against 4 copied LIST1 rows triggers a merge.
int schemaCount(const SchemaKeys& keys, const QString& controlName)
{
    return int(std::count_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == controlName; }));
}

// Rows whose shared row is gone were deleted from the user's rows by the synchronisation; the copy
// drops them too, so that they are neither shown nor written back.
void dropRowsWithoutSchema(MemTable& copy, const SchemaKeys& keys)
{
    // Without CONTROL or ITEM_TAG columns no row can be matched, so nothing is dropped.
    const Identity id(copy);
    if (id.control < 0 || id.tag < 0)
        return;
    platform::MemTableData data = copy.data();
    // Rows are matched by upper-cased control and tag alone; the form is not compared because the
    // keys were read for one form only.
    const auto gone = std::remove_if(data.rows.begin(), data.rows.end(), [&](const MemRow& row) {
        return !keys.contains({upperText(row.at(id.control)), row.at(id.tag).toInt()});
    });
    // When nothing was removed, setData is skipped and the table is left untouched.
    if (gone == data.rows.end())
        return;
    data.rows.erase(gone, data.rows.end());
    copy.setData(std::move(data));
}

int countControlRows(const MemTable& copy, const QString& formName, const QString& controlName)
{
    const Identity id(copy);
    const auto& rows = copy.data().rows;
    return int(
        std::count_if(rows.begin(), rows.end(), [&](const MemRow& r) { return id.of(r, formName, controlName); }));
}

// SELECT * FROM popup WHERE CONTROL = control AND PARENT_FORM = form ORDER BY ITEM_ORDER.
std::unique_ptr<MemTable> selectControlRows(const MemTable& copy, const QString& formName, const QString& controlName)
{
    const Identity id(copy);
    const int order = copy.fieldIndex(kItemOrder);
    platform::MemTableData data;
    data.fields = copy.fieldDefs();
    for (const MemRow& r : copy.data().rows)
        if (id.of(r, formName, controlName))
            data.rows.push_back(r);
    // Null orders sort as INT_MIN, before every set order, and stable_sort keeps ties in table
    // order. Example: orders 2, null, 1 become null, 1, 2.
    if (order >= 0)
        std::stable_sort(data.rows.begin(), data.rows.end(), [order](const MemRow& a, const MemRow& b) {
            const int x = a.at(order).isNull() ? INT_MIN : a.at(order).toInt();
            const int y = b.at(order).isNull() ? INT_MIN : b.at(order).toInt();
            return x < y;
        });
    auto rows = std::make_unique<MemTable>(QStringLiteral("popupQuery"));
    rows->setData(std::move(data));
    return rows;
}

// Appends the source's current row to the target, field by field (a field that cannot take its
// value is skipped); the row belongs to the current user.
void appendRowFrom(MemTable& target, const MemTable& source, bool shown)
{
    // append puts the target into insert mode for the new row, and post stores it. Only data
    // fields that exist under the same name in the source are copied; the rest stay empty.
    target.append();
    for (int i = 0; i < target.fieldCount(); ++i) {
        const auto& def = target.fieldDefs().at(i);
        const int from = source.fieldIndex(def.name);
        if (def.kind != platform::FieldKind::Data || from < 0)
            continue;
        try {
            target.setValue(i, source.value(from));
        } catch (const std::exception&) {
            platform::LogDropped(lcGUI, "popup row field skipped");
        }
    }
    // The owner is set to the current user whatever the source held. Shown rows get ITEM_USER 1;
    // the others keep the source's value.
    if (target.hasField(kUser))
        target.setValue(kUser, shell::CurrentUserKey);
    if (shown)
        target.setValue(kItemUser, 1);
    target.post();
}

// A typed null tells the driver the parameter's type. SmallInt and Integer map to int and
// everything else to string.
QVariant typedNull(FieldType type)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer: return QVariant(QMetaType::fromType<int>());
    default: return QVariant(QMetaType::fromType<QString>());
    }
}

void saveUserRows(const MemTable& rows, int userKey)
{
    // All rows go in one transaction, through one statement that is prepared once and re-bound for
    // each row.
    SilentUsersTransaction("popup rows not written", [&] {
        QStringList names;
        QStringList params;
        for (const UserColumn& c : kUserColumns) {
            names << QString::fromLatin1(c.name);
            params << QStringLiteral(":") + QString::fromLatin1(c.name);
        }
        // UPDATE OR INSERT ... MATCHING updates the row with the same user, form, control and tag,
        // or inserts one if there is none. KLUCZ is not listed, so it is never written from here.
        QSqlQuery q = PrepareUsersQuery(
            QStringLiteral("UPDATE OR INSERT INTO QRP_POPUP_ACTION_USER (UZYTKOWNIK, %1) VALUES "
                           "(:UZYTKOWNIK, %2) MATCHING (UZYTKOWNIK, PARENT_FORM, CONTROL, ITEM_TAG)")
                .arg(names.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
        for (const MemRow& row : rows.data().rows) {
            q.bindValue(QStringLiteral(":UZYTKOWNIK"), userKey);
            for (const UserColumn& c : kUserColumns) {
                const QString column = QString::fromLatin1(c.name);
                const int i = rows.fieldIndex(column);
                // A column the table lacks is bound as a typed null, the same as an empty value.
                const QVariant v = i >= 0 ? row.at(i) : QVariant();
                q.bindValue(QLatin1Char(':') + column,
                            v.isNull() ? typedNull(c.text ? FieldType::WideString : FieldType::Integer) : v);
            }
            ExecUsersQuery(q);
        }
    });
}

} // namespace

// close and clearFields come first so that an open table can change its layout; createDataSet then
// opens it empty with the new columns.
void CreatePopupUserFields(MemTable& table)
{
    table.close();
    table.clearFields();
    table.addField(QStringLiteral("KLUCZ"), FieldType::Integer);
    table.addField(kUser, FieldType::Integer);
    addItemFields(table);
    table.createDataSet();
}

void CreatePopupSchemaFields(MemTable& table)
{
    table.close();
    table.clearFields();
    table.addField(QStringLiteral("KLUCZ"), FieldType::Integer);
    addItemFields(table);
    table.addField(QStringLiteral("ITEM_ICON"), FieldType::Blob);
    table.addField(QStringLiteral("ITEM_IMAGE_ID"), FieldType::Integer);
    table.createDataSet();
}

// Only a direct child named PopupCDS counts; a null form gives null.
MemTable* FormPopupTable(const QObject* form)
{
    return form ? form->findChild<MemTable*>(QStringLiteral("PopupCDS"), Qt::FindDirectChildrenOnly) : nullptr;
}

void RegisterFormPopups(QWidget* form, std::span<const defaults::PopupDefaultItem> defaults,
                        QPointer<MemTable>& popupTable)
{
    // In start mode 2 the form's shared rows are deleted and rewritten from the defaults before
    // loading. In start mode 4 the loaded rows are afterwards checked against the form's controls.
    if (shell::StartMode == 2) {
        DeletePopupSchema(form->objectName());
        InsertPopupSchema(defaults);
    }
    LoadFormPopupData(form, defaults, false, popupTable);
    if (shell::StartMode == 4)
        CheckPopupComponents(form, popupTable);
}

bool LoadFormPopupData(QWidget* form, std::span<const defaults::PopupDefaultItem> defaults, bool retried,
                       QPointer<MemTable>& popupTable)
{
    // Both the tracked table and any PopupCDS child are deleted, so FormPopupTable afterwards
    // finds only the new table.
    delete popupTable.data();
    while (MemTable* old = FormPopupTable(form))
        delete old;
    auto* table = new MemTable(QStringLiteral("PopupCDS"), form);
    popupTable = table;
    const QString name = form->objectName().toUpper();
    QSqlDatabase db = shell::UsersDatabase();
    CreatePopupUserFields(*table);
    // The user's own rows win. When there are none, the table is rebuilt with the shared layout
    // and filled with the shared rows, so the layout of PopupCDS depends on which source had rows.
    if (shell::LoadByTwoKeys(*table, kUserTable, kUser, db, true, shell::CurrentUserKey, name, kParentForm) > 0) {
        table->first();
        return true;
    }
    CreatePopupSchemaFields(*table);
    if (shell::LoadByKey(*table, kSchemaTable, kParentForm, db, true, name) > 0) {
        table->first();
        return true;
    }
    // There is at most one retry. The defaults are inserted once, and if the form still has no
    // shared rows the call returns false, leaving an empty table.
    if (retried)
        return false;
    InsertPopupSchema(defaults);
    return LoadFormPopupData(form, defaults, true, popupTable);
}

void InsertPopupSchema(std::span<const defaults::PopupDefaultItem> defaults)
{
    SilentUsersTransaction("popup rows not written", [&] {
        // Upserts by tag, control and form, so running it twice still leaves one row per key.
        // Form, control and action names are stored upper-cased; captions and hints are stored as
        // given.
        QSqlQuery q = PrepareUsersQuery(QStringLiteral(
            "UPDATE OR INSERT INTO QRP_POPUP_ACTION_SCHEMAT (PARENT_FORM, CONTROL, ACTION_NAME, ITEM_CAPTION, ITEM_HINT, "
            "ITEM_ORDER, ITEM_TAG, ITEM_USER, HAS_CHILDREN, IS_CHILDREN, ITEM_IMAGE_ID) VALUES (:PARENT_FORM, :CONTROL, "
            ":ACTION_NAME, :ITEM_CAPTION, :ITEM_HINT, :ITEM_ORDER, :ITEM_TAG, :ITEM_USER, :HAS_CHILDREN, :IS_CHILDREN, "
            ":ITEM_IMAGE_ID) MATCHING (ITEM_TAG, CONTROL, PARENT_FORM)"));
        for (const defaults::PopupDefaultItem& d : defaults) {
            q.bindValue(QStringLiteral(":PARENT_FORM"), QString::fromUtf8(d.PARENT_FORM).toUpper());
            q.bindValue(QStringLiteral(":CONTROL"), QString::fromUtf8(d.CONTROL).toUpper());
            q.bindValue(QStringLiteral(":ACTION_NAME"), QString::fromUtf8(d.ACTION_NAME).toUpper());
            q.bindValue(QStringLiteral(":ITEM_CAPTION"), QString::fromUtf8(d.ITEM_CAPTION));
            q.bindValue(QStringLiteral(":ITEM_HINT"), QString::fromUtf8(d.ITEM_HINT));
            q.bindValue(QStringLiteral(":ITEM_ORDER"), d.ITEM_ORDER);
            q.bindValue(QStringLiteral(":ITEM_TAG"), d.ITEM_TAG);
            q.bindValue(QStringLiteral(":ITEM_USER"), int(d.ITEM_USER));
            q.bindValue(QStringLiteral(":HAS_CHILDREN"), int(d.HAS_CHILDREN));
            q.bindValue(QStringLiteral(":IS_CHILDREN"), int(d.IS_CHILDREN));
            q.bindValue(QStringLiteral(":ITEM_IMAGE_ID"), d.ITEM_IMAGE_ID);
            ExecUsersQuery(q);
        }
    });
}

void DeletePopupSchema(const QString& formName)
{
    SilentUsersTransaction("popup rows not written", [&] {
        QSqlQuery q = PrepareUsersQuery(
            QStringLiteral("delete from QRP_POPUP_ACTION_SCHEMAT where PARENT_FORM = :PARENT_FORM"));
        q.bindValue(QStringLiteral(":PARENT_FORM"), formName.toUpper());
        ExecUsersQuery(q);
    });
}

bool LoadPopupData(QObject* parentForm, const QString& controlName, PopupQuery& query)
{
    const QString form = parentForm ? parentForm->objectName().toUpper() : QString();
    const QString control = controlName.toUpper();
    // The synchronisation runs on every open, before the copy is made. PopupCDS itself is not
    // reloaded, which is why rows without a shared row are dropped from the copy below.
    SyncUserPopupWithSchema(shell::CurrentUserKey);
    const MemTable* cds = FormPopupTable(parentForm);
    if (!cds)
        throw EPopupError(QStringLiteral("Nie udało się odnaleźć komponentu z danymi menu podręcznego"));
    query.popup = std::make_unique<MemTable>(QStringLiteral("popup"));
    // The work happens on a copy, so the form's PopupCDS keeps its rows.
    query.popup->copyFrom(*cds);
    const SchemaKeys keys = readSchemaKeys(form);
    dropRowsWithoutSchema(*query.popup, keys);
    // A count mismatch means shared rows are missing from the copy. MergePopupSchema then adds
    // them marked as shown and saves the copy.
    if (countControlRows(*query.popup, form, control) != schemaCount(keys, control))
        MergePopupSchema(*query.popup, form, control);
    query.rows = selectControlRows(*query.popup, form, control);
    // With no rows for the control, the shared rows are appended to the copy only, keeping their
    // own ITEM_USER.
    if (query.rows->isEmpty()) {
        // Shown from the shared rows for this open only; nothing is written.
        MemTable schema;
        LoadControlSchemaRows(form, control, schema);
        for (schema.first(); !schema.eof(); schema.next())
            appendRowFrom(*query.popup, schema, false);
        if (!schema.isEmpty())
            query.rows = selectControlRows(*query.popup, form, control);
    }
    return !query.rows->isEmpty();
}

// Works in two steps. First, the user's rows whose shared row is gone are deleted. Then the shared
// rows the user lacks are read, marked shown, and upserted for the user.
void SyncUserPopupWithSchema(int userKey)
{
    SilentUsersTransaction("popup rows not written", [&] {
        QSqlQuery q = PrepareUsersQuery(QStringLiteral(
            "delete from QRP_POPUP_ACTION_USER u where u.UZYTKOWNIK = :UZYTKOWNIK and not exists (select 1 from "
            "QRP_POPUP_ACTION_SCHEMAT s where s.PARENT_FORM = u.PARENT_FORM and s.CONTROL = u.CONTROL and "
            "s.ITEM_TAG = u.ITEM_TAG)"));
        q.bindValue(QStringLiteral(":UZYTKOWNIK"), userKey);
        ExecUsersQuery(q);
    });
    QSqlQuery q = PrepareUsersQuery(QStringLiteral(
        "select s.* from QRP_POPUP_ACTION_SCHEMAT s where not exists (select 1 from QRP_POPUP_ACTION_USER u where "
        "u.UZYTKOWNIK = :UZYTKOWNIK and u.PARENT_FORM = s.PARENT_FORM and u.CONTROL = s.CONTROL and "
        "u.ITEM_TAG = s.ITEM_TAG)"));
    q.setForwardOnly(true);
    q.bindValue(QStringLiteral(":UZYTKOWNIK"), userKey);
    ExecUsersQuery(q);
    // missing uses the shared layout, but saveUserRows writes only the listed user columns, so
    // KLUCZ, ITEM_ICON and ITEM_IMAGE_ID are left out.
    MemTable missing;
    CreatePopupSchemaFields(missing);
    while (q.next()) {
        shell::AppendFromQuery(missing, q);
        missing.edit();
        missing.setValue(kItemUser, 1);
        missing.post();
    }
    if (!missing.isEmpty())
        saveUserRows(missing, userKey);
}

// A shared row counts as present when the copy has a row with the same upper-cased form and
// control and an equal tag value. Absent rows are appended as shown.
void MergePopupSchema(MemTable& copy, const QString& formName, const QString& controlName)
{
    try {
        MemTable schema;
        LoadControlSchemaRows(formName, controlName, schema);
        const Identity id(copy);
        for (schema.first(); !schema.eof(); schema.next()) {
            const QString form = upperText(schema.value(kParentForm));
            const QString control = upperText(schema.value(kControl));
            const QVariant tag = schema.value(kItemTag);
            const auto& rows = copy.data().rows;
            const bool present = id.tag >= 0 && std::any_of(rows.begin(), rows.end(), [&](const MemRow& r) {
                                     return id.of(r, form, control) && r.at(id.tag) == tag;
                                 });
            if (!present)
                appendRowFrom(copy, schema, true);
        }
    } catch (...) {
        // The copy is saved whether or not a row failed; the error is then rethrown.
        SavePopupUserData(copy);
        throw;
    }
    SavePopupUserData(copy);
}

void LoadControlSchemaRows(const QString& formName, const QString& controlName, MemTable& table)
{
    // Any previous layout and rows are replaced, and the cursor ends on the first row.
    table.setObjectName(QStringLiteral("tmpData"));
    CreatePopupSchemaFields(table);
    QSqlQuery q = PrepareUsersQuery(QStringLiteral(
        "select * from QRP_POPUP_ACTION_SCHEMAT where PARENT_FORM = :PARENT_FORM and CONTROL = :CONTROL"));
    q.setForwardOnly(true);
    q.bindValue(QStringLiteral(":PARENT_FORM"), formName.toUpper());
    q.bindValue(QStringLiteral(":CONTROL"), controlName.toUpper());
    ExecUsersQuery(q);
    while (q.next())
        shell::AppendFromQuery(table, q);
    table.first();
}

void SavePopupUserData(const MemTable& rows)
{
    saveUserRows(rows, shell::CurrentUserKey);
}

// Copies ITEM_ORDER and ITEM_USER from rows into PopupCDS, matching by tag. The form and control
// come from the first row of rows, and the remaining rows are matched by tag alone. An empty rows
// can only match PopupCDS rows whose form and control are empty.
void RefreshPopupData(const QObject* form, const MemTable* rows)
{
    if (!form || !rows)
        throw EPopupError(
            QStringLiteral("E1001(RefreshPopupData): Parametry wejściowe nie zostały odpowiednio zainicjalizowane"));
    const Identity rowId(*rows);
    const auto& source = rows->data().rows;
    const QString formName = source.empty() || rowId.form < 0 ? QString() : upperText(source.front().at(rowId.form));
    const QString controlName = source.empty() || rowId.control < 0 ? QString()
                                                                    : upperText(source.front().at(rowId.control));
    MemTable* cds = FormPopupTable(form);
    if (!cds)
        throw EPopupError(QStringLiteral("E1000(RefreshPopupData): Nie udało się odnaleźć danych menu podręcznego"));
    const int order = rows->fieldIndex(kItemOrder);
    const int user = rows->fieldIndex(kItemUser);
    if (rowId.tag < 0 || order < 0 || user < 0)
        return;
    // QMap::insert replaces an existing entry, so a tag that appears twice keeps the values of its
    // last row.
    QMap<int, std::pair<QVariant, QVariant>> byTag;
    for (const MemRow& r : source)
        byTag.insert(r.at(rowId.tag).toInt(), {r.at(order), r.at(user)});
    // enableControls is called on both the normal and the throwing path.
    cds->disableControls();
    try {
        QSet<int> done;
        for (cds->first(); !cds->eof(); cds->next()) {
            if (upperText(cds->value(kParentForm)) != formName || upperText(cds->value(kControl)) != controlName)
                continue;
            const int tag = cds->asInteger(kItemTag);
            const auto found = byTag.constFind(tag);
            // done makes sure only the first PopupCDS row with a given tag is changed; later rows
            // with the same tag are left as they were.
            if (found == byTag.constEnd() || done.contains(tag))
                continue;
            done.insert(tag);
            cds->edit();
            cds->setValue(kItemOrder, found->first);
            cds->setValue(kItemUser, found->second);
            cds->post();
        }
    } catch (...) {
        cds->enableControls();
        throw;
    }
    cds->enableControls();
}

void CheckPopupComponents(const QWidget* form, const MemTable* popupTable)
{
    if (!form || !popupTable)
        return;
    const Identity id(*popupTable);
    const int children = popupTable->fieldIndex(QStringLiteral("IS_CHILDREN"));
    if (id.form < 0 || id.control < 0)
        return;
    // One entry per control and form, with the IS_CHILDREN of one of its rows.
    QMap<QPair<QString, QString>, int> groups;
    for (const MemRow& r : popupTable->data().rows) {
        // Keys keep their stored case, so names that differ only in case form separate groups.
        const QPair<QString, QString> key{r.at(id.control).toString(), r.at(id.form).toString()};
        if (!groups.contains(key))
            groups.insert(key, children >= 0 ? r.at(children).toInt() : 0);
    }
    QString missing;
    // Groups whose IS_CHILDREN is 1 are skipped. Each other group whose control is not found adds
    // an entry such as "PARENT_FORM=MAIN, CONTROL=LIST1; ".
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it)
        if (it.value() != 1 && !PopupControlExists(form, it.key().first))
            missing += QStringLiteral("PARENT_FORM=%1, CONTROL=%2; ").arg(it.key().second, it.key().first);
    if (!missing.isEmpty())
        shell::ShowMessageDialog(QStringLiteral("BRAK KOMPONENTU"),
                                 QStringLiteral("Dodano akcję dla komponentu/komponentów które nie istnieją na formie. "
                                                "Ich nazwy to: ")
                                     + missing + QStringLiteral(". Sprawdź nazwy komponentów"),
                                 QStringLiteral("I"), 1);
}

bool PopupControlExists(const QWidget* form, const QString& name)
{
    if (!form)
        return false;
    // The form's own name and its direct children are compared case-insensitively. Deeper
    // descendants match only by exact name. The FileName of items in any image list box below the
    // form also counts.
    if (form->objectName().compare(name, Qt::CaseInsensitive) == 0)
        return true;
    for (const QObject* c : form->children())
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    if (form->findChild<QObject*>(name))
        return true;
    for (const TImageListBox* box : form->findChildren<TImageListBox*>())
        for (const ImageListItem& item : box->items())
            if (item.FileName.compare(name, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

void CopyPopupRows(const MemTable& query, MemTable& table)
{
    // Copies every column except Blob and Graphic ones, together with their values, into table;
    // for example, the shared layout loses ITEM_ICON.
    platform::MemTableData data;
    QVector<int> kept;
    for (int i = 0; i < query.fieldCount(); ++i) {
        const FieldType t = query.fieldDefs().at(i).type;
        if (t == FieldType::Blob || t == FieldType::Graphic)
            continue;
        kept << i;
        data.fields << query.fieldDefs().at(i);
    }
    for (const MemRow& r : query.data().rows) {
        MemRow row;
        row.reserve(kept.size());
        for (int i : kept)
            row << r.at(i);
        data.rows.push_back(std::move(row));
    }
    table.setData(std::move(data));
}

} // namespace gui
