/*
 * Builds the main ribbon pager and stores its layout in QRP_GUI_MENU. BuildGUISections creates a
 * hidden pager, reads the user's saved rows, and builds one tab per saved section; when no row
 * exists it builds every section from the item table and writes those rows as defaults. A tab is
 * built by CreateSectionTab from a two-field table of tags and positions, named so that
 * ActiveSectionListBox can later find its box. SaveGUIMenu walks the pagers' components in order
 * and writes the tags back with their page and position. DeleteUserGUIMenu removes them, so the
 * next build falls back to the defaults.
 */
#include "GUI/SectionLayout.h"
#include "GUI/BoxLook.h"
#include "GUI/ButtonDispatch.h"
#include "GUI/GUIHost.h"
#include "GUI/HotKeys.h"
#include "GUI/LookRow.h"
#include "GUI/Log.h"
#include "GUI/Sections.h"
#include "GUI/UserPanel.h"
#include "GUI/Visibility.h"
#include "GUI/widgets/ExpanderPanel.h"
#include "GUI/widgets/ImageListBox.h"
#include "GUI/widgets/SmoothTabPager.h"
#include "platform/Firebird.h"
#include "platform/Log.h"
#include "platform/MemTable.h"
#include "shell/IBDMLOG.h"
#include "shell/QrSlave.h"
#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QVBoxLayout>

using platform::FieldType;
using platform::MemTable;

