// The world the wizard tests work in: a users database with the alias SPRZEDAZ to a small sales
// database (SQLite through unixODBC), the main window (not shown) with the command form, and the
// dialog seam answering from a script; modal windows are worked through their own operations
// (Working, ReportFixtures.h).
#pragma once
#include "DataSetFixture.h"
#include "ReportFixtures.h"
#include "UsersDbFixture.h"
#include "platform/Dialogs.h"
#include "shell/fmain.h"
#include <QDialog>
#include <QVariant>
#include <functional>
#include <memory>

class TfrmRaportDesigner;
class TQuickRepExt;

namespace wizardtest {

// "Driver=SQLite3;Database=FILE;Persist Security Info=True": no login is asked.
QString AliasString(const QString& file);

struct World {
    testsupport::TempDir tmp;
    QString sales = tmp.file("sprzedaz.db");
    testsupport::UsersDb db{tmp};
    std::unique_ptr<shell::TfrmMain> main;
    World();
    ~World();
    // A designer with an empty report, the active one.
    TfrmRaportDesigner* NewDesigner();
};

// The new-report wizard answered with its empty report.
platform::Answer BlankReport(const platform::Question& q);

} // namespace wizardtest
