/*
 * Builds, finds and drives the option and footer bars of a window. The components are children of
 * the window, made by CreateFormBarHost and found again by their names, so code that only has a
 * box or the window can still reach them. SetupFormGUI loads the rows through the store, then
 * fills each bar from the rows of its ITEM_TYPE and applies its look and pictures.
 * SetFormBarCaption edits the rows in memory and refills both bars. One shared TFormActionEvents
 * object, attached per box, turns a left press on a button into a run of the command its row names
 * in the window's acFormAction.
 */
#include "GUI/FormBars.h"
#include "GUI/BoxLook.h"
#include "GUI/FormBarStore.h"
#include "GUI/ItemTexts.h"
#include "GUI/Log.h"
#include "GUI/MainGUI.h"
#include "GUI/widgets/AlignLayout.h"
#include "GUI/widgets/ImageListBox.h"
#include "platform/Log.h"
#include "platform/MemTable.h"
#include "shell/Globals.h"
#include "shell/Komunikaty.h"
#include "shell/QrSlave.h"
#include <QMouseEvent>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <stdexcept>

using platform::MemTable;

namespace gui {

namespace {
// Dynamic property set on a box while it carries the handlers, so Attach connects a box only once
// and Detach undoes only a real attach.
const char* const kAttached = "tolvidarFormBarHandlers";
const QString kActionListName = QStringLiteral("acFormAction");
const QString kTableName = QStringLiteral("LocalActionTable");
const QString kNoActionList = QStringLiteral("Nie odnaleziono komponentu acFormAction(TActionList) zawierającego "
                                             "informacje na temat akcji przycisków na formatce.");
const QString kNoTable = QStringLiteral("Nie odnaleziono komponentu LocalActionTable(TClientDataSet) zawierającego "
                                        "informacje na temat dostępnych przycisków na formatce.");

// Returns the first child of type T, searched through all descendants, whose name equals the given
// one ignoring case; a null form gives null.
template <class T>
T* findNamed(const QWidget* form, const QString& name)
{
    if (form)
        for (T* c : form->findChildren<T*>())
            if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
                return c;
    return nullptr;
}

void message(const QString& text)
{
    shell::ShowMessageDialog(QString(), text, QStringLiteral("I"), 1);
}

// A new bar without header or footer; CreateFormBarHost places it on its panel.
TImageListBox* newBar(const QString& name)
{
    auto* box = new TImageListBox;
    box->setObjectName(name);
    box->setHeaderVisible(false);
    box->setFooterVisible(false);
    return box;
}
} // namespace

TFormActionList::TFormActionList(QObject* form) : QObject(form)
{
    // Parented to the window under the fixed name, so findNamed can locate it from any of the
    // window's boxes.
    setObjectName(kActionListName);
}

FormBarHost CreateFormBarHost(QWidget* form, FormBarParts parts)
{
    FormBarHost host;
    auto* layout = new TAlignLayout(form);
    // Names the widget, sets its dock side and adds it to the window's layout; these names are
    // what FindFormBarHost searches for later.
    auto docked = [&](auto* widget, const char* name, TAlign align) {
        widget->setObjectName(QString::fromLatin1(name));
        SetAlign(widget, align);
        layout->addWidget(widget);
        return widget;
    };
    host.pnBottomPanel = docked(new TPanel(form), "pnBottomPanel", TAlign::Bottom);
    host.FormBTN = newBar(QStringLiteral("FormBTN"));
    host.pnBottomPanel->addDocked(host.FormBTN, TAlign::Left);
    // Only the full set gets the option-bar panel and the page control; with FooterOnly those
    // members stay null.
    if (parts == FormBarParts::All) {
        host.pnFormGUI = docked(new TPanel(form), "pnFormGUI", TAlign::Left);
        host.FormGUI = newBar(QStringLiteral("FormGUI"));
        host.pnFormGUI->addDocked(host.FormGUI, TAlign::Client);
        host.pcMain = docked(new QTabWidget(form), "pcMain", TAlign::Client);
        host.pcMain->setDocumentMode(true);
    }
    // The command list and the table are plain children of the window, not widgets, and are found
    // by name like the rest.
    host.acFormAction = new TFormActionList(form);
    host.LocalActionTable = new MemTable(kTableName, form);
    return host;
}

FormBarHost FindFormBarHost(QWidget* form)
{
    FormBarHost host;
    host.pcMain = findNamed<QTabWidget>(form, QStringLiteral("pcMain"));
    host.pnFormGUI = findNamed<TPanel>(form, QStringLiteral("pnFormGUI"));
    host.FormGUI = findNamed<TImageListBox>(form, QStringLiteral("FormGUI"));
    host.pnBottomPanel = findNamed<TPanel>(form, QStringLiteral("pnBottomPanel"));
    host.FormBTN = findNamed<TImageListBox>(form, QStringLiteral("FormBTN"));
    host.acFormAction = findNamed<TFormActionList>(form, kActionListName);
    host.LocalActionTable = findNamed<MemTable>(form, kTableName);
    return host;
}

void SetupFormGUI(QWidget* form, QTabWidget* pages, TImageListBox* optionBar, MemTable& table, TImageListBox* footerBar)
{
    // Only the tabs are hidden; the pages remain and the window switches them.
    if (pages)
        pages->tabBar()->hide();
    MemTable look;
    LoadFormBarLook(look);
    // Each RegisterFormActions call rebuilds the table and reloads the user's rows, writing
    // defaults and copies again as needed, before the bar of that kind is filled.
    RegisterFormActions(form, table, shell::CurrentUserKey);
    FillFormBar(form, optionBar, uiFormGUI, table, look);
    // The same look table is reused: the footer look is loaded into it only after the option bar
    // has been filled.
    LoadFormBtnLook(look);
    RegisterFormActions(form, table, shell::CurrentUserKey);
    FillFormBar(form, footerBar, uiFormBtn, table, look);
}

void SetFormBarCaption(QWidget* form, const QString& action, const QString& caption)
{
    const FormBarHost host = FindFormBarHost(form);
    // Nothing changes when the window has no table or the table is not open.
    if (!host.LocalActionTable || !host.LocalActionTable->isActive())
        return;
    MemTable& table = *host.LocalActionTable;
    // In memory only: the next set-up reads the rows again.
    bool changed = false;
    for (bool more = table.first(); more; more = table.next()) {
        // Action names compare ignoring case; rows already showing the caption are skipped, so an
        // unchanged caption refills nothing.
        if (table.asString(QStringLiteral("ITEM_ACTION")).compare(action, Qt::CaseInsensitive) != 0
            || table.asString(QStringLiteral("ITEM_CAPTION")) == caption)
            continue;
        table.edit();
        table.setValue(QStringLiteral("ITEM_CAPTION"), caption);
        table.post();
        changed = true;
    }
    if (!changed)
        return;
    // The captions are fitted to the buttons again, as the set-up fits them.
    MemTable look;
    LoadFormBarLook(look);
    // A missing bar is passed over by FillFormBar.
    FillFormBar(form, host.FormGUI, uiFormGUI, table, look);
    LoadFormBtnLook(look);
    FillFormBar(form, host.FormBTN, uiFormBtn, table, look);
}

void SetupFormGUI(QWidget* form)
{
    const FormBarHost host = FindFormBarHost(form);
    if (!host.LocalActionTable)
        throw std::runtime_error(kNoTable.toStdString());
    SetupFormGUI(form, host.pcMain, host.FormGUI, *host.LocalActionTable, host.FormBTN);
}

bool PrepareFormGUI(QWidget* form)
{
    // Away: said once, not through what fails after it.
    if (!shell::UsersDatabaseAnswers())
        return false;
    try {
        SetupFormGUI(form);
    } catch (...) {
        shell::ReportException(); // the window still works by its keys
    }
    return true;
}

void FillFormBar(const QWidget* form, TImageListBox* box, TItemGraphicElementType kind, MemTable& table, MemTable& look)
{
    if (!box)
        return;
    // The name is read before the try, so the pictures can still be loaded when filling fails.
    const QString formName = form ? form->objectName() : QString();
    try {
        box->clearItems();
        // Option bars take ITEM_TYPE 0 rows and footer bars ITEM_TYPE 1; any other kind gives -1,
        // so only rows typed -1 match. Rows with a tag of 0 or less, or a null type, get no
        // button.
        const int wanted = kind == uiFormGUI ? 0 : kind == uiFormBtn ? 1 : -1;
        const int tag = table.fieldIndex(QStringLiteral("ITEM_TAG"));
        const int type = table.fieldIndex(QStringLiteral("ITEM_TYPE"));
        if (tag >= 0 && type >= 0)
            for (const platform::MemRow& row : table.data().rows)
                if (row.at(tag).toInt() > 0 && !row.at(type).isNull() && row.at(type).toInt() == wanted)
                    box->addItem().Tag = row.at(tag).toInt();
        ApplyGUISettingsToBox(box, kind, table, look);
    } catch (...) {
        // Pictures are loaded for whatever buttons were added, also before an error is passed on.
        LoadFormBarImages(box, formName, table);
        throw;
    }
    LoadFormBarImages(box, formName, table);
}

void LoadFormBarImages(TImageListBox* box, const QString& formName, const MemTable& table)
{
    if (!box)
        return;
    const int tag = table.fieldIndex(QStringLiteral("ITEM_TAG"));
    const int image = table.fieldIndex(QStringLiteral("ITEM_IMAGE_ID"));
    if (tag < 0 || image < 0)
        return;
    // Only the pictures the bar's rows name, and only from this window's rows: a row without a
    // picture key is passed over.
    QList<int> keys;
    // For each button the first row with its tag decides; several buttons may name the same key,
    // and the IN list then repeats it.
    for (const ImageListItem& item : box->items())
        for (const platform::MemRow& row : table.data().rows)
            if (row.at(tag).toInt() == item.Tag) {
                if (!row.at(image).isNull())
                    keys << row.at(image).toInt();
                break;
            }
    if (keys.isEmpty())
        return;
    QStringList params;
    // One placeholder per key: three keys give "in (:ID0,:ID1,:ID2)".
    for (qsizetype i = 0; i < keys.size(); ++i)
        params << QStringLiteral(":ID%1").arg(i);
    ButtonImages images;
    try {
        QSqlQuery q = shell::CreateIBQuery(shell::UsersDatabase());
        q.setForwardOnly(true);
        // A failed prepare or exec leaves the map empty; rows whose picture is null are skipped,
        // and the map is keyed by ITEM_TAG.
        if (q.prepare(QStringLiteral("select a.ITEM_TAG, b.ITEM_IMAGE, a.ITEM_IMAGE_ID\n"
                                     "from QRP_FORM_MAIN_ACTION a, APP_IMAGE b\n"
                                     "where a.ITEM_IMAGE_ID=b.IMAGE_ID and a.ITEM_IMAGE_ID in (%1)\n"
                                     "and a.FORM_NAME = :FORM_NAME")
                          .arg(params.join(QLatin1Char(','))))) {
            for (qsizetype i = 0; i < keys.size(); ++i)
                q.bindValue(params.at(i), keys.at(i));
            q.bindValue(QStringLiteral(":FORM_NAME"), formName.toUpper());
            if (q.exec())
                while (q.next())
                    if (!q.value(1).isNull())
                        images.insert(q.value(0).toInt(), q.value(1).toByteArray());
        }
    } catch (...) {
        // no pictures: the picture table lacks the columns, or there is no database
        platform::LogDropped(lcGUI, "form bar pictures not read");
    }
    // Runs also with an empty map.
    AssignButtonImages(images, box);
}

void ExecuteFormAction(MemTable& table, const TActionList& actions, TImageListBox* box)
{
    QString name;
    // Controls are off while the selected button's action name is read, and back on before any
    // command runs, also when the read throws.
    table.disableControls();
    try {
        GetItemActionName(table, GetSelectedItemTag(box), box, name);
    } catch (...) {
        table.enableControls();
        throw;
    }
    table.enableControls();
    bool found = false;
    // Names compare exactly here, unlike the window lookups. The first command with the name that
    // finishes, or has no handler, ends the call; one that throws is reported and the next with
    // the same name is tried.
    for (const TAction& action : actions.actions()) {
        if (action.Name != name)
            continue;
        found = true;
        try {
            if (action.OnExecute)
                action.OnExecute(box);
            return;
        } catch (...) {
            // a failed command says why and does not pass for done; the next of the same name may still run
            shell::ReportException();
        }
    }
    // The message appears only when no command has the name; when every matching command throws,
    // only their reports are shown.
    if (!found)
        message(QStringLiteral("Nie odnaleziono akcji : ") + name);
}

const TActionList* FindFormActionList(const TImageListBox* box)
{
    // A box that is its own window has no parent window to search, so it gets the message and
    // null.
    const QWidget* form = box ? box->window() : nullptr;
    if (auto* list = form != box ? findNamed<TFormActionList>(form, kActionListName) : nullptr)
        return &list->actions();
    message(kNoActionList);
    return nullptr;
}

MemTable* FindLocalActionTable(const TImageListBox* box)
{
    const QWidget* form = box ? box->window() : nullptr;
    if (auto* table = form != box ? findNamed<MemTable>(form, kTableName) : nullptr)
        return table;
    message(kNoTable);
    return nullptr;
}

TFormActionEvents* TFormActionEvents::instance()
{
    // Created on first call and never deleted, so handlers connected to it last as long as their
    // boxes.
    static TFormActionEvents* events = new TFormActionEvents;
    return events;
}

void TFormActionEvents::Attach(TImageListBox* box)
{
    if (!box || box->property(kAttached).toBool())
        return;
    box->setProperty(kAttached, true);
    // The filter turns releases into clicks; the connections use the shared object as context and
    // end when the box is destroyed.
    box->installEventFilter(instance());
    QObject::connect(box, &TImageListBox::itemMouseDown, instance(),
                     [box](int index, Qt::MouseButton button) { OnImageListBoxItemMouseDown(box, index, button); });
    QObject::connect(box, &TImageListBox::itemMouseEnter, instance(),
                     [box](int index) { OnImageListBoxItemMouseEnter(box, index); });
}

void TFormActionEvents::Detach(TImageListBox* box)
{
    if (!box || !box->property(kAttached).toBool())
        return;
    box->setProperty(kAttached, false);
    box->removeEventFilter(instance());
    // Removes every connection from the box to the shared object, which covers both handlers made
    // in Attach.
    QObject::disconnect(box, nullptr, instance(), nullptr);
}

void TFormActionEvents::OnImageListBoxClick(QObject* sender)
{
    auto* box = qobject_cast<TImageListBox*>(sender);
    // Focus is given only to a visible box placed inside a window.
    if (box && box->isVisible() && box->window() != box)
        box->setFocus();
}

void TFormActionEvents::OnImageListBoxItemMouseDown(QObject* sender, int index, Qt::MouseButton button)
{
    auto* box = qobject_cast<TImageListBox*>(sender);
    // Only the left button counts; the index is selected first so that the action lookup reads the
    // pressed button's row.
    if (button != Qt::LeftButton || !box)
        return;
    try {
        box->setSelectedIndex(index);
        const TActionList* actions = FindFormActionList(box);
        MemTable* table = FindLocalActionTable(box);
        if (actions && table)
            ExecuteFormAction(*table, *actions, box);
    } catch (...) {
        shell::ReportException();
    }
}

void TFormActionEvents::OnImageListBoxItemMouseEnter(QObject* sender, int index)
{
    // Indices outside the box's items are ignored.
    if (auto* box = qobject_cast<TImageListBox*>(sender); box && index >= 0 && index < box->count())
        box->setSelectedIndex(index);
}

bool TFormActionEvents::eventFilter(QObject* watched, QEvent* event)
{
    // A release inside the box's rectangle counts as a click, and one dragged off the box is
    // ignored; the filter returns false, so the box still receives the event.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            OnImageListBoxClick(watched);
    }
    return false;
}

} // namespace gui
