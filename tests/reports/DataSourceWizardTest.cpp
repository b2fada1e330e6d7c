/*
 * Drives the report's data-source wizard (TfrmDataSet) and the data-source list
 * (TfrmDataSoursList) page by page against the sales database that World sets up. Each test makes
 * a World and a designer and queues answers in a ScriptedDialogs, so that message boxes, file
 * prompts and nested forms are answered in the order they are asked. The test then calls
 * ButtonNext, ChooseKind and the page setters, and checks the current page of pcMain, the texts in
 * dialogs.asked() and the data set or link the wizard hands over. The helpers in the anonymous
 * namespace walk past the alias page, read a data set's rows as text, and add ORDERS to the report
 * through the list so that later steps can join a detail to it or clash with its name.
 */
#include "WizardFixture.h"
#include "OpenWatch.h"
#include "GUI/FormBars.h"
#include "GUI/widgets/ImageListBox.h"
#include "reports/wizards/AliasCreateForm.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DataSource.h"
#include "reports/QuickRepExt.h"
#include "reports/designer/RaportDesigner.h"
#include "query/QueryCanvas.h"
#include "query/VisualQuery.h"
#include "reports/wizards/DataSetForm.h"
#include "reports/wizards/DataSoursList.h"
#include "reports/wizards/DataSourceEditing.h"
#include "reports/wizards/WizardLogos.h"
#include "shell/FormProgress.h"
#include "shell/Globals.h"
#include "shell/ModalResult.h"
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace wizardtest;
using platform::Answer;
using platform::Question;

namespace {

// Refusal messages are compared with startsWith, so only the opening of the text has to match
// this.
const char* const kBadName = "Niepoprawna nazwa źródła danych.";

// The wizard from the kind up to the page after the alias page, for the table (or query) named.
void UpToTheTable(TfrmDataSet& wizard, quint8 kind, const QString& table)
{
    // In the tests below, kind 0 takes the table path, where Next leads to the index page, and
    // kind 1 takes the query path, which lands on the SQL page.
    wizard.ChooseKind(kind);
    // A fatal assertion in a void helper returns only from the helper, not from the calling test.
    // An empty table name chooses the alias alone, which the query tests rely on.
    ASSERT_TRUE(wizard.SelectAliasNode("SPRZEDAZ", table));
    wizard.ButtonNext();
}

// The rows of a data set, one text per row of the named fields.
QStringList Rows(TDataSet& ds, const QStringList& fields)
{
    // One string per row, with the field values joined by single spaces; a single field ITEM on
    // LINES gives rows such as "n23-b".
    QStringList rows;
    // Leaves ds past its last row. For a detail table, only the rows its master's current row lets
    // through are visited, which the master/detail test counts on.
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QStringList values;
        for (const QString& f : fields)
            values << ds.FieldByName(f)->Value().toString();
        rows << values.join(' ');
    }
    return rows;
}

// ORDERS as a table data source of the report, made through the list.
TADOTable* AddOrders(TfrmDataSoursList& list, platform::ScriptedDialogs& dialogs)
{
    // Queued before the click that shows the wizard, so these steps run on that wizard once it
    // appears.
    dialogs.answerWith(Working<TfrmDataSet>([](TfrmDataSet& wizard) {
        UpToTheTable(wizard, 0, "ORDERS");
        wizard.ButtonNext(); // index page: none chosen
        // Later tests find this table by this name and expect the name to be refused for any other
        // source, in either case.
        wizard.edDataSourceName->setText("Zamowienia");
        wizard.ButtonNext();
    }));
    list.sbInsertDSClick();
    // The component is looked up in the active designer's report, so the pointer belongs to the
    // report. qobject_cast gives null if the component is not a TADOTable, and callers assert on
    // the result.
    return qobject_cast<TADOTable*>(ActiveReportDesigner()->QuickRepExt()->FindComponent("Zamowienia")->Object());
}

} // namespace

