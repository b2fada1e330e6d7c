/*
 * Builds and tears down the global environment the wizard tests share. The World constructor
 * resets start values, creates the sales database, opens the users database as a logged-in user,
 * installs default hooks, the main window and its command form, clears the holder form's
 * connection fields and saves the SPRZEDAZ alias. The destructor first closes every MDI subwindow
 * and then the main window, and resets the same globals, so the next World starts from the same
 * state.
 */
#include "WizardFixture.h"
#include "reports/ReportClasses.h"
#include "reports/ReportOperations.h"
#include "reports/QuickRepExt.h"
#include "reports/commands/QrAppActionForm.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/wizards/RepKreator.h"
#include "shell/ADODBLogic.h"
#include "shell/FormProgress.h"
#include "shell/Globals.h"
#include "shell/MainHooks.h"
#include "shell/ModalResult.h"
#include "shell/StartMode.h"
#include <QMdiArea>
#include <QMdiSubWindow>

namespace wizardtest {

QString AliasString(const QString& file)
{
    return datatest::OdbcString(file) + QStringLiteral(";Persist Security Info=True");
}

World::World()
{
    shell::ResetStartValues();
    datatest::UseTestOdbcConfig();
    datatest::CreateSalesDatabase(sales);
    shell::LoginSession = {};
    db.addUser({1, "JAN", "x", {}, 1, 1, 1});
    db.open(2);
    shell::CurrentUserKey = 1;
    RegisterReportClasses();
    shell::Hooks() = shell::MainHooks{};
    main = std::make_unique<shell::TfrmMain>();
    InstallCommandForm(main.get());
    shell::TFormProgress& holder = shell::HolderForm();
    holder.sConnectString.clear();
    holder.sMetaSQL.clear();
    holder.bOLP_DS = false;
    shell::Settings();
    shell::ADOLogic()->AddAlias(QStringLiteral("SPRZEDAZ"), AliasString(sales));
    shell::ADOLogic()->SaveAliases();
}

World::~World()
{
    for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
        delete w;
    main.reset();
    shell::HolderForm().ADOConnection1.Close();
    shell::FreeSettings();
    shell::LoginSession = {};
    shell::Hooks() = shell::MainHooks{};
    shell::CurrentUserKey = -1;
    shell::OpenDataSetAtSQLPage = false;
    shell::ResetStartValues();
}

TfrmRaportDesigner* World::NewDesigner()
{
    auto report = std::make_unique<TQuickRepExt>();
    report->SetName(QStringLiteral("PROJEKT"));
    return OpenReportDesigner(std::move(report), QStringLiteral("Raport1"));
}

platform::Answer BlankReport(const platform::Question& q)
{
    return Working<TfrmRepKreator>([](TfrmRepKreator& w) { w.ChooseKind(0); })(q);
}

} // namespace wizardtest
