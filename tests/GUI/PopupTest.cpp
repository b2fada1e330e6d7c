#include "FixedMeasurer.h"
#include "GUI/Commands.h"
#include "GUI/GUIActions.h"
#include "GUI/GUIHost.h"
#include "GUI/PopupActions.h"
#include "GUI/PopupEditing.h"
#include "GUI/PopupEvents.h"
#include "GUI/PopupLook.h"
#include "GUI/PopupPlacement.h"
#include "GUI/PopupStore.h"
#include "GUI/PopupWindows.h"
#include "GUI/widgets/ImageListBox.h"
#include "GuiDbFixture.h"
#include "defaults/PopupDefaults.h"
#include "platform/Dialogs.h"
#include "shell/Globals.h"
#include "shell/StartMode.h"
#include <QApplication>
#include <QScreen>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace gui;
using platform::MemTable;
using testsupport::GuiDb;

namespace {

// A users database with a form that offers the main window's popups.
struct PopupDb {
    GuiDb g;
    QWidget form;
    QPointer<MemTable> cds;

    PopupDb()
    {
        form.setObjectName("frmMain");
        shell::CurrentUserKey = 5;
    }
    ~PopupDb()
    {
        FreeSettingsPopup();
        FreeExtendedPopup();
        FreeMainPopup();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::ResetStartValues();
    }
    void registerPopups(int startMode = 0)
    {
        shell::StartMode = startMode;
        RegisterFormPopups(&form, defaults::MainPopupDefaults(), cds);
        shell::StartMode = 0;
    }
    // Tags of the control's shown items, in menu order.
    QList<int> shown(const QString& control)
    {
        PopupQuery q;
        if (!LoadPopupData(&form, control, q))
            return {};
        QList<int> tags;
        for (q.rows->first(); !q.rows->eof(); q.rows->next())
            if (q.rows->asInteger("ITEM_USER") == 1)
                tags << q.rows->asInteger("ITEM_TAG");
        return tags;
    }
    static int count(const QString& sql) { return GuiDb::Scalar(sql).toInt(); }
};

QStringList captions(const TImageListBox* box)
{
    QStringList out;
    for (const ImageListItem& it : box->items())
        out << (it.Separator ? QString("-") : QString(it.Caption).remove("<p>").remove("</p>"));
    return out;
}

const QString kUserRows = "select count(*) from QRP_POPUP_ACTION_USER where UZYTKOWNIK = %1";

} // namespace