// The table path through the list's insert button: the start and alias pages hold until a kind and
// a table are chosen, an index is picked, and the table that is made must be open on the alias's
// connection.
TEST(DataSourceWizard, ATableDataSourceThroughTheList)
{
    World w;
    TfrmRaportDesigner* designer = w.NewDesigner();
    platform::ScriptedDialogs dialogs;
    TfrmDataSoursList list;
    // Delete stays disabled while the report has no data source; it is checked again once one
    // exists.
    EXPECT_FALSE(list.sbDeleteDS->isEnabled());
    dialogs.answerWith(Working<TfrmDataSet>([](TfrmDataSet& wizard) {
        EXPECT_EQ(wizard.host.pcMain->currentWidget(), wizard.tsStart);
        wizard.ButtonNext(); // no kind yet: nothing happens
        EXPECT_EQ(wizard.host.pcMain->currentWidget(), wizard.tsStart);
        wizard.ChooseKind(0);
        EXPECT_EQ(wizard.host.pcMain->currentWidget(), wizard.tsAliasDir);
        wizard.ButtonNext(); // no table chosen
        EXPECT_EQ(wizard.host.pcMain->currentWidget(), wizard.tsAliasDir);
        ASSERT_TRUE(wizard.SelectAliasNode("SPRZEDAZ", "LINES"));
        wizard.ButtonNext();
        // The index page shows the table as a top-level node and its indexes as children; child 1
        // is the one the table must end up using.
        ASSERT_EQ(wizard.tvIndexDefs->topLevelItem(0)->text(0), "LINES");
        ASSERT_EQ(wizard.tvIndexDefs->topLevelItem(0)->childCount(), 2);
        wizard.tvIndexDefs->setCurrentItem(wizard.tvIndexDefs->topLevelItem(0)->child(1)); // IDX_LINES_KEY
        wizard.ButtonNext();
        // The name page proposes the chosen table's name.
        EXPECT_EQ(wizard.edDataSourceName->text(), "LINES");
        wizard.ButtonNext();
    }));
    // Queued second: the first answer runs the wizard, and this one dismisses the message raised
    // by Next on the alias page with no table chosen.
    dialogs.answerResult(shell::mrOk);
    list.sbInsertDSClick();
    // The wizard counts as the first question asked and the missing-table message as the second.
    ASSERT_EQ(dialogs.asked().size(), 2u);
    EXPECT_EQ(dialogs.asked()[1].text, "Musisz wybrać alias i tabelę, która ma być źródłem danych!");

    TQuickRepExt* report = designer->QuickRepExt();
    ASSERT_EQ(report->DataSets().size(), 1u);
    auto* lines = qobject_cast<TADOTable*>(report->DataSets()[0]);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->Name(), "LINES");
    EXPECT_EQ(lines->TableName(), "LINES");
    EXPECT_EQ(lines->IndexName(), "IDX_LINES_KEY");
    // The table uses the connection string of the alias that was chosen, built from the World's
    // sales database.
    EXPECT_EQ(lines->ConnectionString(), AliasString(w.sales));
    ASSERT_TRUE(lines->Active());
    EXPECT_EQ(Rows(*lines, {"ITEM"}).first(), "n23-b");
    // The list grid holds one row per data source, with the name in column 0.
    ASSERT_EQ(list.sgProps->rowCount(), 1);
    EXPECT_EQ(list.sgProps->item(0, 0)->text(), "LINES");
    EXPECT_TRUE(list.sbDeleteDS->isEnabled());

    // A cancelled wizard adds nothing; the grid is filled again all the same.
    dialogs.answerWith(Working<TfrmDataSet>([](TfrmDataSet& wizard) {
        UpToTheTable(wizard, 0, "ORDERS");
        // Cancelled on the index page; the report must still hold only LINES.
        wizard.ButtonCancel();
    }));
    list.sbInsertDSClick();
    EXPECT_EQ(report->DataSets().size(), 1u);
    EXPECT_EQ(list.sgProps->rowCount(), 1);
}

// The SQL box on the query path must fit the builder's whole statement without a scroll bar.
TEST(DataSourceWizard, TheQueryBoxShowsTheBuildersWholeQuery)
{
    World w;
    w.NewDesigner();
    platform::ScriptedDialogs dialogs;
    TfrmDataSet wizard;
    UpToTheTable(wizard, 1, "ORDERS");
    // ImportSQL loads the statement into the builder, and the builder's text is what memSQL shows.
    wizard.atVisualQuery1->ImportSQL("SELECT ORDERS.TITLE, ORDERS.REGION, ORDERS.AMOUNT FROM ORDERS "
                                     "WHERE ORDERS.YEAR >= 2020 AND ORDERS.REGION = 'N' ORDER BY ORDERS.TITLE");
    // The form is shown and events are processed so that memSQL is laid out and its scroll range
    // reflects its real height.
    wizard.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(wizard.memSQL->toPlainText().contains("ORDER BY"));
    // Every line in sight, ORDER BY included, without scrolling.
    EXPECT_EQ(wizard.memSQL->verticalScrollBar()->maximum(), 0) << wizard.memSQL->toPlainText().toStdString();
}

// The builder's canvas in the wizard as it opens shows a table's box whole, at its first free place
// and where a table with more fields than a box shows is dropped low.
TEST(DataSourceWizard, TheBuildersCanvasShowsATablesBoxWhole)
{
    World w;
    // Fifteen INTEGER columns, KOLUMNA_1 to KOLUMNA_15, give SZEROKA more fields than a box shows.
    QStringList columns;
    for (int i = 1; i <= 15; ++i)
        columns << QStringLiteral("KOLUMNA_%1 INTEGER").arg(i);
    datatest::Exec(w.sales, {"CREATE TABLE SZEROKA (" + columns.join(',') + ")"});
    w.NewDesigner();
    platform::ScriptedDialogs dialogs;
    TfrmDataSet wizard;
    UpToTheTable(wizard, 1, "ORDERS");
    wizard.show();
    QCoreApplication::processEvents();
    query::TQueryCanvas* canvas = wizard.atVisualQuery1->Canvas();
    // FreePlace gives the canvas's first free position, and the new box is put there.
    wizard.atVisualQuery1->AddTable("SZEROKA", canvas->FreePlace());
    QCoreApplication::processEvents();
    ASSERT_EQ(canvas->Boxes().size(), 2u); // ORDERS, chosen on the alias page, and SZEROKA
    // The bounding rectangle of the visible region is the part of the canvas on screen. Every
    // box's geometry must lie wholly inside it, and the heights are printed on failure.
    const QRect shown = canvas->visibleRegion().boundingRect();
    for (const auto& box : canvas->Boxes())
        EXPECT_TRUE(shown.contains(box->geometry())) << box->geometry().height() << " in " << shown.height();
}