namespace gui {

namespace {

// Turns a failed prepare or exec into an exception; every query in this file goes through it.
void check(QSqlQuery& q, bool ok)
{
    if (!ok)
        throw platform::FbError::fromSqlError(q.lastError());
}

QSqlQuery prepared(const QString& sql)
{
    QSqlQuery q = shell::CreateIBQuery(shell::UsersDatabase());
    check(q, q.prepare(sql));
    return q;
}

// One QRP_GUI_MENU row as read for the build: the section name, the button tag and the button's
// position within the section.
struct LayoutRow {
    QString section;
    int tag;
    int itemSectionId;
};

// The sections of the saved layout, one per page index and name, without the user panel's.
QStringList savedSectionNames(int userKey)
{
    QSqlQuery q = prepared(QStringLiteral("select SECTION_ID, ITEM_SECTION_CAPTION\nfrom QRP_GUI_MENU\n"
                                          "where UZYTKOWNIK = :UZYTKOWNIK and ITEM_SECTION_CAPTION <> 'APPPRIVATE'\n"
                                          "group by SECTION_ID, ITEM_SECTION_CAPTION"));
    q.bindValue(QStringLiteral(":UZYTKOWNIK"), userKey);
    check(q, q.exec());
    QStringList names;
    while (q.next())
        names << q.value(1).toString();
    return names;
}

void buildSavedSections(int userKey, const QList<LayoutRow>& rows, MemTable& buttons, MemTable& items)
{
    // A section becomes a tab only when at least one of its rows passes the checks; the table is
    // emptied for each section.
    for (const QString& name : savedSectionNames(userKey)) {
        const int code = SectionCodeOfSectionName(name);
        buttons.emptyDataSet();
        for (const LayoutRow& r : rows) {
            try {
                // Rows are already ordered by position from the query, and a hidden or negative
                // tag is left out.
                if (r.section == SectionNameOfCode(code) && r.tag >= 0 && IsButtonVisible(userKey, r.tag, items))
                    buttons.appendRecord({r.tag, r.itemSectionId});
            } catch (...) {
                // A failure in the visibility check drops only this row, so the rest of the
                // section is still built.
                platform::LogDropped(lcGUI, "saved layout row skipped");
                // the row is skipped
            }
        }
        try {
            if (buttons.recordCount() > 0)
                CreateSectionTab(SectionPagerOfCode(code), SectionCaptionOfCode(code), &buttons);
        } catch (...) {
            platform::LogDropped(lcGUI, "section tab not created");
        }
    }
}

void buildDefaultSections(int userKey, MemTable& buttons, MemTable& items)
{
    for (int code = 1; code < kPrivateSection; ++code) {
        buttons.emptyDataSet();
        const QString name = SectionNameOfCode(code);
        try {
            QList<std::pair<int, int>> found;
            items.disableControls();
            // Tags are gathered first because IsButtonVisible locates inside the same table and
            // would move the cursor of this loop.
            for (items.first(); !items.eof(); items.next())
                if (items.asString(QStringLiteral("ITEM_SECTION")) == name)
                    found.append({items.asInteger(QStringLiteral("ITEM_TAG")),
                                  items.asInteger(QStringLiteral("ITEM_SECTION_ID"))});
            items.enableControls();
            for (const auto& [tag, itemSectionId] : found) {
                if (tag < 0 || !IsButtonVisible(userKey, tag, items))
                    continue;
                buttons.appendRecord({tag, itemSectionId});
                // Each default button is written as a layout row, so the next build takes the
                // saved path.
                UpsertDefaultLayoutRow(userKey, code, tag, itemSectionId);
            }
        } catch (...) {
            platform::LogDropped(lcGUI, "default section left incomplete");
            // After an exception the controls may still be disabled from the scan, so they are
            // restored here.
            if (items.controlsDisabled())
                items.enableControls();
        }
        if (buttons.recordCount() > 0)
            CreateSectionTab(SectionPagerOfCode(code), SectionCaptionOfCode(code), &buttons);
    }
}

// The section changed: the choice menus close, the ribbon comes out when it was collapsed and the
// section's page takes the focus. A build changes the pages of the pager it keeps hidden: nothing then.
void SectionTabChanged(TSmoothTabPager* pager)
{
    if (pager->isHidden())
        return;
    try {
        CloseExpMenus();
        ExpandAppMenuPanel();
        if (TSmoothTabPage* page = pager->activePage(); page && page->isVisible())
            page->setFocus();
    } catch (...) {
        platform::LogDropped(lcGUI, "section change not followed");
    }
}

} // namespace

TSmoothTabPager* CreateMainSectionPager(QWidget* panel)
{
    GUIHost& host = Host();
    // Any earlier pager is destroyed before a new one is built, so there is at most one main
    // section pager.
    delete host.mainSectionPager.data();
    host.mainSectionPager = nullptr;
    FreeUserPrivPanel(); // every build starts without the user panel
    auto* pager = new TSmoothTabPager(panel);
    pager->setObjectName(QStringLiteral("ATabPager"));
    pager->setFixedHeight(200);
    // The pager stays hidden while it is being filled, which also keeps SectionTabChanged from
    // acting on page changes made during the build.
    pager->hide();
    pager->setFill(ColorFromNumber(16445929));
    pager->setTabSettings({1, 1, 1, 1, ColorFromNumber(15260877), SectionPageColour()});
    pager->setTabReorder(true);
    pager->tabBar()->setCursor(Qt::PointingHandCursor);
    // Each change of the current tab runs SectionTabChanged, which does nothing while the pager is
    // hidden.
    QObject::connect(pager, &TSmoothTabPager::currentChanged, pager, [pager] { SectionTabChanged(pager); });
    if (auto* expander = qobject_cast<TSmoothExpanderPanel*>(panel))
        expander->addContent(pager);
    else if (panel && panel->layout())
        panel->layout()->addWidget(pager);
    host.mainSectionPager = pager;
    // An initial page is added and made active, so the first section tab is placed after it.
    auto* first = new TSmoothTabPage;
    pager->addComponent(first);
    pager->addPage(first);
    pager->setActivePage(first);
    return pager;
}

// The two fields that CreateSectionTab reads: a tag and the position used for ordering.
void CreateSectionButtonTable(MemTable& table)
{
    table.close();
    table.clearFields();
    table.addField(QStringLiteral("ITEM_TAG"), FieldType::Integer);
    table.addField(QStringLiteral("ITEM_SECTION_ID"), FieldType::Integer);
    table.createDataSet();
}

bool CreateSectionTab(TSmoothTabPager* pager, const QString& caption, MemTable* table)
{
    try {
        if (!pager)
            return false;
        // The index of the page active before the new one; the new page is moved right after it,
        // so tabs built one after another keep their order.
        const int active = pager->activePageIndex();
        auto* page = new TSmoothTabPage;
        // The page is registered as a component before its box, which SaveGUIMenu relies on when
        // it pairs each box with the page before it.
        pager->addComponent(page);
        page->setObjectName(SectionPageName(caption));
        page->setCaption(caption);
        StyleSectionTabPage(page);
        pager->addPage(page);
        pager->setActivePage(page);
        auto* box = new TImageListBox(page);
        pager->addComponent(box);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(box);
        StyleDefaultPopupList(box);
        if (active < pager->pageCount())
            pager->movePage(page, active + 1);
        // The box name must equal "APP" plus the page name for ActiveSectionListBox to find it.
        box->setObjectName(SectionBoxName(caption));
        box->setHeaderVisible(false);
        box->setFooterVisible(false);
        box->setRows(1);
        box->show();
        if (table) {
            // The table is unfiltered and indexed by position, so the buttons appear in
            // ITEM_SECTION_ID order.
            table->setFiltered(false);
            table->setIndexFieldNames(QStringLiteral("ITEM_SECTION_ID"));
            for (table->first(); !table->eof(); table->next())
                box->addItem().Tag = table->asInteger(QStringLiteral("ITEM_TAG"));
        }
        return true;
    } catch (...) {
        platform::LogDropped(lcGUI, "section tab not created");
        return false;
    }
}

void UpsertDefaultLayoutRow(int userKey, int sectionCode, int tag, int itemSectionId)
{
    QSqlDatabase db = shell::UsersDatabase();
    shell::StartIBTransaction(db);
    try {
        QSqlQuery q = prepared(QStringLiteral(
            "UPDATE OR INSERT INTO QRP_GUI_MENU\n(UZYTKOWNIK,ITEM_TAG, ITEM_SECTION_CAPTION, ITEM_SECTION_ID, SECTION_ID)\n"
            "VALUES (:UZYTKOWNIK,:ITEM_TAG, :ITEM_SECTION_CAPTION,:ITEM_SECTION_ID,:SECTION_ID)\nMATCHING (UZYTKOWNIK,ITEM_TAG)"));
        q.bindValue(QStringLiteral(":UZYTKOWNIK"), userKey);
        q.bindValue(QStringLiteral(":ITEM_TAG"), tag);
        q.bindValue(QStringLiteral(":ITEM_SECTION_CAPTION"), SectionNameOfCode(sectionCode));
        q.bindValue(QStringLiteral(":ITEM_SECTION_ID"), itemSectionId);
        // The section's code keeps the default order of the tabs until the first save writes page indexes.
        q.bindValue(QStringLiteral(":SECTION_ID"), sectionCode);
        check(q, q.exec());
        shell::CommitIBTransaction(db);
    } catch (...) {
        // Errors are logged and rolled back but not reported to the caller, so the build goes on
        // with the tab.
        platform::LogDropped(lcGUI, "saving a default layout row failed, rolled back");
        shell::RollbackIBTransaction(db);
    }
}

bool IsButtonVisible(int userKey, int tag, MemTable& items)
{
    items.disableControls();
    // A tag missing from the item table is never visible.
    const bool found = items.isActive() && items.locate({QStringLiteral("ITEM_TAG")}, {tag});
    const int visible = found ? items.asInteger(QStringLiteral("ITEM_VISIBLE")) : 0;
    items.enableControls();
    if (!found)
        return false;
    // A non-zero ITEM_VISIBLE shows the button; otherwise it is shown only when the user's row has
    // BUTTON_STATE_IS_NOT_ACCESS equal to 1.
    if (visible != 0)
        return true;
    QSqlQuery q = prepared(
        QStringLiteral("select BUTTON_STATE_IS_NOT_ACCESS\nfrom QRP_GUI_UZYTKOWNIK\nwhere UZYTKOWNIK = :UZYTKOWNIK"));
    q.bindValue(QStringLiteral(":UZYTKOWNIK"), userKey);
    check(q, q.exec());
    return q.next() && q.value(0).toInt() == 1;
}

void BuildGUISections(QWidget* panel, int userKey, MemTable& items)
{
    // The flag is set to true only after the whole build succeeds, so callers can tell that a
    // partial ribbon was loaded.
    Host().layoutLoaded = false;
    MemTable buttons;
    try {
        CreateSectionButtonTable(buttons);
        TSmoothTabPager* pager = CreateMainSectionPager(panel);
        pager->hide();
        QList<LayoutRow> rows;
        {
            // Ordered by page index first, then by section and position, so the rows of each
            // section come in button order.
            QSqlQuery q = prepared(QStringLiteral(
                "select ITEM_SECTION_CAPTION, ITEM_TAG, ITEM_SECTION_ID\nfrom QRP_GUI_MENU\n"
                "where UZYTKOWNIK = :UZYTKOWNIK\norder by SECTION_ID, ITEM_SECTION_CAPTION, ITEM_SECTION_ID, ITEM_TAG"));
            q.bindValue(QStringLiteral(":UZYTKOWNIK"), userKey);
            check(q, q.exec());
            while (q.next())
                rows.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt()});
        }
        // Any saved row for the user means the saved layout is used; defaults are built only for a
        // user with no rows at all.
        if (!rows.isEmpty())
            buildSavedSections(userKey, rows, buttons, items);
        else
            buildDefaultSections(userKey, buttons, items);
        Host().layoutLoaded = true;
    } catch (...) {
        platform::LogDropped(lcGUI, "ribbon build stopped");
        // the ribbon stays as far as it got; the layout is not saved over the user's rows
    }
    try {
        // Hot keys are loaded even when the ribbon build failed.
        LoadUserHotKeys(userKey, items);
    } catch (...) {
        platform::LogDropped(lcGUI, "the user's hot keys not loaded");
    }
    // The first page becomes active again after the build, since each CreateSectionTab left its
    // own page active.
    if (TSmoothTabPager* pager = MainSectionPager())
        pager->setActivePageIndex(0);
    QApplication::processEvents();
    if (QWidget* form = Host().form)
        form->update();
}

