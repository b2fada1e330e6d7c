/*
 * Builds the shared GUI test fixtures. GuiDb creates a temporary users database with demo user 5,
 * seeds the built-in items once under StartMode 2, marks them all visible, and restores the start
 * values. Ribbon adds a main window whose GUI hooks load the items and build the ribbon, and it
 * registers the customisation actions. The destructors reset the global host, the local action
 * table, the dialog handler, the hooks and the user key.
 */
#include "GuiDbFixture.h"
#include "GUI/GUIActions.h"
#include "GUI/GUIHooks.h"
#include "GUI/GUIHost.h"
#include "GUI/GUIItems.h"
#include "GUI/widgets/ImageListBox.h"
#include "GUI/widgets/SmoothTabPager.h"
#include "platform/Dialogs.h"
#include "shell/Globals.h"
#include "shell/MainHooks.h"
#include "shell/QrSlave.h"
#include "shell/fmain.h"
#include "shell/StartMode.h"
#include <QBuffer>
#include <QImage>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

namespace testsupport {

GuiDb::GuiDb()
{
    // tmp is declared before db, so the directory exists before UsersDb uses it.
    db = std::make_unique<UsersDb>(tmp);
    db->addUser({5, "DEMO", "demo", {}, 1, 1, 1});
    db->open(2);
    shell::ResetStartValues();
    // StartMode 2 is in effect only for this seeding load; the next reset hands tests the default
    // mode.
    shell::StartMode = 2;
    gui::LoadGUIItems(items);
    gui::MarkAllItemsVisible(items); // as every build does
    shell::ResetStartValues();
    panel = std::make_unique<QWidget>();
    new QVBoxLayout(panel.get());
}

GuiDb::~GuiDb()
{
    // The panel is destroyed before the global host is replaced with an empty one.
    panel.reset();
    gui::Host() = gui::GUIHost{};
    gui::localActionTable().close(); // the item table a build loaded: no test sees another's
}

QStringList GuiDb::Ribbon(const gui::TSmoothTabPager* pager)
{
    QStringList out;
    if (!pager)
        return out;
    for (int i = 0; i < pager->pageCount(); ++i) {
        const gui::TSmoothTabPage* page = pager->page(i);
        QStringList tags;
        // A page's boxes are the pager components whose parent is that page; their tags are listed
        // in item order.
        for (QObject* c : pager->components())
            if (auto* box = qobject_cast<gui::TImageListBox*>(c); box && box->parent() == page)
                for (const auto& it : box->items())
                    tags << QString::number(it.Tag);
        out << page->caption() + ":" + tags.join(",");
    }
    return out;
}

QVariant GuiDb::Scalar(const QString& sql)
{
    QSqlQuery q(shell::UsersDatabase());
    // Throws instead of returning an empty value when the query fails or returns no row.
    if (!q.exec(sql) || !q.next())
        throw std::runtime_error("scalar query failed");
    return q.value(0);
}

void GuiDb::Exec(const QString& sql)
{
    QSqlQuery q(shell::UsersDatabase());
    if (!q.exec(sql))
        throw std::runtime_error("statement failed");
}

QByteArray GuiDb::Png(Qt::GlobalColor color)
{
    // A solid 8×8 picture, so any pixel, e.g. (0, 0), gives the colour back.
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(color);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return png;
}

Ribbon::Ribbon()
{
    // Set before the hooks build the ribbon; the destructor sets it to -1.
    shell::CurrentUserKey = 5;
    main = std::make_unique<shell::TfrmMain>();
    // The hooks must be installed before loadGUIItems and buildMainGUI are called through them.
    gui::InstallGUIHooks(main.get());
    shell::Hooks().loadGUIItems();
    shell::Hooks().buildMainGUI();
    gui::RegisterGUIActions(actions);
}

Ribbon::~Ribbon()
{
    platform::setDialogHandler({});
    shell::Hooks() = shell::MainHooks{};
    main.reset();
    shell::CurrentUserKey = -1;
}

void Ribbon::run(const char* name)
{
    // Runs with a null sender; a false result, meaning no such action, fails the test with the
    // name.
    EXPECT_TRUE(actions.run(QString::fromLatin1(name), nullptr)) << name;
}

} // namespace testsupport