// A query written without choosing a table is proposed the report's next free "Zapytanie<n>".
TEST(DataSourceWizard, AQueryWithoutATableGetsAName)
{
    World w;
    w.NewDesigner();
    platform::ScriptedDialogs dialogs;
    TfrmDataSet wizard;
    // With only the alias chosen, the query path still reaches the SQL page.
    UpToTheTable(wizard, 1, "");
    ASSERT_EQ(wizard.host.pcMain->currentWidget(), wizard.tsSQL);
    wizard.memSQL->setPlainText("SELECT TITLE FROM ORDERS");
    wizard.ButtonNext();
    ASSERT_EQ(wizard.host.pcMain->currentWidget(), wizard.tsDataSourceName);
    // With no table to propose, the name is Zapytanie plus the first free number; the new report
    // has no sources yet, so the number is 1.
    EXPECT_EQ(wizard.edDataSourceName->text(), "Zapytanie1");
}

TEST(DataSourceWizard, AQueryWithTwoTypedParameters)
{
    World w;
    w.NewDesigner();
    platform::ScriptedDialogs dialogs;
    TfrmDataSet wizard;
    UpToTheTable(wizard, 1, "ORDERS");
    ASSERT_EQ(wizard.host.pcMain->currentWidget(), wizard.tsSQL);
    // Choosing ORDERS starts the text as a select of all ORDERS columns. simplified() folds line
    // breaks and runs of spaces, so the layout of the text does not matter.
    EXPECT_EQ(wizard.memSQL->toPlainText().simplified(), "SELECT * FROM ORDERS");
    wizard.atVisualQuery1->ImportSQL(
        "SELECT ORDERS.TITLE, ORDERS.AMOUNT FROM ORDERS WHERE ORDERS.REGION = :REG AND ORDERS.YEAR >= :ROK");
    // The check is expected to pass even though REG and ROK have no values yet.
    EXPECT_TRUE(wizard.TestQuery());
    wizard.ButtonNext();
    ASSERT_EQ(wizard.host.pcMain->currentWidget(), wizard.tsParams);
    // One row per parameter in the order the parameters appear: column 0 holds the 1-based number,
    // column 1 the name and column 3 the value.
    ASSERT_EQ(wizard.dbgParams->rowCount(), 2);
    EXPECT_EQ(wizard.dbgParams->item(0, 0)->text(), "1");
    EXPECT_EQ(wizard.dbgParams->item(0, 1)->text(), "REG");
    EXPECT_EQ(wizard.dbgParams->item(1, 1)->text(), "ROK");
    // Without a type a value cannot be typed; a whole number takes neither a point nor a letter.
    EXPECT_FALSE(wizard.ParamKeyAccepted(1, '2'));
    // With integer as the type, digits and the minus sign are accepted and the point and letters
    // are refused. Floating point adds the point, and Data refuses a bare digit key.
    wizard.SetParamType(1, "Liczba całkowita");
    EXPECT_TRUE(wizard.ParamKeyAccepted(1, '2'));
    EXPECT_TRUE(wizard.ParamKeyAccepted(1, '-'));
    EXPECT_FALSE(wizard.ParamKeyAccepted(1, '.'));
    EXPECT_FALSE(wizard.ParamKeyAccepted(1, 'x'));
    wizard.SetParamType(1, "Liczba zmiennoprzecinkowa");
    EXPECT_TRUE(wizard.ParamKeyAccepted(1, '.'));
    wizard.SetParamType(1, "Data");
    EXPECT_FALSE(wizard.ParamKeyAccepted(1, '2'));
    wizard.SetParamType(1, "Liczba całkowita");
    // ROK gets 2024 as an integer and REG gets NORTH as text; both values must reach the query
    // that is made.
    wizard.SetParamValue(1, "2024");
    wizard.SetParamType(0, "Tekst");
    wizard.SetParamValue(0, "NORTH");
    wizard.ButtonNext();
    ASSERT_EQ(wizard.host.pcMain->currentWidget(), wizard.tsDataSourceName);
    EXPECT_EQ(wizard.edDataSourceName->text(), "ORDERS"); // the table chosen
    wizard.edDataSourceName->setText("Zamowienia");
    wizard.ButtonNext();
    // A free name finishes the wizard with mrOk and without a single message.
    ASSERT_EQ(wizard.result(), shell::mrOk);
    EXPECT_TRUE(dialogs.asked().empty());

    // TakeDataSet passes ownership to the unique_ptr, so this test now owns the query.
    std::unique_ptr<TDataSet> made = wizard.TakeDataSet();
    auto* query = qobject_cast<TADOQuery*>(made.get());
    ASSERT_TRUE(query);
    EXPECT_EQ(query->Name(), "Zamowienia");
    EXPECT_FALSE(shell::HolderForm().sMetaSQL.isEmpty()); // the builder's definition travels with it
    // The typed values reach the query although the builder holds its definition.
    EXPECT_EQ(query->Parameters()->FindParam("REG")->Value().toString(), "NORTH");
    EXPECT_EQ(query->Parameters()->FindParam("ROK")->Value().toLongLong(), 2024);
    // Only one ORDERS row has region NORTH and a year from 2024 on.
    EXPECT_EQ(Rows(*query, {"TITLE"}), QStringList({"Północ 24"}));

    // Edited again, the page shows the values the query has.
    shell::OpenDataSetAtSQLPage = true;
    TfrmDataSet again;
    shell::OpenDataSetAtSQLPage = false;
    again.EditDataSet(query);
    again.iClickedFlag = 1;
    again.ButtonNext();
    ASSERT_EQ(again.host.pcMain->currentWidget(), again.tsParams);
    // tblParamsType keeps each row's type in column 1; the REG row must read Tekst.
    EXPECT_EQ(again.tblParamsType.data().rows.at(0).at(1).toString(), "Tekst");
    EXPECT_EQ(again.dbgParams->item(0, 3)->text(), "NORTH");
    EXPECT_EQ(again.dbgParams->item(1, 3)->text(), "2024");
    again.ButtonCancel();
}

