/*
 * Drives the new-report wizard by its own methods (ChooseKind, ButtonNext, ButtonBack, MoveField)
 * and checks the report CreateReport then builds: its bands, data sets and controls, and what
 * prepared pages print. Dialogs are answered in order from a ScriptedDialogs queue. TableSource
 * answers the nested data-source wizard by picking a table of the sales database, and for a detail
 * table it joins the index fields. The World fixture supplies that database and a temporary
 * folder. Placed and BandOf read the built report, and the preview dumps confirm rows in print
 * order.
 */
#include "ReportFixtures.h"
#include "WizardFixture.h"
#include "engine/generation/QRGenerator.h"
#include "engine/model/QRBands.h"
#include "engine/output/QRPageDump.h"
#include "platform/Registry.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DataSource.h"
#include "reports/QRExtPrintables.h"
#include "reports/ReportOperations.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/wizards/DataSetForm.h"
#include "reports/wizards/RepKreator.h"
#include "reports/wizards/WizardLogos.h"
#include "shell/Globals.h"
#include "shell/ModalResult.h"
#include <QAbstractButton>
#include <QDir>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QLabel>
#include <gtest/gtest.h>

using namespace wizardtest;
using platform::Answer;
using platform::Question;

namespace {

// The data-source wizard answered with a table of the sales database; a detail is joined on the
// fields of IDX_LINES_KEY.
std::function<Answer(const Question&)> TableSource(const QString& table, const QString& name)
{
    // Runs when the data-source wizard opens. It takes the first kind, picks the table under the
    // SPRZEDAZ alias, and steps past two pages.
    return Working<TfrmDataSet>([table, name](TfrmDataSet& wizard) {
        wizard.ChooseKind(0);
        ASSERT_TRUE(wizard.SelectAliasNode("SPRZEDAZ", table));
        wizard.ButtonNext();
        wizard.ButtonNext();
        // When the wizard stops on the join page, each field of IDX_LINES_KEY is paired with the
        // table field of the same name before moving on.
        if (wizard.host.pcMain->currentWidget() == wizard.tsMasterDetail) {
            wizard.cbIndex->setCurrentText("IDX_LINES_KEY");
            for (int i = 0; i < wizard.lbIndexFields->count(); ++i) {
                wizard.lbIndexFields->setCurrentRow(i);
                // Takes the first table field with the same text; a table without such a field
                // fails here.
                wizard.lbTableFields->setCurrentItem(
                    wizard.lbTableFields->findItems(wizard.lbIndexFields->item(i)->text(), Qt::MatchExactly)[0]);
                wizard.JoinFields();
            }
            wizard.ButtonNext();
        }
        // The name typed here becomes the data set's component name in the report.
        wizard.edDataSourceName->setText(name);
        wizard.ButtonNext();
    });
}

void Choose(QListWidget* all, const QStringList& fields)
{
    // Each field must appear exactly once in the list. It is moved by its row through the wizard
    // that owns the list, so the order of fields is the order of moves.
    for (const QString& f : fields) {
        const QList<QListWidgetItem*> found = all->findItems(f, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << f.toStdString();
        TfrmRepKreator* wizard = qobject_cast<TfrmRepKreator*>(all->window());
        wizard->MoveField(all, all->row(found[0]));
    }
}

// Class, data field and band of each control on a band, in component order.
QStringList Placed(const TQuickRepExt& report, const QWidget* band)
{
    QStringList out;
    // Only direct children of the band count. Entries read "Class:DataField", in the report's
    // component order.
    for (TComponent* c : report.Components())
        if (auto* w = qobject_cast<QWidget*>(c->Object()); w && w->parentWidget() == band)
            out << c->ClassName() + ':' + w->property("DataField").toString();
    return out;
}

TQRCustomBand* BandOf(const TQuickRepExt& report, QR::TQRBandType type)
{
    // Returns the first band of that type, or nullptr when the report has none.
    for (TQRCustomBand* b : report.Bands())
        if (b->BandType() == type)
            return b;
    return nullptr;
}

} // namespace

TEST(NewReportWizard, EmptyAndBandsOnly)
{
    World w;
    TfrmRepKreator wizard;
    // With no kind chosen, Next does nothing and the wizard's result stays 0.
    wizard.ButtonNext(); // no kind: nothing
    EXPECT_EQ(wizard.result(), 0);
    // the three logo pictures stand on the page shown, below what it holds
    EXPECT_EQ(wizard.Logos->parentWidget(), wizard.tsQRKind);
    for (const QLabel* logo : {wizard.Logos->imLogo, wizard.Logos->ImLogo1, wizard.Logos->ImLogo2})
        EXPECT_FALSE(logo->pixmap().isNull()) << logo->objectName().toStdString();
    // Kind 1 leads to the band page, and the logos move onto it.
    wizard.ChooseKind(1);
    EXPECT_EQ(wizard.host.pcMain->currentWidget(), wizard.tsQRElems);
    EXPECT_EQ(wizard.Logos->parentWidget(), wizard.tsQRElems);
    wizard.show();
    EXPECT_TRUE(wizard.Logos->imLogo->isVisible());
    // Checked on the shown wizard: the logos sit below the last band check box.
    EXPECT_GE(wizard.Logos->geometry().top(), wizard.cbPageFootre->geometry().bottom());
    wizard.hide();
    EXPECT_TRUE(wizard.cbDetail->isEnabled());
    wizard.ButtonBack();
    EXPECT_EQ(wizard.Logos->parentWidget(), wizard.tsQRKind);
    // Back from the first page clears the chosen kind to 255, so Next stays on that page.
    wizard.ButtonBack(); // on the first page: the kind is forgotten
    EXPECT_EQ(wizard.iClickedFlag, 255);
    wizard.ButtonNext();
    EXPECT_EQ(wizard.host.pcMain->currentWidget(), wizard.tsQRKind);
    wizard.ChooseKind(1);
    wizard.cbTitle->setChecked(true);
    wizard.cbPageFootre->setChecked(true);
    wizard.cbColHeader->setChecked(true);
    wizard.ButtonNext();
    EXPECT_EQ(wizard.result(), shell::mrOk);
    std::unique_ptr<TQuickRepExt> report = wizard.CreateReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Name(), "PROJEKT");
    QList<QR::TQRBandType> types;
    for (TQRCustomBand* b : report->Bands())
        types << b->BandType();
    // The bands come out as column header, page footer, title, whatever order they were checked
    // in; no data set is made.
    EXPECT_EQ(types, QList<QR::TQRBandType>({QR::rbColumnHeader, QR::rbPageFooter, QR::rbTitle}));
    EXPECT_EQ(report->DataSet(), nullptr);

