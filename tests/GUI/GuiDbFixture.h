// A users database with the program's own tables and the built-in GUI items, for the GUI tests.
#pragma once
#include "GUI/Commands.h"
#include "UsersDbFixture.h"
#include "platform/MemTable.h"
#include <QStringList>
#include <QVariant>
#include <memory>

class QWidget;

namespace gui {
class TSmoothTabPager;
}
namespace shell {
class TfrmMain;
}

namespace testsupport {

class GuiDb {
public:
    GuiDb();
    ~GuiDb();
    // One "caption:tag,tag" entry per page of the pager, in page order.
    static QStringList Ribbon(const gui::TSmoothTabPager* pager);
    // A number from the users database (first column of the first row).
    static QVariant Scalar(const QString& sql);
    static void Exec(const QString& sql);
    // A small PNG picture of one colour.
    static QByteArray Png(Qt::GlobalColor color);

    TempDir tmp;
    std::unique_ptr<UsersDb> db;
    platform::MemTable items;
    std::unique_ptr<QWidget> panel;
};

// The demo user's ribbon on a main window, with the customisation actions registered.
struct Ribbon {
    Ribbon();
    ~Ribbon();
    // Runs a customisation action; a missing one fails the test.
    void run(const char* name);
    GuiDb g;
    std::unique_ptr<shell::TfrmMain> main;
    gui::TActionList actions;
};

} // namespace testsupport