TEST(DataSourceWizard, TheCalendarWritesItsDateOnLeavingOrADoubleClickNotOnAClick)
{
    World w;
    w.NewDesigner();
    platform::ScriptedDialogs dialogs;
    TfrmDataSet wizard;
    UpToTheTable(wizard, 1, "ORDERS");
    wizard.atVisualQuery1->ImportSQL("SELECT ORDERS.TITLE FROM ORDERS WHERE ORDERS.YEAR >= :OD");
    wizard.ButtonNext();
    ASSERT_EQ(wizard.host.pcMain->currentWidget(), wizard.tsParams);
    wizard.SetParamType(0, "Data");
    wizard.SetParamValue(0, "2024-05-15"); // a Wednesday: its neighbours are in its week's row
    wizard.show();
    // With the window active, the grid focused and the current cell in column 3, the value button
    // of the Data parameter becomes visible.
    QApplication::setActiveWindow(&wizard);
    wizard.dbgParams->setFocus();
    wizard.dbgParams->setCurrentCell(0, 3);
    ASSERT_TRUE(wizard.sbSetValue->isVisible());
    // The expected text uses the locale's short date format widened to four-digit years; for
    // example, "dd.MM.yy" becomes "dd.MM.yyyy".
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains("yyyy"))
        format.replace("yy", "yyyy");
    const auto value = [&] { return wizard.dbgParams->item(0, 3)->text(); };
    // The calendar's day grid is its QTableView child, and the clicks below go to that grid's
    // viewport.
    auto* days = wizard.mcDate->findChild<QTableView*>();
    ASSERT_TRUE(days);
    // Gives the centre of the cell step columns to the right of the current day in the same row.
    // From Wednesday the 15th, steps 1 and 2 stay in that week's row.
    const auto dayCell = [&](int step) {
        const QModelIndex at = days->currentIndex();
        return days->visualRect(days->model()->index(at.row(), at.column() + step)).center();
    };

    wizard.sbSetValue->click();
    ASSERT_TRUE(wizard.mcDate->isVisible());
    // Waits up to a minute for the day grid to take focus after the calendar opens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return days->hasFocus(); }, 60000));
    // a single click picks the day and writes nothing
    QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, dayCell(1));
    EXPECT_EQ(wizard.mcDate->selectedDate(), QDate(2024, 5, 16));
    EXPECT_TRUE(wizard.mcDate->isVisible());
    EXPECT_EQ(value(), "2024-05-15");
    // a double click writes it and closes the calendar
    QTest::mouseDClick(days->viewport(), Qt::LeftButton, {}, dayCell(0));
    EXPECT_FALSE(wizard.mcDate->isVisible());
    EXPECT_EQ(value(), QDate(2024, 5, 16).toString(format));

    // leaving the calendar writes the day picked last
    wizard.sbSetValue->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return days->hasFocus(); }, 60000));
    // The click moves to the 17th while the value still reads the 16th; moving focus back to the
    // grid closes the calendar and writes the 17th.
    QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, dayCell(1));
    EXPECT_EQ(value(), QDate(2024, 5, 16).toString(format));
    wizard.dbgParams->setFocus();
    EXPECT_FALSE(wizard.mcDate->isVisible());
    EXPECT_EQ(value(), QDate(2024, 5, 17).toString(format));
    EXPECT_TRUE(dialogs.asked().empty());
    wizard.ButtonCancel();
}

TEST(DataSourceWizard, TheTestQueryRunsOnlyWhenAskedNeverWhileAFileLoads)
{
    World w;
    w.NewDesigner();
    const QString file = w.tmp.file("zle.sql");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // ORDERS is expected to lack BRAK, so the statement fails whenever it is run.
        f.write("SELECT BRAK FROM ORDERS");
    }
    platform::ScriptedDialogs dialogs;
    TfrmDataSet wizard;
    UpToTheTable(wizard, 1, QString());
    // The file name answers the open prompt. Afterwards, asked() holds only that prompt, which
    // shows that loading the file ran nothing.
    dialogs.answerText(file);
    wizard.OpenSQL(); // read into the builder; the database is not asked
    EXPECT_EQ(wizard.memSQL->toPlainText(), "SELECT BRAK FROM ORDERS");
    ASSERT_EQ(dialogs.asked().size(), 1u);
    // Dismisses the error message that the explicit check raises.
    dialogs.answerResult(shell::mrOk);
    EXPECT_FALSE(wizard.TestQuery());
    ASSERT_EQ(dialogs.asked().size(), 2u);
    EXPECT_EQ(dialogs.asked()[1].text, "Błędnie utworzona kwerenda.");
    // Saved as it stands; without parameters the wizard goes straight to the name.
    const QString saved = w.tmp.file("kopia");
    // Saved under a name without an extension, the file appears as kopia.sql.
    dialogs.answerText(saved);
    wizard.SaveSQL();
    QFile copy(saved + ".sql");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "SELECT BRAK FROM ORDERS");
    wizard.ButtonNext();
    EXPECT_EQ(wizard.host.pcMain->currentWidget(), wizard.tsDataSourceName);
}