    TfrmRepKreator blank;
    blank.ChooseKind(0);
    // Kind 0 finishes at once with an empty report.
    EXPECT_EQ(blank.result(), shell::mrOk);
    report = blank.CreateReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->ComponentCount(), 0);
}

TEST(NewReportWizard, OneDataSourceWithItsFieldsOnTheDetailBand)
{
    World w;
    platform::ScriptedDialogs dialogs;
    TfrmRepKreator wizard;
    wizard.ChooseKind(2);
    // Kind 2 needs a detail band, so its box is checked and locked.
    EXPECT_TRUE(wizard.cbDetail->isChecked());
    EXPECT_FALSE(wizard.cbDetail->isEnabled());
    dialogs.answerWith(Working<TfrmDataSet>([](TfrmDataSet& ds) { ds.ButtonCancel(); }));
    // Cancelling the data-source wizard keeps the wizard on the band page.
    wizard.ButtonNext(); // the master step, cancelled: the page stays
    EXPECT_EQ(wizard.host.pcMain->currentWidget(), wizard.tsQRElems);
    dialogs.answerWith(TableSource("ORDERS", "Zamowienia"));
    wizard.ButtonNext();
    ASSERT_EQ(wizard.host.pcMain->currentWidget(), wizard.tsMaster);
    EXPECT_EQ(wizard.lbMasterFields->count(), 7);
    Choose(wizard.lbMasterFields, {"TITLE", "REGION", "AMOUNT", "SOLD"});
    // Moving the chosen SOLD back (row 3 of the chosen list) puts it at the end of the available
    // list.
    wizard.MoveField(wizard.lbQRMasterFields, 3); // SOLD back again
    EXPECT_EQ(wizard.lbMasterFields->item(wizard.lbMasterFields->count() - 1)->text(), "SOLD");
    wizard.ButtonNext();
    ASSERT_EQ(wizard.result(), shell::mrOk);
    std::unique_ptr<TQuickRepExt> report = wizard.CreateReport();
    ASSERT_TRUE(report);
    ASSERT_EQ(report->DataSets().size(), 1u);
    TDataSet* orders = report->DataSets()[0];
    EXPECT_EQ(report->DataSet(), orders);
    TQRCustomBand* detail = BandOf(*report, QR::rbDetail);
    ASSERT_TRUE(detail);
    EXPECT_EQ(Placed(*report, detail),
              QStringList({"TQRDBTextExt:TITLE", "TQRDBTextExt:REGION", "TQRDBTextExt:AMOUNT"}));
    // Left to right from 10 with a gap of 10, centred in the band's height.
    int left = 10;
    for (QWidget* c : detail->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        auto* control = qobject_cast<TQRDBTextExt*>(c);
        ASSERT_TRUE(control);
        EXPECT_EQ(control->Left(), left);
        // Integer halves: with a band 20 high and a control 13 high, the top is 10 - 6 = 4.
        EXPECT_EQ(control->Top(), detail->Height() / 2 - control->Height() / 2);
        EXPECT_EQ(control->DataSet(), orders);
        left += control->Width() + 10;
    }
    const QString pages = DumpPreparedReport(*PrepareReport(*report), false);
    for (const char* row : {"Północ 23", "Północ 24", "Południe 24", "SOUTH"})
        EXPECT_TRUE(pages.contains(QString::fromUtf8(row))) << row;
}

