/*
 * Tests small GUI helpers: element kinds read from object names, window-state codes, the
 * background picture taken from the user's look row, pictures loaded by name from APP_IMAGE, and
 * detaching a list box's events.
 */
#include "GUI/ElementKinds.h"
#include "GUI/MainGUI.h"
#include "GUI/Visibility.h"
#include "GUI/widgets/ImageListBox.h"
#include "GuiDbFixture.h"
#include "shell/QrSlave.h"
#include "shell/StartMode.h"
#include <QBuffer>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace gui;
using testsupport::GuiDb;

TEST(Helpers, ElementKindsFromNames)
{
    const std::pair<const char*, TItemGraphicElementType> cases[] = {
        {"APPTAB__RAPORT_", uiApp}, {"TabAction", uiApp},   {"ExpMenuPageSize", uiExp}, {"APPTABGUImage", uiGUImage},
        {"FormGUI", uiFormGUI},     {"FormBTN", uiFormBtn}, {"xAppMenuExpMenu", uiExp}, {"cokolwiek", uiApp},
    };
    for (const auto& [name, kind] : cases) {
        QObject o;
        o.setObjectName(name);
        EXPECT_EQ(GetItemGraphicElementType(&o), kind) << name;
    }
    EXPECT_EQ(GetItemGraphicElementType(nullptr), uiApp);
}

TEST(Helpers, WindowStateCodes)
{
    EXPECT_EQ(WindowStateCode(Qt::WindowNoState), 0);
    EXPECT_EQ(WindowStateCode(Qt::WindowMinimized), 1);
    EXPECT_EQ(WindowStateCode(Qt::WindowMaximized), 2);
    EXPECT_EQ(WindowStateFromCode(2, Qt::WindowNoState), Qt::WindowMaximized);
    // Unknown code 7 falls back to the state passed in.
    EXPECT_EQ(WindowStateFromCode(7, Qt::WindowNoState), Qt::WindowNoState);
}

TEST(Helpers, BackgroundPictureOnlyWhenAskedForAndStored)
{
    GuiDb g;
    const QByteArray png = GuiDb::Png(Qt::blue);
    QWidget parent;
    parent.resize(300, 200);
    auto* box = new TImageListBox(&parent);
    parent.show();
    struct Case {
        QVariant flag;
        bool picture;
        bool shown;
    };
    // Only flag 1 together with a stored picture shows the box; flag 0, a null flag or a missing
    // picture hide it.
    const Case cases[] = {{1, true, true}, {1, false, false}, {0, true, false}, {QVariant(), true, false}};
    for (const Case& c : cases) {
        GuiDb::Exec("delete from QRP_GUI_UZYTKOWNIK");
        QSqlQuery q(shell::UsersDatabase());
        q.prepare("insert into QRP_GUI_UZYTKOWNIK (UZYTKOWNIK, HIDE_EXP_IMAGE_ON_START, APP_BACKGROUND_IMAGE) "
                  "values (5, :F, :P)");
        // Typed null values, so the column is written as SQL NULL rather than an empty value.
        q.bindValue(":F", c.flag.isValid() ? c.flag : QVariant(QMetaType::fromType<int>()));
        q.bindValue(":P", c.picture ? QVariant(png) : QVariant(QMetaType::fromType<QByteArray>()));
        ASSERT_TRUE(q.exec());
        box->show();
        LoadBackgroundImage(5, box);
        EXPECT_EQ(box->isVisible(), c.shown) << c.flag.toInt() << c.picture;
        if (c.shown) {
            ASSERT_EQ(box->count(), 1);
            EXPECT_FALSE(box->item(0).Picture.isNull());
            // A shown background fills the whole parent.
            EXPECT_EQ(box->geometry(), parent.rect());
        }
    }
    GuiDb::Exec("delete from QRP_GUI_UZYTKOWNIK");
    box->show();
    LoadBackgroundImage(5, box); // no look row
    EXPECT_FALSE(box->isVisible());
}

TEST(Helpers, AppPictureByNameIsBoundAndRespectsTheNoPictureModes)
{
    GuiDb g;
    const QByteArray png = GuiDb::Png(Qt::green);
    QSqlQuery q(shell::UsersDatabase());
    // A name with a quote, to check the name is bound as a value rather than pasted into the SQL.
    q.prepare("insert into APP_IMAGE (KLUCZ, ITEM_CAPTION, APP_IMAGE) values (1, :N, :P)");
    q.bindValue(":N", "O'Brien");
    q.bindValue(":P", png);
    ASSERT_TRUE(q.exec());
    TImageListBox box;
    LoadAppImage("O'Brien", &box, false);
    ASSERT_EQ(box.count(), 1);
    EXPECT_FALSE(box.item(0).Picture.isNull());
    // In StartMode 6 the box still gets its item, but without a picture.
    shell::StartMode = 6;
    TImageListBox other;
    LoadAppImage("O'Brien", &other, false);
    ASSERT_EQ(other.count(), 1); // laid out, no picture
    EXPECT_TRUE(other.item(0).Picture.isNull());
    shell::StartMode = 0;
    TImageListBox kept;
    kept.addItem().Tag = 3;
    kept.addItem().Tag = 4;
    // With true the two existing items are kept, and the first one gets the picture.
    LoadAppImage("O'Brien", &kept, true);
    EXPECT_EQ(kept.count(), 2);
    EXPECT_FALSE(kept.item(0).Picture.isNull());
}

TEST(Helpers, DetachedBoxesRunNothing)
{
    TImageListBox box;
    box.resize(300, 80);
    box.addItem().Tag = 1;
    int hits = 0;
    QObject::connect(&box, &TImageListBox::itemMouseDown, [&] { ++hits; });
    // After detaching, emitting itemMouseDown no longer reaches the handler connected above, so
    // hits stays 0.
    DetachBoxEvents(&box);
    box.setSelectedIndex(0);
    emit box.itemMouseDown(0, Qt::LeftButton);
    EXPECT_EQ(hits, 0);
}