TEST(DataSourceWizard, ADetailTableJoinedOnTwoFieldsFollowsItsMaster)
{
    World w;
    w.NewDesigner();
    platform::ScriptedDialogs dialogs;
    TfrmDataSoursList list;
    TADOTable* orders = AddOrders(list, dialogs);
    ASSERT_TRUE(orders);

    // Builds a detail of LINES under the wizard's master. REGION and YEAR, the two fields of
    // IDX_LINES_KEY, are each joined to the master field of the same name, and the result is
    // finished under the given name.
    const auto makeDetail = [&](TfrmDataSet& wizard, const QString& name) {
        EXPECT_EQ(wizard.Logos->parentWidget(), wizard.tsStart);
        UpToTheTable(wizard, 0, "LINES");
        EXPECT_EQ(wizard.Logos->parentWidget(), wizard.tsTable); // the logos follow "Dalej"...
        wizard.ButtonNext();
        ASSERT_EQ(wizard.host.pcMain->currentWidget(), wizard.tsMasterDetail);
        EXPECT_EQ(wizard.Logos->parentWidget(), wizard.tsTable); // ...but not onto the master/detail page
        // The index choice starts with an entry for all fields; picking IDX_LINES_KEY lists its
        // two fields.
        EXPECT_EQ(wizard.cbIndex->itemText(0), "(wszystkie pola)");
        wizard.cbIndex->setCurrentText("IDX_LINES_KEY");
        ASSERT_EQ(wizard.lbIndexFields->count(), 2);
        wizard.ButtonNext(); // nothing joined yet
        EXPECT_EQ(wizard.host.pcMain->currentWidget(), wizard.tsMasterDetail);
        for (int i = 0; i < 2; ++i) {
            wizard.lbIndexFields->setCurrentRow(i);
            wizard.lbTableFields->setCurrentItem(
                wizard.lbTableFields->findItems(wizard.lbIndexFields->item(i)->text(), Qt::MatchExactly)[0]);
            wizard.JoinFields();
        }
        wizard.ButtonNext();
        wizard.edDataSourceName->setText(name);
        wizard.ButtonNext();
    };
    // The second argument makes ORDERS the master, and the detail path goes through the
    // master/detail page.
    TfrmDataSet wizard(nullptr, orders);
    wizard.SetDataSetType(false);
    makeDetail(wizard, "Linie");
    ASSERT_EQ(wizard.result(), shell::mrOk);
    std::unique_ptr<TDataSet> detail = wizard.TakeDataSet();
    std::unique_ptr<TDataSource> link = wizard.TakeDataSource();
    auto* lines = qobject_cast<TADOTable*>(detail.get());
    ASSERT_TRUE(lines && link);
    // The joined fields are listed in join order, separated by semicolons.
    EXPECT_EQ(lines->MasterFields(), "REGION;YEAR");
    EXPECT_EQ(lines->IndexFieldNames(), "REGION;YEAR");
    // The link is named ds followed by the detail's name.
    EXPECT_EQ(link->Name(), "dsLinie");
    EXPECT_EQ(lines->DataSource(), link.get());
    EXPECT_EQ(link->DataSet(), orders);
    EXPECT_EQ(orders->DetailLink(), link.get());
    EXPECT_EQ(orders->Tag(), 0); // the link is not kept in Tag, which packages number
    QStringList perMaster;
    // For each master row, the detail's ITEM values are joined by commas. The three ORDERS rows
    // give three groups, for example "n23-b,n23-a" for the first.
    for (orders->First(); !orders->Eof(); orders->Next())
        perMaster << Rows(*lines, {"ITEM"}).join(',');
    EXPECT_EQ(perMaster, QStringList({"n23-b,n23-a", "n24-a", "s24-a,s24-b"}));
    // release passes both objects to the designer, which keeps them in the report.
    ActiveReportDesigner()->AddDataSet(detail.release(), link.release());

    // A second detail of the same master: answered No, nothing is made and the wizard stays.
    {
        TfrmDataSet second(nullptr, orders);
        second.SetDataSetType(false);
        dialogs.answerResult(shell::mrNo);
        makeDetail(second, "Linie2");
        // A result of 0 means the wizard is still open; answering No sends it back to the alias
        // page.
        EXPECT_EQ(second.result(), 0);
        EXPECT_EQ(second.host.pcMain->currentWidget(), second.tsAliasDir);
        EXPECT_EQ(dialogs.asked().back().text,
                  "Wskazane źródło główne jest już powiązane z innym źródłem.  Czy usunąć to powiązanie? ");
        // Yes, then a name the report has: the wizard is given up, and the master keeps its link.
        dialogs.answerResult(shell::mrYes).answerResult(shell::mrOk);
        // The two further Next calls pass the master/detail page and reach the name page.
        second.ButtonNext(); // onto the table page again
        second.ButtonNext();
        second.ButtonNext();
        second.edDataSourceName->setText("Zamowienia");
        second.ButtonNext();
        EXPECT_TRUE(dialogs.asked().back().text.startsWith(kBadName));
        // While the second wizard lives, the master is no longer linked to the first detail's
        // source. Once the wizard is destroyed at the end of the block, the former link is back.
        EXPECT_NE(orders->DetailLink(), lines->DataSource());
    }
    EXPECT_EQ(orders->DetailLink(), lines->DataSource());
    EXPECT_EQ(lines->DataSource()->DataSet(), orders);

    // Yes with a free name: the new detail follows the master and the former link is gone.
    TfrmDataSet third(nullptr, orders);
    third.SetDataSetType(false);
    dialogs.answerResult(shell::mrYes);
    makeDetail(third, "Linie3");
    ASSERT_EQ(third.result(), shell::mrOk);
    std::unique_ptr<TDataSet> newDetail = third.TakeDataSet();
    std::unique_ptr<TDataSource> newLink = third.TakeDataSource();
    EXPECT_EQ(orders->DetailLink(), newLink.get());
    // The first detail loses its link and the report no longer has dsLinie.
    EXPECT_EQ(lines->DataSource(), nullptr);
    EXPECT_FALSE(ActiveReportDesigner()->QuickRepExt()->FindComponent("dsLinie"));
}