TEST(NewReportWizard, MasterDetailWithASubDetailBand)
{
    World w;
    platform::ScriptedDialogs dialogs;
    TfrmRepKreator wizard;
    // Kind 3 asks for a master and then a detail data set; the second answer joins LINES to ORDERS
    // on the index fields.
    wizard.ChooseKind(3);
    dialogs.answerWith(TableSource("ORDERS", "Zamowienia"));
    wizard.ButtonNext();
    Choose(wizard.lbMasterFields, {"TITLE"});
    dialogs.answerWith(TableSource("LINES", "Pozycje"));
    wizard.ButtonNext();
    ASSERT_EQ(wizard.host.pcMain->currentWidget(), wizard.tsDetail);
    Choose(wizard.lbDetailFields, {"ITEM", "QTY"});
    wizard.ButtonNext();
    ASSERT_EQ(wizard.result(), shell::mrOk);
    std::unique_ptr<TQuickRepExt> report = wizard.CreateReport();
    ASSERT_TRUE(report);
    auto* lines = qobject_cast<TADOTable*>(report->FindComponent("Pozycje")->Object());
    ASSERT_TRUE(lines);
    ASSERT_TRUE(report->FindComponent("dsPozycje"));
    // The join gives the detail table its master fields, REGION and YEAR, in the order shown.
    EXPECT_EQ(lines->MasterFields(), "REGION;YEAR");
    TQRCustomBand* detail = BandOf(*report, QR::rbDetail);
    TQRSubDetail* sub = nullptr;
    for (TQRCustomBand* b : report->Bands())
        if (auto* s = qobject_cast<TQRSubDetail*>(b))
            sub = s;
    ASSERT_TRUE(sub);
    // The sub-detail band follows the detail band and reads the lines table.
    EXPECT_EQ(sub->Master(), detail);
    EXPECT_EQ(sub->DataSet(), lines);
    EXPECT_EQ(Placed(*report, sub), QStringList({"TQRDBTextExt:ITEM", "TQRDBTextExt:QTY"}));
    const QString pages = DumpPreparedReport(*PrepareReport(*report), false);
    // Each order with its own lines, in order.
    const QStringList order = {"Północ 23", "n23-b", "n23-a", "Północ 24", "n24-a", "Południe 24", "s24-a", "s24-b"};
    qsizetype at = 0;
    // Each text must be found at or after the previous one. std::max keeps the position when a
    // text is missing (indexOf gives -1), so one miss fails its own check without moving the
    // search back.
    for (const QString& text : order) {
        const qsizetype found = pages.indexOf(text, at);
        EXPECT_GE(found, at) << text.toStdString();
        at = std::max(at, found);
    }
    // A line whose year differs from its order's is never printed, as the join includes YEAR.
    EXPECT_FALSE(pages.contains("wrong-year"));
}