void SaveGUIMenu(const QList<TSmoothTabPager*>& pagers, int userKey)
{
    QSqlDatabase db = shell::UsersDatabase();
    try {
        const shell::TIBTable& target = shell::IBDLOG()->Table(QStringLiteral("T_GUI_MENU"));
        MemTable rows;
        shell::CopyFieldDefs(target, rows);
        for (TSmoothTabPager* pager : pagers) {
            if (!pager)
                continue;
            int pageIndex = 0;
            // The components are walked in creation order, so each box takes the index of the page
            // registered before it.
            for (QObject* c : pager->components()) {
                if (auto* page = qobject_cast<TSmoothTabPage*>(c)) {
                    pageIndex = pager->pageIndex(page);
                } else if (auto* box = qobject_cast<TImageListBox*>(c)) {
                    // mid(3, 30) drops the "APP" prefix from the box name before mapping it to a
                    // section name.
                    const QString section = SectionNameOfCode(SectionCodeOfName(box->objectName().mid(3, 30)));
                    for (int i = 0; i < box->count(); ++i) {
                        // tag 0 is a real item (the sub-detail band): only negative tags are left out,
                        // as the build does
                        if (box->item(i).Tag < 0)
                            continue;
                        rows.append();
                        // The key is derived from the row count, so the keys run in the order the
                        // rows are appended.
                        rows.setValue(QStringLiteral("KLUCZ"), rows.recordCount() + 1);
                        rows.setValue(QStringLiteral("UZYTKOWNIK"), userKey);
                        rows.setValue(QStringLiteral("ITEM_SECTION_CAPTION"), section);
                        rows.setValue(QStringLiteral("ITEM_TAG"), box->item(i).Tag);
                        // The position within the box is stored, so the build restores the same
                        // order.
                        rows.setValue(QStringLiteral("ITEM_SECTION_ID"), i);
                        rows.setValue(QStringLiteral("SECTION_ID"), pageIndex);
                        rows.post();
                    }
                }
            }
        }
        // All rows are written in one transaction; on failure it is rolled back and the stored
        // layout stays as before.
        shell::StartIBTransaction(db);
        shell::SaveToTable(rows, target, userKey, db, {QStringLiteral("KLUCZ")});
        shell::CommitIBTransaction(db);
    } catch (...) {
        platform::LogDropped(lcGUI, "saving the GUI layout failed, rolled back");
        shell::RollbackIBTransaction(db);
    }
    // The user panel's state is saved whether or not the layout save succeeded.
    SaveUserPanelState(userKey);
}

bool DeleteUserGUIMenu(int userKey)
{
    QSqlDatabase db = shell::UsersDatabase();
    shell::StartIBTransaction(db);
    try {
        // After this delete the user has no rows, so the next BuildGUISections builds and stores
        // the default sections.
        QSqlQuery q = prepared(QStringLiteral("delete from QRP_GUI_MENU\nwhere UZYTKOWNIK = :UZYTKOWNIK"));
        q.bindValue(QStringLiteral(":UZYTKOWNIK"), userKey);
        check(q, q.exec());
        shell::CommitIBTransaction(db);
        return true;
    } catch (...) {
        platform::LogDropped(lcGUI, "deleting the user's GUI layout failed, rolled back");
        shell::RollbackIBTransaction(db);
        return false;
    }
}

} // namespace gui