TEST(DataSourceWizard, DataSourceNames)
{
    World w;
    w.NewDesigner();
    platform::ScriptedDialogs dialogs;
    TfrmDataSoursList list;
    ASSERT_TRUE(AddOrders(list, dialogs));
    TfrmDataSet wizard;
    UpToTheTable(wizard, 0, "LINES");
    // Passes the index page and reaches the name page.
    wizard.ButtonNext();
    const struct {
        const char* name;
        const char* message;
    } refused[] = {
        {"", "Musisz podać nazwę źródła danych dla tego raportu !"},
        {"a b", kBadName},
        {"a#b", kBadName},
        {"żółw", kBadName},
        {"zamowienia", kBadName}, // the report has it
        {"Zamowienia", kBadName},
    };
    for (const auto& c : refused) {
        // Each refusal raises one message, which OK dismisses; the wizard stays on the name page.
        dialogs.answerResult(shell::mrOk);
        wizard.edDataSourceName->setText(QString::fromUtf8(c.name));
        wizard.ButtonNext();
        EXPECT_EQ(wizard.result(), 0) << c.name;
        EXPECT_EQ(wizard.host.pcMain->currentWidget(), wizard.tsDataSourceName) << c.name;
        EXPECT_TRUE(dialogs.asked().back().text.startsWith(QString::fromUtf8(c.message))) << c.name;
    }
    // Letters, a digit and an underscore make a name that is accepted.
    wizard.edDataSourceName->setText("Linie_1");
    wizard.ButtonNext();
    EXPECT_EQ(wizard.result(), shell::mrOk);
    EXPECT_EQ(wizard.TakeDataSet()->Name(), "Linie_1");
}

TEST(DataSourceWizard, RemovingADataSourceTakesItsLinksAlong)
{
    World w;
    TfrmRaportDesigner* designer = w.NewDesigner();
    TQuickRepExt* report = designer->QuickRepExt();
    platform::ScriptedDialogs dialogs;
    TfrmDataSoursList list;
    TADOTable* orders = AddOrders(list, dialogs);
    TfrmDataSet wizard(nullptr, orders);
    wizard.SetDataSetType(false);
    UpToTheTable(wizard, 0, "LINES");
    wizard.ButtonNext();
    // Joins the first index field to the first master field; the default name LINES then gives the
    // link dsLINES.
    wizard.lbIndexFields->setCurrentRow(0);
    wizard.lbTableFields->setCurrentRow(0);
    wizard.JoinFields();
    wizard.ButtonNext();
    wizard.ButtonNext();
    ASSERT_EQ(wizard.result(), shell::mrOk);
    designer->AddDataSet(wizard.TakeDataSet().release(), wizard.TakeDataSource().release());
    // Fills the grid again, since adding through the designer does not go through the list.
    list.GetDataSources();
    ASSERT_EQ(list.sgProps->rowCount(), 2);
    // A detail's row names its master in column 1.
    EXPECT_TRUE(list.sgProps->item(1, 1)->text().contains("Zamowienia"));
    ASSERT_TRUE(report->FindComponent("dsLINES"));

    // Selects the master row; No leaves both sources, and Yes removes the master.
    list.sgProps->setCurrentCell(0, 0); // the master
    dialogs.answerResult(shell::mrNo);
    list.sbDeleteDSClick();
    EXPECT_EQ(report->DataSets().size(), 2u);
    dialogs.answerResult(shell::mrYes);
    list.sbDeleteDSClick();
    EXPECT_EQ(dialogs.asked().back().text, "Czy na pewno usuną wskazany kontener danych ?");
    ASSERT_EQ(report->DataSets().size(), 1u);
    auto* lines = qobject_cast<TADOTable*>(report->DataSets()[0]);
    // Removing the master takes its link as well and leaves the detail open, reading all six LINES
    // rows.
    EXPECT_EQ(lines->DataSource(), nullptr); // unhooked: it reads all its rows
    EXPECT_FALSE(report->FindComponent("dsLINES"));
    EXPECT_TRUE(lines->Active());
    EXPECT_EQ(lines->RecordCount(), 6);
    ASSERT_EQ(list.sgProps->rowCount(), 1);
}