TEST(NewReportWizard, FieldsThatDoNotFitStartANewRow)
{
    World w;
    const QStringList columns = {"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "C10"};
    QStringList ddl;
    for (const QString& c : columns)
        ddl << c + " VARCHAR(30)";
    // Ten VARCHAR(30) columns are wider than one row of the band allows; NOTATKI holds a memo and
    // a binary column.
    datatest::Exec(w.sales, {"CREATE TABLE SZEROKA (" + ddl.join(',') + ")", "INSERT INTO SZEROKA (C1) VALUES ('x')",
                             "CREATE TABLE NOTATKI (TRESC TEXT, OBRAZ LONGVARBINARY)"});
    platform::ScriptedDialogs dialogs;
    TfrmRepKreator wizard;
    wizard.ChooseKind(2);
    dialogs.answerWith(TableSource("SZEROKA", "Szeroka"));
    wizard.ButtonNext();
    Choose(wizard.lbMasterFields, columns);
    wizard.ButtonNext();
    std::unique_ptr<TQuickRepExt> report = wizard.CreateReport();
    ASSERT_TRUE(report);
    TQRCustomBand* detail = BandOf(*report, QR::rbDetail);
    const QList<QWidget*> controls = detail->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(controls.size(), columns.size());
    QSet<int> rows;
    for (QWidget* c : controls) {
        auto* control = qobject_cast<TQRControl*>(c);
        EXPECT_GT(control->Width(), 0);
        EXPECT_LE(control->Left() + control->Width(), detail->Width());
        EXPECT_LE(control->Top() + control->Height(), detail->Height());
        rows.insert(control->Top());
    }
    // At least two distinct tops means some controls moved to a second row.
    EXPECT_GE(rows.size(), 2);
    // No two controls overlap.
    for (QWidget* a : controls)
        for (QWidget* b : controls)
            if (a != b) {
                EXPECT_FALSE(qobject_cast<TQRControl*>(a)->Bounds().intersects(qobject_cast<TQRControl*>(b)->Bounds()));
            }

    // A memo field gets a rich text; a field no control shows gets none, and the user is told its name.
    TfrmRepKreator notes;
    notes.ChooseKind(2);
    dialogs.answerWith(TableSource("NOTATKI", "Notatki"));
    notes.ButtonNext();
    Choose(notes.lbMasterFields, {"TRESC", "OBRAZ"});
    notes.ButtonNext();
    // Answers the message that lists the field left without a control.
    dialogs.answerResult(shell::mrOk);
    report = notes.CreateReport();
    ASSERT_TRUE(report);
    // The TEXT column gets a rich-text control and the binary column gets none.
    EXPECT_EQ(Placed(*report, BandOf(*report, QR::rbDetail)), QStringList({"TQRDBRichTextExt:TRESC"}));
    EXPECT_TRUE(dialogs.asked().back().text.contains("OBRAZ (Blob)")) << dialogs.asked().back().text.toStdString();
}

// A field whose name is longer than its values: its control is as wide as the name the designer
// shows, so the next field's control does not stand under it.
TEST(NewReportWizard, AControlIsAsWideAsItsFieldsName)
{
    World w;
    datatest::Exec(w.sales, {"CREATE TABLE POZYCJE_ZAM (ID_ZAMOWIENIA INTEGER, LP INTEGER)",
                             "INSERT INTO POZYCJE_ZAM VALUES (1, 1)"});
    platform::ScriptedDialogs dialogs;
    TfrmRepKreator wizard;
    wizard.ChooseKind(2);
    dialogs.answerWith(TableSource("POZYCJE_ZAM", "Pozycje"));
    wizard.ButtonNext();
    Choose(wizard.lbMasterFields, {"ID_ZAMOWIENIA", "LP"});
    wizard.ButtonNext();
    std::unique_ptr<TQuickRepExt> report = wizard.CreateReport();
    ASSERT_TRUE(report);
    const QList<QWidget*> controls = BandOf(*report, QR::rbDetail)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(controls.size(), 2);
    for (QWidget* c : controls) {
        auto* control = qobject_cast<TQRDBTextExt*>(c);
        ASSERT_TRUE(control);
        const QFontMetrics metrics(control->Font()->ToQFont());
        // The width must cover the field name drawn in the control's own font.
        EXPECT_GE(control->Width(), metrics.horizontalAdvance(control->DataField()))
            << control->DataField().toStdString();
    }
    EXPECT_FALSE(
        qobject_cast<TQRControl*>(controls[0])->Bounds().intersects(qobject_cast<TQRControl*>(controls[1])->Bounds()));
}

TEST(NewReportWizard, OpeningAReportOrATemplate)
{
    World w;
    const QString file = WriteTwoBandReport(w.tmp.file("dwa.rap"));
    platform::ScriptedDialogs dialogs;
    TfrmRepKreator wizard;
    // Kind 4 opens a report file and finishes at once; the file is asked for in CreateReport.
    wizard.ChooseKind(4);
    EXPECT_EQ(wizard.result(), shell::mrOk);
    dialogs.answerText(file);
    std::unique_ptr<TQuickRepExt> report = wizard.CreateReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Bands().size(), 2u);
    // The opened file is remembered as the last report file, and the dialog starts on the report
    // filter.
    EXPECT_EQ(shell::LastReportFile, file);
    EXPECT_EQ(dialogs.asked().back().details.value("filterIndex").toInt(), 1); // the report filter
    // A cancelled file dialog still gives an empty report named PROJEKT.
    dialogs.cancel();
    report = wizard.CreateReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Name(), "PROJEKT");
    EXPECT_EQ(report->ComponentCount(), 0);

    // A template is looked for in the reports folder's forms.
    platform::Registry::writeValue(platform::RegistryRoot::Users, ".DEFAULT\\Software\\PelWarth\\Tolvidar\\",
                                   "AppFolder", w.tmp.path());
    TfrmRepKreator templ;
    templ.ChooseKind(5);
    templ.ButtonNext();
    templ.ButtonNext();
    EXPECT_EQ(templ.result(), shell::mrOk);
    dialogs.answerText(file);
    report = templ.CreateReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(dialogs.asked().back().details.value("dir").toString(), w.tmp.path() + "/Formularze");
    EXPECT_EQ(dialogs.asked().back().details.value("filter").toString(),
              "PELWARTH raport (*.rap)|*.rap|PELWARTH szablon raport (*.szb)|*.szb");
    // The template kind opens the dialog on the second filter, the template one, and keeps the
    // chosen file name.
    EXPECT_EQ(dialogs.asked().back().details.value("filterIndex").toInt(), 2); // the template filter
    EXPECT_EQ(templ.FileName, file);
}