TEST(PopupStore, FirstOpenWritesTheDefaultsThenTheUsersRows)
{
    PopupDb p;
    p.registerPopups();
    EXPECT_EQ(PopupDb::count("select count(*) from QRP_POPUP_ACTION_SCHEMAT"), 45);
    EXPECT_EQ(PopupDb::count("select count(*) from QRP_POPUP_ACTION_SCHEMAT where ACTION_NAME = 'ACBUTTONPOPUP' "
                             "and CONTROL = 'APPTAB__RAPORT_' and ITEM_IMAGE_ID = 241 and HAS_CHILDREN = 1"),
              1);
    ASSERT_TRUE(p.cds);
    EXPECT_EQ(p.cds->recordCount(), 40);           // the form's rows: the picture rows have their own form
    EXPECT_TRUE(p.cds->hasField("ITEM_IMAGE_ID")); // shared rows: the user has none yet
    EXPECT_EQ(FormPopupTable(&p.form), p.cds.data());
    EXPECT_EQ(PopupDb::count(kUserRows.arg(5)), 0);

    EXPECT_EQ(p.shown("APPTAB__RAPORT_"), QList<int>({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(PopupDb::count(kUserRows.arg(5) + " and ITEM_USER = 1"), 45);
    EXPECT_EQ(p.shown("main_buttons"), QList<int>({1, 2, 3, 4, 5, 6, 7, 8})); // names compared upper-cased
    EXPECT_TRUE(p.shown("NO_SUCH_CONTROL").isEmpty());

    // the next start reads the user's rows
    p.registerPopups();
    ASSERT_TRUE(p.cds);
    EXPECT_TRUE(p.cds->hasField("UZYTKOWNIK"));
    EXPECT_EQ(p.cds->recordCount(), 40);
    EXPECT_EQ(p.form.findChildren<MemTable*>("PopupCDS").size(), 1);
}

TEST(PopupStore, TheSchemaModeRewritesTheSharedRowsOnly)
{
    PopupDb p;
    p.registerPopups();
    p.shown("FRMMAIN");
    GuiDb::Exec("update QRP_POPUP_ACTION_SCHEMAT set ITEM_CAPTION = 'x' where CONTROL = 'FRMMAIN'");
    GuiDb::Exec("delete from QRP_POPUP_ACTION_SCHEMAT where CONTROL = 'ATABPAGER'");
    GuiDb::Exec("update QRP_POPUP_ACTION_USER set ITEM_USER = 0, ITEM_CAPTION = 'mine' where ITEM_TAG = 2 "
                "and CONTROL = 'FRMMAIN'");
    p.registerPopups(2);
    EXPECT_EQ(PopupDb::count("select count(*) from QRP_POPUP_ACTION_SCHEMAT"), 45);
    EXPECT_EQ(PopupDb::count("select count(*) from QRP_POPUP_ACTION_SCHEMAT where ITEM_CAPTION = 'x'"), 0);
    EXPECT_EQ(PopupDb::count(kUserRows.arg(5)), 45);
    EXPECT_EQ(PopupDb::count(kUserRows.arg(5) + " and ITEM_USER = 0 and ITEM_CAPTION = 'mine'"), 1);
}

TEST(PopupStore, ARemovedOrAddedSharedRowShowsAtTheNextOpen)
{
    PopupDb p;
    p.registerPopups();
    EXPECT_EQ(p.shown("APPTAB__RAPORT_").size(), 6);

    GuiDb::Exec("delete from QRP_POPUP_ACTION_SCHEMAT where CONTROL = 'APPTAB__RAPORT_' and ITEM_TAG = 6");
    // two separators: the user's rows tell them apart by their tag
    for (int tag : {7, 8})
        GuiDb::Exec(QString("insert into QRP_POPUP_ACTION_SCHEMAT (PARENT_FORM, CONTROL, ACTION_NAME, ITEM_CAPTION, "
                            "ITEM_ORDER, ITEM_TAG, ITEM_USER, HAS_CHILDREN, IS_CHILDREN) values ('FRMMAIN', "
                            "'APPTAB__RAPORT_', 'acSeparator', '', %1, %2, 1, 0, 0)")
                        .arg(tag == 7 ? 0 : 3)
                        .arg(tag));
    // the same session (PopupCDS still holds the old rows) and the next start
    for (int open = 0; open < 2; ++open) {
        EXPECT_EQ(p.shown("APPTAB__RAPORT_"), QList<int>({7, 1, 2, 3, 8, 4, 5})) << open;
        EXPECT_EQ(PopupDb::count(kUserRows.arg(5) + " and CONTROL = 'APPTAB__RAPORT_' and ITEM_TAG = 6"), 0) << open;
        EXPECT_EQ(PopupDb::count(kUserRows.arg(5)
                                 + " and CONTROL = 'APPTAB__RAPORT_' and ACTION_NAME = "
                                   "'acSeparator' and ITEM_USER = 1"),
                  2)
            << open;
        p.registerPopups();
    }
}

TEST(PopupStore, TwoUsersStayApart)
{
    PopupDb p;
    p.g.db->addUser({6, "ANNA", "anna", {}, 1, 1, 1});
    p.registerPopups();
    p.shown("FRMMAIN");
    PopupQuery q;
    ASSERT_TRUE(LoadPopupData(&p.form, "FRMMAIN", q));
    q.rows->first();
    q.rows->edit();
    q.rows->setValue("ITEM_USER", 0);
    q.rows->setValue("ITEM_ORDER", 9);
    q.rows->post();
    SavePopupUserData(*q.rows);

    shell::CurrentUserKey = 6;
    p.registerPopups();
    EXPECT_EQ(p.shown("FRMMAIN"), QList<int>({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(PopupDb::count(kUserRows.arg(6)), 45);
    shell::CurrentUserKey = 5;
    p.registerPopups();
    EXPECT_EQ(p.shown("FRMMAIN"), QList<int>({2, 3, 4, 5, 6}));
    EXPECT_EQ(PopupDb::count(kUserRows.arg(5) + " and ITEM_USER = 0"), 1);
    EXPECT_EQ(PopupDb::count(kUserRows.arg(6) + " and ITEM_USER = 0"), 0);
}

TEST(PopupLayout, DefaultLookCaptionsAndWindowSize)
{
    // the default look: pictures on the left, 32 high, buttons 255 wide
    const int blank = 4;
    const ItemAppearance a = PopupButtonAppearance(PopupLayoutOfAlign(4), true, 32, 255, 13, blank);
    EXPECT_EQ(a.ItemHeight, 42);
    EXPECT_EQ(a.TextWidth, 205);
    EXPECT_EQ(a.ItemWidth, 256 + blank);
    TImageListBox list;
    list.setAppearance(a);
    list.setColumns(1);
    for (int i = 0; i < 6; ++i)
        list.addItem();
    EXPECT_EQ(PopupFormSize(&list, 2, 20), QSize(256 + blank + 6, 283));
    // an empty list keeps one item's height; no columns count as one
    list.clearItems();
    list.setColumns(0);
    EXPECT_EQ(PopupFormSize(&list, 2, 20).height(), 43);
    // a separator row adds its own spacing
    list.setColumns(1);
    list.addItem();
    list.addItem().Separator = true;
    list.addItem();
    EXPECT_EQ(PopupFormSize(&list, 0, 0).height(), 1 + 43 + a.SeparatorSpacing + 43);
    // captions above or below: item height = caption area + picture, width = picture + spacing
    const ItemAppearance below = PopupButtonAppearance(PopupLayoutOfAlign(1), true, 32, 100, 30, blank);
    EXPECT_EQ(below.ItemHeight, 62);
    EXPECT_EQ(below.ItemWidth, 101);
    EXPECT_EQ(below.TextWidth, 92);
    EXPECT_EQ(PopupButtonAppearance(2, false, 32, 100, 30, blank).ItemHeight, 37);
    EXPECT_EQ(PopupLayoutOfAlign(0), 1);
    EXPECT_EQ(PopupLayoutOfAlign(7), 2);
    // a button narrower than its picture leaves no room for the caption, never a negative width
    EXPECT_EQ(PopupButtonAppearance(4, true, 32, 20, 13, blank).TextWidth, 0);

    const testsupport::FixedMeasurer m(7, 10); // 6 pixels a character, lines 10 high
    struct Case {
        int width;
        int height;
        QString caption;
        QString expected;
    };
    const Case cases[] = {
        {60, 20, "Sekcje", "<p>Sekcje</p>"},
        {60, 0, "Sekcje", "<p>Sekcje</p>"}, // narrower than the width: one line even without room
        {60, 20, "Przesuń\r\nsekcję", "<p>Przesuń </p><p> sekcję</p>"}, // no "-" after a blank
        {60, 20, "Zapisz bieżące", "<p>Zapisz b-</p><p>ieżące</p>"},    // broken inside a word
        {60, 20, "Zapisz   bieżące", "<p>Zapisz  </p><p> bieżące</p>"},
        {60, 30, "Dodaj przycisk do panela", "<p>Dodaj pr-</p><p>zycisk d-</p><p>o panela</p>"},
        {60, 0, "Dodaj przycisk do panela", ""},
        {60, 9, "Dodaj przycisk do panela", ""},
        {3, 20, "Panel", "<p></p><p></p>"}, // not one character fits
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapPopupCaption(m, c.width, c.height, c.caption), c.expected) << c.caption.toStdString();
}

TEST(PopupLayout, APopupIsNeverTallerThanTheScreenItsRowsScroll)
{
    platform::MemTable look;
    CreatePopupSettingsFields(look);
    SetDefaultPopupSettings(look, 5);
    look.setValue(QStringLiteral("POPUP_BUTTON_HEIGHT"), 120); // large buttons
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* list = new TImageListBox(&window);
    layout->addWidget(list);
    ApplyPopupSettings(list, look);
    list->setColumns(1);
    for (int i = 0; i < 15; ++i)
        list->addItem().Caption = QStringLiteral("<p>Przycisk %1</p>").arg(i);
    ASSERT_GT(PopupFormSize(list, 2, 20).height(), 1800);
    SetPopupFormSize(&window, list, 20);
    window.show();
    const QRect screen = window.screen()->availableGeometry();
    EXPECT_LE(window.height(), screen.height());
    EXPECT_GT(list->maxVerticalOffset(), 0) << "the rest is reached by scrolling";
    EXPECT_TRUE(list->scrollIndicator().Visible);
    EXPECT_EQ(list->scrollIndicator().Size, 5);
    EXPECT_TRUE(list->scrollIndicator().Fading);
    EXPECT_FALSE(list->indicatorRect().isNull());
}

TEST(PopupPlacement, KeepsThePopupOnTheScreen)
{
    const QRect screen(0, 0, 1600, 1000);
    const QRect available(0, 0, 1600, 960); // a task bar of 40 at the bottom
    const QSize size(262, 283);
    struct Case {
        QPoint cursor;
        QPoint expected;
    };
    const Case cases[] = {
        {{400, 300}, {400, 300}},   {{2, 5}, {10, 20}},       // near the top-left corner
        {{1500, 300}, {1328, 300}},                           // 10 from the right edge
        {{400, 900}, {400, 657}},                             // 20 plus the task bar above the bottom edge
        {{1590, 990}, {1328, 657}}, {{400, 680}, {400, 677}}, // would reach under the task bar: kept above it
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceMainPopup(c.cursor, size, screen, available), c.expected) << c.cursor.x() << "," << c.cursor.y();
    // larger than the screen: the top-left corner stays visible
    EXPECT_EQ(PlaceMainPopup({800, 500}, QSize(1700, 1200), screen, available), QPoint(0, 0));
    // a second screen to the right
    EXPECT_EQ(PlaceMainPopup({1603, 5}, size, QRect(1600, 0, 1280, 1024), QRect(1600, 0, 1280, 1024)),
              QPoint(1610, 20));

    // a child beside the main popup, at the row of its selected item
    const QRect main(400, 300, 262, 283);
    EXPECT_EQ(PlaceChildBeside(main, 2, 1, 43, QSize(262, 369), screen, available), QPoint(672, 386));
    EXPECT_EQ(PlaceChildBeside(QRect(1300, 300, 262, 283), 0, 1, 43, QSize(262, 369), screen, available),
              QPoint(1028, 300)); // no room on the right: on the left
    EXPECT_EQ(PlaceChildBeside(QRect(400, 800, 262, 283), 5, 1, 43, QSize(262, 369), screen, available),
              QPoint(672, 591)); // 20 above the bottom, then above the task bar
    // the editing menu opens to the left of and above the cursor near the edges
    EXPECT_EQ(PlaceSettingsMenu({1500, 900}, QSize(262, 176), screen, available), QPoint(1238, 724));
    EXPECT_EQ(PlaceSettingsMenu({100, 100}, QSize(262, 176), screen, available), QPoint(100, 100));
    EXPECT_EQ(PlaceSettingsMenu({200, 150}, QSize(262, 1176), screen, available), QPoint(200, 0));
}

TEST(PopupEvents, ControlNames)
{
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"APPTAB__RAPORT_", "APPTAB__RAPORT_"},
        {"APPTAB__WIDOK_", "APPTAB__RAPORT_"},
        {"apptab__edycja_", "APPTAB__RAPORT_"},
        {"APPTAB__MENU_użytkownika_", "APPTAB__MENU_UŻYTKOWNIKA_"},
        {"APPTABGUImage", "AAA_MAIN_FORM"},
        {"frmMain", "FRMMAIN"},
        {"ATabPager", "ATABPAGER"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalisePopupControlName(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected)) << c.name;
    platform::ScriptedDialogs dialogs;
    dialogs.answerResult(1);
    QObject plain;
    plain.setObjectName("x");
    QString name;
    EXPECT_FALSE(GetControlName(&plain, name));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, "Nie obsłużona w funkcji GetControlName(Sender:TObject) klasa : QObject");
    TImageListBox box;
    box.setObjectName("APPTAB__WIDOK_");
    EXPECT_TRUE(GetControlName(&box, name));
    EXPECT_EQ(name, "APPTAB__RAPORT_");
}

TEST(PopupWindows, ARightClickOpensTheItemsAndAnItemRunsItsCommandByName)
{
    PopupDb p;
    p.registerPopups();
    QStringList ran;
    QObject* sender = nullptr;
    auto* actions = new TPopupActionList(&p.form);
    actions->actions().add("acGUISettings", [&](QObject* s) {
        ran << "settings";
        sender = s;
        EXPECT_FALSE(s->property("visible").toBool()); // off the screen, yet alive, while it runs
    });
    actions->actions().add("acSaveGUISettings", [](QObject*) { throw std::runtime_error("Zapis nie powiódł się"); });
    auto* box = new TImageListBox(&p.form);
    box->setObjectName("APPTAB__WIDOK_");
    box->addItem().Tag = 50;
    box->addItem().Tag = 51;
    TPopupActionEvents::Attach(box);
    p.form.resize(600, 400);
    p.form.show();
    box->setGeometry(0, 0, 400, 60);

    QTest::mousePress(box, Qt::RightButton, {}, box->itemRect(1).center());
    EXPECT_EQ(box->selectedIndex(), 1); // the button under the mouse, nothing run
    TPopupWindow* w = MainPopup();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->GetParentControlName(), "APPTAB__RAPORT_");
    EXPECT_EQ(captions(w->list()), QStringList({"Przyciski", "Sekcje GUI", "Skróty klawiszowe", "Panel użytkownika",
                                                "Ustawienia GUI", "Zapisz bieżące ustawienia"}));
    EXPECT_EQ(w->list()->selectedIndex(), 0);
    EXPECT_EQ(w->size(), PopupFormSize(w->list(), 2, 20));

    // "ACGUISETTINGS" runs acGUISettings; the popup closes and is released afterwards
    QTest::mouseClick(w->list(), Qt::LeftButton, {}, w->list()->itemRect(4).center());
    EXPECT_EQ(ran, QStringList({"settings"}));
    EXPECT_EQ(sender, w);
    EXPECT_EQ(MainPopup(), nullptr);
    QPointer<TPopupWindow> released(w);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(released.isNull());

    platform::ScriptedDialogs dialogs;
    dialogs.answerResult(1).answerResult(1);
    // a command that fails shows its own error
    QTest::mousePress(box, Qt::RightButton, {}, box->itemRect(0).center());
    ASSERT_NE(MainPopup(), nullptr);
    QTest::mouseClick(MainPopup()->list(), Qt::LeftButton, {}, MainPopup()->list()->itemRect(5).center());
    // an item whose command the form lacks says so
    QTest::mousePress(box, Qt::RightButton, {}, box->itemRect(0).center());
    ASSERT_NE(MainPopup(), nullptr);
    QTest::mouseClick(MainPopup()->list(), Qt::LeftButton, {}, MainPopup()->list()->itemRect(1).center());
    ASSERT_EQ(dialogs.asked().size(), 2u);
    EXPECT_EQ(dialogs.asked()[0].text, "Zapis nie powiódł się");
    EXPECT_EQ(dialogs.asked()[1].text,
              "Nie odnaleziono \"akcji\" :ACSECTIONGUIPOPUP podanej jako parametr wejściowy !");
    // a right click on a control without rows opens nothing and says nothing
    FreeMainPopup();
    box->setObjectName("EXPMENUPAGESIZE");
    QTest::mousePress(box, Qt::RightButton, {}, box->itemRect(0).center());
    EXPECT_EQ(MainPopup(), nullptr);
    EXPECT_EQ(dialogs.asked().size(), 2u);
}

TEST(PopupWindows, AnItemWithChildrenOpensTheChildBesideTheMainPopup)
{
    PopupDb p;
    p.registerPopups();
    InstallMainPopupActions(&p.form);
    QStringList ran;
    GUIActionList().clear();
    GUIActionList().add("acDropButtonFromSection", [&](QObject*) { ran << "drop"; });
    PopupQuery q;
    ASSERT_TRUE(LoadPopupData(&p.form, "FRMMAIN", q));
    TPopupWindow* main = OpenMainPopup(q, &p.form);
    QTest::mouseClick(main->list(), Qt::LeftButton, {}, main->list()->itemRect(0).center()); // "Przyciski"
    ASSERT_EQ(MainPopup(), main);                                                            // stays open
    TPopupWindow* child = ExtendedPopup();
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(main->closesOnDeactivate());
    EXPECT_EQ(captions(child->list()).first(), "Dodaj przycisk do panela użytkownika");
    EXPECT_EQ(child->list()->count(), 8);
    EXPECT_EQ(child->pos().x(), main->frameGeometry().right() + 1 + 10);
    // the child loses the focus: to the main popup or the form only the child closes, to another
    // window of the program both close, to no window of the program nothing closes
    QWidget other;
    other.setObjectName("frmOther");
    other.setGeometry(500, 450, 200, 100);
    other.show();
    p.form.setGeometry(0, 450, 200, 100);
    p.form.show();
    struct Case {
        QPoint cursor;
        bool childCloses;
        bool mainCloses;
    };
    const Case cases[] = {
        {{750, 20}, false, false}, // nothing of the program there
        {main->geometry().center(), true, false},
        {{100, 500}, true, false}, // frmMain
        {{600, 500}, true, true},
    };
    for (const Case& c : cases) {
        if (!MainPopup())
            main = OpenMainPopup(q, &p.form);
        if (!ExtendedPopup())
            QTest::mouseClick(main->list(), Qt::LeftButton, {}, main->list()->itemRect(0).center());
        ASSERT_NE(ExtendedPopup(), nullptr);
        QCursor::setPos(c.cursor);
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(ExtendedPopup(), &deactivate);
        EXPECT_EQ(ExtendedPopup() == nullptr, c.childCloses) << c.cursor.x();
        EXPECT_EQ(MainPopup() == nullptr, c.mainCloses) << c.cursor.x();
    }
    if (!MainPopup())
        main = OpenMainPopup(q, &p.form);
    if (!ExtendedPopup())
        QTest::mouseClick(main->list(), Qt::LeftButton, {}, main->list()->itemRect(0).center());
    child = ExtendedPopup();
    ASSERT_NE(child, nullptr);
    // "Usuń przycisk z sekcji" closes both and runs the section command
    QTest::mouseClick(child->list(), Qt::LeftButton, {}, child->list()->itemRect(2).center());
    EXPECT_EQ(ran, QStringList({"drop"}));
    EXPECT_EQ(MainPopup(), nullptr);
    EXPECT_EQ(ExtendedPopup(), nullptr);
    // a command that is not there yet is reported by its name
    platform::ScriptedDialogs dialogs;
    dialogs.answerResult(1);
    ASSERT_TRUE(LoadPopupData(&p.form, "FRMMAIN", q));
    main = OpenMainPopup(q, &p.form);
    QTest::mouseClick(main->list(), Qt::LeftButton, {}, main->list()->itemRect(4).center()); // "Ustawienia GUI"
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, "Polecenie acUserGUIConfig nie jest dostępne w tej wersji programu.");
    GUIActionList().clear();
}

TEST(PopupEditing, DropAddBackAndMoveAtTheEdges)
{
    PopupDb p;
    p.registerPopups();
    PopupQuery q;
    ASSERT_TRUE(LoadPopupData(&p.form, "FRMMAIN", q));
    TPopupWindow* w = OpenMainPopup(q, &p.form);
    // a right click on an item opens the editing menu; an entry acts on that item
    auto edit = [&](int item, int entry) {
        QTest::mousePress(w->list(), Qt::RightButton, {}, w->list()->itemRect(item).center());
        TfrmSettingsPopup* menu = SettingsPopup();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(captions(menu->list()), QStringList({"Dodaj nowy przycisk", "Usuń wybrany przycisk",
                                                       "Przesuń w lewo / do góry", "Przesuń w prawo / w dół"}));
        EXPECT_FALSE(w->closesOnDeactivate());
        QTest::mouseClick(menu->list(), Qt::LeftButton, {}, menu->list()->itemRect(entry).center());
        EXPECT_EQ(SettingsPopup(), nullptr);
        EXPECT_EQ(MainPopup(), w);
        EXPECT_TRUE(w->isVisible());
    };
    const QString userRow = kUserRows.arg(5) + " and CONTROL = 'FRMMAIN' and ITEM_TAG = %1";

    edit(0, 1); // drop "Przyciski"
    EXPECT_EQ(captions(w->list()), QStringList({"Sekcje GUI", "Skróty klawiszowe", "Panel użytkownika",
                                                "Ustawienia GUI", "Zapisz bieżące ustawienia"}));
    EXPECT_EQ(w->list()->selectedIndex(), 0);
    EXPECT_EQ(PopupDb::count(userRow.arg(1) + " and ITEM_USER = 0"), 1);
    ASSERT_TRUE(p.cds->locate({"CONTROL", "ITEM_TAG"}, {"FRMMAIN", 1}));
    EXPECT_EQ(p.cds->asInteger("ITEM_USER"), 0); // PopupCDS follows
    EXPECT_TRUE(w->closesOnDeactivate());

    const QStringList five = captions(w->list());
    edit(0, 2); // the first item cannot move left
    edit(4, 3); // nor the last one right
    EXPECT_EQ(captions(w->list()), five);

    edit(1, 3); // "Skróty klawiszowe" one further
    EXPECT_EQ(captions(w->list()), QStringList({"Sekcje GUI", "Panel użytkownika", "Skróty klawiszowe",
                                                "Ustawienia GUI", "Zapisz bieżące ustawienia"}));
    EXPECT_EQ(w->list()->selectedIndex(), 2);
    EXPECT_EQ(PopupDb::count(userRow.arg(3) + " and ITEM_ORDER = 4"), 1);
    EXPECT_EQ(PopupDb::count(userRow.arg(4) + " and ITEM_ORDER = 3"), 1);
    edit(2, 2); // and back
    EXPECT_EQ(captions(w->list()), five);
    EXPECT_EQ(w->list()->selectedIndex(), 1); // one back from the item moved

    // the add dialog lists the removed item; a double click shows it again, once
    QStringList listed;
    platform::setDialogHandler([&](const platform::Question& question, const platform::RealDialog&) {
        auto* dialog = qobject_cast<TfrmPopupAddButton*>(question.details.value("dialog").value<QObject*>());
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return platform::Answer{};
        listed = captions(dialog->PopupButtons());
        const QPoint at = dialog->PopupButtons()->itemRect(0).center();
        QTest::mouseDClick(dialog->PopupButtons(), Qt::LeftButton, {}, at);
        EXPECT_EQ(dialog->result(), QDialog::Accepted); // the dialog closes once the button is back
        QTest::mouseDClick(dialog->PopupButtons(), Qt::LeftButton, {}, at);
        EXPECT_EQ(captions(dialog->PopupButtons()), listed); // the dialog's list stays as it was
        return platform::Answer{1, {}, {}};
    });
    edit(3, 0);
    EXPECT_EQ(listed, QStringList({"Przyciski"}));
    EXPECT_EQ(captions(w->list()).size(), 6);
    EXPECT_EQ(captions(w->list()).first(), "Przyciski");
    EXPECT_EQ(PopupDb::count(userRow.arg(1) + " and ITEM_USER = 1"), 1);
    // nothing hidden any more: one disabled entry
    bool disabled = false;
    platform::setDialogHandler([&](const platform::Question& question, const platform::RealDialog&) {
        auto* dialog = qobject_cast<TfrmPopupAddButton*>(question.details.value("dialog").value<QObject*>());
        listed = captions(dialog->PopupButtons());
        disabled = !dialog->PopupButtons()->item(0).Enabled;
        return platform::Answer{1, {}, {}};
    });
    edit(0, 0);
    platform::setDialogHandler({});
    EXPECT_EQ(listed, QStringList({"Brak przycisków do dodania"}));
    EXPECT_TRUE(disabled);
}

TEST(PopupLook, ATranslucentListShowsWhatLiesBeneath)
{
    PopupDb p;
    p.registerPopups();
    GuiDb::Exec("update or insert into QRP_POPUP_GUI (UZYTKOWNIK, POPUP_SHOW_TRANSPARENT) values (5, 1) matching "
                "(UZYTKOWNIK)");
    gui::Host().form = &p.form;
    p.form.setAutoFillBackground(true);
    QPalette red = p.form.palette();
    red.setColor(QPalette::Window, Qt::red);
    p.form.setPalette(red);
    p.form.setGeometry(0, 0, 600, 500);
    p.form.show();
    QCursor::setPos(100, 100);
    PopupQuery q;
    ASSERT_TRUE(LoadPopupData(&p.form, "FRMMAIN", q));
    TPopupWindow* w = OpenMainPopup(q, &p.form);
    const QImage& beneath = w->list()->backgroundPicture();
    ASSERT_EQ(beneath.size(), w->list()->size());
    EXPECT_EQ(QColor(beneath.pixel(beneath.width() / 2, beneath.height() - 2)), QColor(Qt::red));
    // moved off the form, the part beyond it has the list's own colour
    w->move(550, 100);
    SetPopupTransparent(w->list());
    EXPECT_EQ(QColor(w->list()->backgroundPicture().pixel(2, 2)), QColor(Qt::red));
    EXPECT_EQ(QColor(w->list()->backgroundPicture().pixel(100, 2)), w->list()->palette().color(QPalette::Window));
}

TEST(PopupStore, ControlCheckAndRefreshErrors)
{
    PopupDb p;
    platform::ScriptedDialogs dialogs;
    dialogs.answerResult(1);
    p.registerPopups(4); // the form has none of the controls; child popups are not checked
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, "Dodano akcję dla komponentu/komponentów które nie istnieją na formie. Ich "
                                       "nazwy to: PARENT_FORM=FRMMAIN, CONTROL=APPTAB__RAPORT_; . Sprawdź nazwy "
                                       "komponentów");
    (new TImageListBox(&p.form))->setObjectName("APPTAB__RAPORT_");
    p.registerPopups(4);
    EXPECT_EQ(dialogs.asked().size(), 1u);

    MemTable rows;
    CreatePopupUserFields(rows);
    auto message = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const EPopupError& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    EXPECT_EQ(message([&] { RefreshPopupData(nullptr, &rows); }),
              "E1001(RefreshPopupData): Parametry wejściowe nie zostały odpowiednio zainicjalizowane");
    QWidget bare;
    EXPECT_EQ(message([&] { RefreshPopupData(&bare, &rows); }),
              "E1000(RefreshPopupData): Nie udało się odnaleźć danych menu podręcznego");
    PopupQuery q;
    EXPECT_EQ(message([&] { LoadPopupData(&bare, "FRMMAIN", q); }),
              "Nie udało się odnaleźć komponentu z danymi menu podręcznego");
}