TEST(DataSourceWizard, TheQueryCommandRebuildsTheFirstQuery)
{
    World w;
    w.NewDesigner();
    platform::ScriptedDialogs dialogs;
    // With no data source, the command answers with a message instead of a wizard.
    dialogs.answerResult(shell::mrOk); // no data source: the message
    EditFirstDataSource(TFirstSourceEdit::Command);
    EXPECT_TRUE(dialogs.asked().back().text.startsWith("Z tym raportem nie jest zwiazane zapytanie SQL (lub inne"));

    TfrmDataSoursList list;
    dialogs.answerWith(Working<TfrmDataSet>([](TfrmDataSet& wizard) {
        UpToTheTable(wizard, 1, "ORDERS");
        wizard.atVisualQuery1->ImportSQL("SELECT ORDERS.TITLE FROM ORDERS WHERE ORDERS.YEAR = :ROK");
        wizard.ButtonNext();
        wizard.SetParamType(0, "Liczba całkowita");
        wizard.SetParamValue(0, "2023");
        wizard.ButtonNext();
        wizard.edDataSourceName->setText("Lata");
        wizard.ButtonNext();
    }));
    list.sbInsertDSClick();
    auto* query = qobject_cast<TADOQuery*>(ActiveReportDesigner()->QuickRepExt()->DataSets().at(0));
    ASSERT_TRUE(query);
    EXPECT_EQ(Rows(*query, {"TITLE"}), QStringList({"Północ 23"}));

    // The inspector's parameter button: straight onto the parameters, finished with the name it has.
    dialogs.answerWith(Working<TfrmDataSet>([](TfrmDataSet& wizard) {
        EXPECT_EQ(wizard.host.pcMain->currentWidget(), wizard.tsParams);
        EXPECT_EQ(wizard.dbgParams->item(0, 3)->text(), "2023");
        wizard.SetParamValue(0, "2024");
        wizard.ButtonNext();
    }));
    EditFirstDataSource(TFirstSourceEdit::InspectorParams);
    // Editing keeps the same query object and its name, and reopens it with the new value.
    ASSERT_EQ(ActiveReportDesigner()->QuickRepExt()->DataSets().at(0), query);
    EXPECT_EQ(query->Name(), "Lata");
    EXPECT_TRUE(query->Active());
    // Two ORDERS rows have the year 2024.
    EXPECT_EQ(Rows(*query, {"TITLE"}), QStringList({"Północ 24", "Południe 24"}));

    // A cancelled edit leaves the query as it was, open again.
    dialogs.answerWith(Working<TfrmDataSet>([](TfrmDataSet& wizard) {
        wizard.atVisualQuery1->ImportSQL("SELECT ORDERS.REGION FROM ORDERS");
        wizard.ButtonNext();
        // Next goes to the parameters page and Cancel follows; the SQL text, the :ROK value and
        // the open state must be as before.
        wizard.ButtonCancel();
    }));
    EditFirstDataSource(TFirstSourceEdit::Command);
    EXPECT_TRUE(query->SQLText().contains(":ROK"));
    EXPECT_TRUE(query->Active());
    EXPECT_EQ(query->Parameters()->FindParam("ROK")->Value().toLongLong(), 2024);
}

// A statement that runs for hours.
const QString kEndless = QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c) "
                                        "select max(x) as N from c");

TEST(DataSourceWizard, CheckingAQueryThatRunsPastItsTimeOutSaysItWasATimeOut)
{
    World w;
    w.NewDesigner();
    platform::ScriptedDialogs dialogs;
    TfrmDataSet wizard;
    UpToTheTable(wizard, 1, "ORDERS");
    // The check runs on the holder form's ADOQuery1. Its time-out is cut to 1 s and restored
    // before any fatal assertion, so a failure does not leave the shared query at 1 s.
    TADOQuery& check = shell::HolderForm().ADOQuery1;
    const int timeout = check.CommandTimeout();
    check.SetCommandTimeout(1);
    wizard.memSQL->setPlainText(kEndless);
    dialogs.answerResult(shell::mrOk);
    EXPECT_FALSE(wizard.TestQuery());
    check.SetCommandTimeout(timeout);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    // The data set has no name yet: the alias chosen names it.
    EXPECT_EQ(dialogs.asked()[0].text,
              QStringLiteral("Zapytanie aliasu SPRZEDAZ trwało dłużej, niż pozwala limit czasu, i zostało przerwane. "
                             "Zawęź zapytanie (na przykład warunkiem WHERE) albo zwiększ limit czasu.\n\n"
                             "Szczegóły: Limit czasu zapytania: 1 s."));
    // The text stays to be mended.
    EXPECT_EQ(wizard.memSQL->toPlainText(), kEndless);
}

TEST(DataSourceWizard, AStatementStoppedAtItsTimeOutAfterTheEditSaysSoAndTheReportStays)
{
    World w;
    TfrmRaportDesigner* designer = w.NewDesigner();
    // The query is handed to the designer and also made the report's data set, so the inspector's
    // SQL edit finds it.
    auto* query = new TADOQuery;
    query->SetName(QStringLiteral("qDane"));
    query->SetConnectionString(AliasString(w.sales));
    query->SetSQLText(kEndless);
    query->SetCommandTimeout(1);
    designer->AddDataSet(query);
    designer->QuickRepExt()->SetDataSet(query);
    platform::ScriptedDialogs dialogs;
    // Cancel leaves the wizard with nothing changed. Reopening the query then runs into its 1 s
    // time-out, and OK dismisses the message.
    dialogs.answerResult(shell::mrCancel).answerResult(shell::mrOk); // the wizard left as it was, then the message
    EditFirstDataSource(TFirstSourceEdit::InspectorSQL);
    ASSERT_EQ(dialogs.asked().size(), 2u);
    EXPECT_EQ(dialogs.asked()[1].text,
              QStringLiteral("Zapytanie źródła danych qDane trwało dłużej, niż pozwala limit czasu, i zostało "
                             "przerwane. Zawęź zapytanie (na przykład warunkiem WHERE) albo zwiększ limit czasu.\n\n"
                             "Szczegóły: Limit czasu zapytania: 1 s."));
    // After the time-out the query stays closed and the designer remains the active one.
    EXPECT_FALSE(query->Active());
    EXPECT_EQ(ActiveReportDesigner(), designer);
}