TEST(NewReportWizard, CtrlNGoesThroughTheWizardIntoANewDesigner)
{
    World w;
    platform::ScriptedDialogs dialogs;
    // A cancelled wizard makes acNewExecute return nullptr.
    dialogs.answer(Answer{0, {}, {}}); // cancelled: no designer
    EXPECT_EQ(acNewExecute(), nullptr);
    dialogs.answerWith(Working<TfrmRepKreator>([&](TfrmRepKreator& wizard) {
        wizard.ChooseKind(2);
        // Queued from inside the wizard's callback, so it answers the data-source wizard that the
        // following Next opens.
        dialogs.answerWith(TableSource("ORDERS", "Zamowienia"));
        wizard.ButtonNext();
        Choose(wizard.lbMasterFields, {"TITLE"});
        wizard.ButtonNext();
    }));
    TfrmRaportDesigner* designer = acNewExecute();
    ASSERT_TRUE(designer);
    EXPECT_EQ(designer->windowTitle(), "Raport1");
    // The wizard and the designer hold nothing on the database: another program writes there at once.
    EXPECT_EQ(datatest::RunInAnotherProgram(w.sales, "CREATE TABLE PROBA (N INTEGER)"), "");
    // Preparing the preview reads the database again, and another write must still succeed
    // afterwards.
    const QString shown = ShownPreview([&] { designer->ShowReport(); });
    EXPECT_TRUE(shown.contains("Południe 24")) << shown.toStdString();
    EXPECT_EQ(datatest::RunInAnotherProgram(w.sales, "INSERT INTO PROBA VALUES (1)"), "");
}