// A query over tables and fields named like HTML: "SQL" of the inspector shows the wizard and its
// query builder with the names as written and opens nothing they name.
TEST(DataSourceWizard, NamesThatLookLikeHtmlUnderTheInspectorsSqlOpenNothing)
{
    // OpenWatch supplies the names to use and records anything opened; nothing may be opened by
    // the end.
    testsupport::OpenWatch watch;
    QStringList names = watch.texts();
    names.replaceInStrings(QStringLiteral("\""), QStringLiteral("'")); // <img src='…'>: a name SQL quotes as it is
    World w;
    QStringList fields, tables;
    for (int i = 0; i < names.size(); ++i) {
        // Double quotes make each text a quoted identifier; each table has ID and a column named
        // like the table itself.
        const QString name = QLatin1Char('"') + names[i] + QLatin1Char('"');
        datatest::Exec(w.sales, {QStringLiteral("CREATE TABLE %1 (ID INTEGER, %1 INTEGER)").arg(name)});
        const QString alias = QStringLiteral("t%1").arg(i);
        fields << alias + QLatin1Char('.') + name;
        // The first table is aliased t0 and every other table is joined to it on ID. With two
        // names a and b this gives FROM "a" t0 JOIN "b" t1 ON t1.ID = t0.ID.
        tables << (i == 0 ? QStringLiteral("%1 %2") : QStringLiteral("JOIN %1 %2 ON %2.ID = t0.ID")).arg(name, alias);
    }
    TfrmRaportDesigner* designer = w.NewDesigner();
    auto* query = new TADOQuery;
    query->SetName(QStringLiteral("qDane"));
    query->SetConnectionString(AliasString(w.sales));
    query->SetSQLText(QStringLiteral("SELECT %1\nFROM %2").arg(fields.join(QStringLiteral(", ")), tables.join(' ')));
    designer->AddDataSet(query);
    designer->QuickRepExt()->SetDataSet(query);
    platform::ScriptedDialogs dialogs;
    bool shown = false;
    dialogs.answerWith(Working<TfrmDataSet>([&](TfrmDataSet& wizard) {
        wizard.show();
        // grab renders the form, so labels holding the names are laid out and painted.
        wizard.grab();
        const auto& boxes = wizard.atVisualQuery1->Canvas()->Boxes();
        // One box per table. The builder's status text is printed if the statement was not taken
        // in.
        ASSERT_EQ(boxes.size(), size_t(names.size())) << wizard.atVisualQuery1->StatusLabel()->text().toStdString();
        for (const auto& box : boxes) {
            const auto* caption = box->Header()->findChild<QLabel*>();
            ASSERT_TRUE(caption);
            EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const QString& n) {
                return caption->text().startsWith(n);
            })) << caption->text().toStdString();
        }
        // MarkupShown lists any of the names shown as markup rather than as text; the list must be
        // empty.
        EXPECT_TRUE(testsupport::MarkupShown(names).isEmpty())
            << testsupport::MarkupShown(names).join(QLatin1Char('\n')).toStdString();
        shown = true;
        // reject closes the wizard without changing the query.
        wizard.reject();
    }));
    EditFirstDataSource(TFirstSourceEdit::InspectorSQL);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(watch.opened().isEmpty()) << watch.opened().join(QLatin1Char(' ')).toStdString();
}

TEST(DataSourceWizard, NewConnectionOnTheFirstPageMakesTheAliasThatWaitsChosenOnTheAliasPage)
{
    World w;
    w.NewDesigner();
    const QString kadry = w.tmp.file("kadry.db");
    datatest::Exec(kadry, {"CREATE TABLE PRACOWNICY (NAZWISKO VARCHAR(40))"});
    // Parented to the main window. PrepareFormGUI must succeed before the form's actions can be
    // run by name.
    TfrmDataSet wizard(w.main.get());
    ASSERT_TRUE(gui::PrepareFormGUI(&wizard));
    ASSERT_EQ(wizard.host.pcMain->currentWidget(), wizard.tsStart);
    platform::ScriptedDialogs dialogs;
    // The alias form is answered with the name KADRY, then the create and OK actions.
    dialogs.answerWith(Working<TfrmAliasCreate>([](TfrmAliasCreate& e) {
        e.edtAlias->setText("KADRY");
        ASSERT_TRUE(e.host.acFormAction->actions().run("AC_BUTTON_CREATE", nullptr));
        ASSERT_TRUE(e.host.acFormAction->actions().run("AC_BUTTON_OK", nullptr));
    }));
    // The connection prompt gets kadry.db's alias string; it is the second question asked, of kind
    // odbcConnection.
    dialogs.answerText(AliasString(kadry));
    ASSERT_TRUE(wizard.host.acFormAction->actions().run("AC_REP_NEWCONNECT", wizard.host.FormGUI));
    ASSERT_EQ(dialogs.asked().size(), 2u);
    EXPECT_EQ(dialogs.asked()[1].kind, "odbcConnection");
    EXPECT_EQ(wizard.host.pcMain->currentWidget(), wizard.tsStart);
    wizard.ChooseKind(0);
    ASSERT_EQ(wizard.host.pcMain->currentWidget(), wizard.tsAliasDir);
    // On the alias page the new alias is already selected, with its single table listed under it.
    QTreeWidgetItem* chosen = wizard.tvAliases->currentItem();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->text(0), "KADRY");
    ASSERT_EQ(chosen->childCount(), 1);
    EXPECT_EQ(chosen->child(0)->text(0), "PRACOWNICY");
}
