/*
 * Checks that a report built from bands over an SQLite query becomes a data-entry form, and that
 * the form's button commands run only against the form's own in-memory tables. The FormReport
 * fixture builds one fixed report per test, and Form() turns its current state into a
 * TqrClassToForm. Tests then fill the form's MemTable copy, press buttons or keys, and compare
 * rows, captured dialog questions and messages. TFormCommands is also driven directly on a lone
 * MemTable, with cases for placeholders, :SqlCursor, FOR loops, refusals and limits. Tests that
 * set a default QLocale restore the C locale at their end.
 */
#include "DataSetFixture.h"
#include "OpenWatch.h"
#include "TestSupport.h"
#include "engine/output/QRProgress.h"
#include "engine/output/QRStatementProgress.h"
#include "platform/Dialogs.h"
#include "platform/MemTable.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/StatementWait.h"
#include "reports/QRExtBands.h"
#include "reports/QRExtButtons.h"
#include "reports/QRExtPrintables.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportClasses.h"
#include "reports/forms/ClassToForm.h"
#include "reports/forms/FormCommands.h"
#include "reports/forms/FormDataControls.h"
#include "shell/ModalResult.h"
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QFontMetrics>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

using platform::MemTable;

namespace {

// A report over an SQLite table: a title with an edit box, a price with a mask and an add button;
// a group band with a label and a database text; a detail band with three database texts; a page
// footer with a shape, an expression and the edit, delete and save buttons; a summary band.
struct FormReport {
    // Holds firma.db for the query; it lives as long as the fixture, so the database file outlasts
    // every form built from it.
    testsupport::TempDir dir;
    std::unique_ptr<TQuickRepExt> report;
    // Opened by the constructor and made the report's data set; tests close it, clear its fields
    // or change its command timeout before calling Form().
    TADOQuery* query = nullptr;
    // Set by the constructor; the button pointers below are what tests use to attach commands such
    // as OnBeforeInsert.
    TQRBandExt *title = nullptr, *detail = nullptr, *footer = nullptr, *summary = nullptr;
    TQRGroupExt* group = nullptr;
    TQRPButtonAddExt* add = nullptr;
    TQRPButtonEditExt* edit = nullptr;
    TQRPButtonDeleteExt* del = nullptr;
    TQRPButtonSaveExt* save = nullptr;

    // Creates a T, inserts it into the report, names it and parents it. The name is the key that
    // FindComponent on the report and FormComponent on the form look it up by.
    template <class T>
    T* Add(const QString& name, TComponent* parent)
    {
        auto* c = new T;
        report->InsertComponent(c);
        c->SetName(name);
        c->SetParentComponent(parent);
        return c;
    }
    // Bands are parented to the report itself, unlike the controls, whose parent is a band.
    template <class T>
    T* Band(const QString& name, QR::TQRBandType type, int height)
    {
        auto* band = Add<T>(name, report.get());
        band->SetBandType(type);
        band->SetHeight(height);
        return band;
    }
    // The caption is the field in lower case, which gives grid column titles such as "id" and
    // "nazwa". Top is fixed at 4 and height at 20, so Text(title, "edNazwa", "NAZWA", 10, 150)
    // gives the QRect(10, 4, 150, 20) that the first test checks on the edit box.
    TQRDBTextExt* Text(TQRCustomBand* band, const QString& name, const QString& field, int left, int width)
    {
        auto* text = Add<TQRDBTextExt>(name, band);
        text->SetDataSet(query);
        text->SetDataField(field);
        text->SetCaption(field.toLower());
        text->SetBounds(left, 4, width, 20);
        return text;
    }

    FormReport()
    {
        RegisterReportClasses();
        const QString db = dir.file("firma.db");
        // The table starts with three columns and no rows, so the form's copy is expected to have
        // three fields and zero records.
        datatest::Exec(db, {"create table ZAMOWIENIA (ID integer, NAZWA varchar(40), CENA double)"});
        report = std::make_unique<TQuickRepExt>();
        report->SetName(QStringLiteral("PROJEKT"));
        query = new TADOQuery;
        report->InsertComponent(query);
        query->SetName(QStringLiteral("qryOrders"));
        query->SetConnectionString(datatest::OdbcString(db));
        query->SetSQLText(QStringLiteral("select * from ZAMOWIENIA"));
        // Opening gives the query its field definitions; DataSetWithoutFieldsStopsTheBuilding
        // closes it and clears them to make building throw.
        query->Open();
        report->SetDataSet(query);

        // Bands are created from the summary up to the title. The panels are expected in the order
        // of the bands' tops (Tytul, Grupa, Pozycje, Stopka), not in this creation order.
        summary = Band<TQRBandExt>("Podsumowanie", QR::rbSummary, 20);
        footer = Band<TQRBandExt>("Stopka", QR::rbPageFooter, 50);
        detail = Band<TQRBandExt>("Pozycje", QR::rbDetail, 60);
        group = Band<TQRGroupExt>("Grupa", QR::rbGroupHeader, 25);
        title = Band<TQRBandExt>("Tytul", QR::rbTitle, 40);

        Text(title, "edNazwa", "NAZWA", 10, 150);
        TQRDBTextExt* price = Text(title, "edCena", "CENA", 200, 80);
        price->SetMask(QStringLiteral("#,##0.00"));
        // A disabled database text is expected to become a read-only edit box.
        price->SetEnabled(false);
        add = Add<TQRPButtonAddExt>("btDodaj", title);
        add->SetCaption(QStringLiteral("Dodaj"));
        add->SetHint(QStringLiteral("Nowa pozycja"));
        add->SetBounds(300, 4, 80, 30);
        // Buttons link to a data set by name. That name becomes the event row's DATA_SET, and it
        // must name one of the form's tables for the commands to run.
        add->SetOnLinkToDataSet(QStringLiteral("qryOrders"));

        Add<TQRLabelExt>("lbGrupa", group)->SetCaption(QStringLiteral("Grupa"));
        Text(group, "txGrupa", "NAZWA", 100, 80);

        Text(detail, "txId", "ID", 0, 50)->SetAlignment(QR::taRightJustify);
        Text(detail, "txNazwa", "NAZWA", 50, 200);
        // A caption never given (the control's own name): the column is titled by its field.
        Text(detail, "txCena", "CENA", 250, 90)->SetCaption(QStringLiteral("txCena"));

        auto* shape = Add<TQRShapeExt>("Ramka", footer);
        shape->SetBounds(0, 0, 300, 2);
        auto* expr = Add<TQRExprExt>("Suma", footer);
        expr->SetExpression(QStringLiteral("SUM(CENA)"));
        expr->SetBounds(10, 10, 100, 20);
        edit = Add<TQRPButtonEditExt>("btZmien", footer);
        del = Add<TQRPButtonDeleteExt>("btUsun", footer);
        save = Add<TQRPButtonSaveExt>("btZapisz", footer);
        for (auto* b : std::initializer_list<TBitBtn*>{edit, del, save})
            b->SetBounds(120 + 90 * (b == del) + 180 * (b == save), 10, 80, 30);
        edit->SetOnLinkToDataSet(QStringLiteral("qryOrders"));
        del->SetOnLinkToDataSet(QStringLiteral("qryOrders"));
        save->SetOnLinkToDataSet(QStringLiteral("qryOrders"));
        // Unlike the other buttons, this one names a target field as well; its event row is
        // expected as "btAlgorytm>qryOrders.NAZWA".
        auto* lookup = Add<TQRPAlgorithmExt>("btAlgorytm", footer);
        lookup->SetTargetDataSet(QStringLiteral("qryOrders"));
        lookup->SetTargetField(QStringLiteral("NAZWA"));
        // Called once every band exists; the panel order checked later follows the band positions
        // left after this call.
        report->ArrangeBands();
    }

    std::unique_ptr<TqrClassToForm> Form()
    {
        // Each call builds a fresh form from the report as it is now, with empty tables, so tests
        // set commands or timeouts first and can build several forms.
        auto form = std::make_unique<TqrClassToForm>();
        form->BuildFromReport(*report);
        return form;
    }
};

MemTable& Orders(TqrClassToForm& form)
{
    // The first data set of the form; with the fixture's single query this is the qryOrders copy.
    // at() throws if the form has no data sets.
    return *form.DataSets().at(0);
}

// The rows as "ID NAZWA" joined by ";".
QString Rows(const MemTable& table)
{
    // Column 0 is ID and column 1 is NAZWA; an unset value prints as empty, as in "5 ;6 ".
    QStringList rows;
    for (const platform::MemRow& row : table.data().rows)
        rows << platform::valueToText(row.value(0)) + ' ' + platform::valueToText(row.value(1));
    return rows.join(';');
}

void Fill(MemTable& table, const QStringList& names)
{
    // Ids count from 1, and CENA is 1.25 times the id. Filling a, b, c, d gives prices 1.25, 2.5,
    // 3.75 and 5.0, which sum to the 12.5 seen in the command cases.
    int id = 0;
    for (const QString& name : names)
        table.appendRecord({++id, name, 1.25 * id});
}

QToolButton* Button(TqrClassToForm& form, const QString& name)
{
    // Null when no form component has that name or the component is not a QToolButton.
    return qobject_cast<QToolButton*>(form.FormComponent(name));
}

} // namespace

TEST(DataEntryForm, BuildsPanelsByBandTopWithGridEditBoxesAndButtonRows)
{
    FormReport r;
    // The band heights 40 + 25 + 60 + 50 + 20 plus 150 give 345; the summary height counts here
    // even though the summary gets no panel.
    EXPECT_EQ(GetFormHeight(*r.report), 150 + 40 + 25 + 60 + 50 + 20);
    const auto form = r.Form();
    EXPECT_EQ(form->height(), GetFormHeight(*r.report));
    EXPECT_EQ(form->windowTitle(), "qrClassToForm");

    // panels in the order of the bands' tops, each as high as its band; no summary panel
    QStringList panels;
    // Layout items without a widget are skipped, so only panels are collected.
    const QLayout* stack = form->ScrollBox()->widget()->layout();
    for (int i = 0; i < stack->count(); ++i)
        if (QWidget* panel = stack->itemAt(i)->widget()) {
            panels << panel->objectName();
            EXPECT_EQ(panel->height(),
                      static_cast<TQRControl*>(r.report->FindComponent(panel->objectName())->Object())->Height());
        }
    EXPECT_EQ(panels, QStringList({"Tytul", "Grupa", "Pozycje", "Stopka"}));
    EXPECT_FALSE(form->FormComponent("Podsumowanie"));
    QStringList order;
    // cdsCompOrder is walked with first/next; each row joins the panel name with its band type
    // name.
    for (bool more = form->cdsCompOrder->first(); more; more = form->cdsCompOrder->next())
        order << form->cdsCompOrder->asString("comp_name") + ':' + form->cdsCompOrder->asString("comp_class_name");
    EXPECT_EQ(order, QStringList({"Tytul:rbTitle", "Grupa:rbGroupHeader", "Pozycje:rbDetail", "Stopka:rbPageFooter"}));

    // the detail band is a grid of its three database texts over ds_qryOrders
    auto* grid = qobject_cast<TFormDBGrid*>(form->FormComponent("DataGrid_Pozycje"));
    // The grid's parent is the detail panel, and its model reads through the form's ds_qryOrders
    // data source.
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->parentWidget(), form->FormComponent("Pozycje"));
    EXPECT_EQ(grid->Model().DataSource(), form->FormComponent("ds_qryOrders"));
    QStringList columns;
    for (int c = 0; c < grid->Model().columnCount(); ++c)
        columns << grid->Model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() + '/'
                       + QString::number(grid->columnWidth(c));
    // txCena's caption equals its own name, so its title falls back to the field name in upper
    // case; the other two keep their lowercase captions. Widths are the controls' widths.
    EXPECT_EQ(columns, QStringList({"id/50", "nazwa/200", "CENA/90"}));
    // The right justification set on txId carries over as Qt::AlignRight.
    EXPECT_EQ(grid->Model().Columns().at(0).Alignment, Qt::AlignRight);

    // an empty copy of the data set with its fields
    ASSERT_EQ(form->DataSets().size(), 1);
    // The copy keeps the query's name, which is what the buttons' DATA_SET values must match.
    EXPECT_EQ(Orders(*form).name(), "qryOrders");
    EXPECT_EQ(Orders(*form).recordCount(), 0);
    EXPECT_EQ(Orders(*form).fieldCount(), 3);

    // database texts elsewhere are edit boxes; the price shows its mask, edits as 0.0000 and is read-only
    auto* name = qobject_cast<TFormDBEdit*>(form->FormComponent("edNazwa"));
    auto* price = qobject_cast<TFormDBEdit*>(form->FormComponent("edCena"));
    ASSERT_TRUE(name && price);
    EXPECT_EQ(name->DataSource(), form->FormComponent("ds_qryOrders"));
    EXPECT_EQ(name->DataField(), "NAZWA");
    EXPECT_EQ(name->geometry(), QRect(10, 4, 150, 20));
    EXPECT_FALSE(name->isReadOnly());
    EXPECT_TRUE(price->isReadOnly());
    // With English as the default locale, the mask #,##0.00 shows 1234.5 as "1,234.50". FieldText
    // with true gives the fixed four-decimal text instead.
    QLocale::setDefault(QLocale(QLocale::English));
    Orders(*form).appendRecord({1, "x", 1234.5});
    EXPECT_EQ(price->text(), "1,234.50");
    auto* source = qobject_cast<TFormDataSource*>(form->FormComponent("ds_qryOrders"));
    EXPECT_EQ(source->FieldText("CENA", true), "1234.5000");
    EXPECT_EQ(price->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // Restored here so that later tests are not formatted in English.
    QLocale::setDefault(QLocale::c());

    // a label on the group band is copied, its database text is not
    EXPECT_TRUE(qobject_cast<QLabel*>(form->FormComponent("lbGrupa")));
    // Only the group band's label is copied, not its database text.
    EXPECT_FALSE(form->FormComponent("txGrupa"));
    auto* sum = qobject_cast<TFormDBEdit*>(form->FormComponent("Suma"));
    ASSERT_TRUE(sum);
    // An expression becomes a read-only edit box that carries the expression as its tooltip.
    EXPECT_EQ(sum->toolTip(), "SUM(CENA)");
    EXPECT_TRUE(sum->isReadOnly());
    EXPECT_TRUE(form->FormComponent("Ramka"));

    // one event row per button, band by band in component order; the lookup button's row names its target
    QStringList events;
    for (bool more = form->cdsEvents->first(); more; more = form->cdsEvents->next())
        events << form->cdsEvents->asString("BUTTON_NAME") + '>' + form->cdsEvents->asString("DATA_SET") + '.'
                      + form->cdsEvents->asString("DATA_FIELD");
    // The footer was created before the title, so its four buttons come first, in creation order,
    // and the title's btDodaj comes last. btDodaj was created earlier than any footer button,
    // which shows that the band order decides first.
    EXPECT_EQ(events, QStringList({"btZmien>qryOrders.", "btUsun>qryOrders.", "btZapisz>qryOrders.",
                                   "btAlgorytm>qryOrders.NAZWA", "btDodaj>qryOrders."}));
    QToolButton* addButton = Button(*form, "btDodaj");
    ASSERT_TRUE(addButton);
    EXPECT_EQ(addButton->text(), "Dodaj");
    EXPECT_EQ(addButton->toolTip(), "Nowa pozycja");
    EXPECT_EQ(addButton->geometry(), QRect(300, 4, 80, 30));

    // A title wider than its database text widens the column: the user reads all of it.
    TFormGridColumn wide;
    // Width 40 is narrower than the title text, so the column is expected to reach at least the
    // title's advance plus 4.
    wide.FieldName = "NAZWA";
    wide.Title = "Tekst_z_bazy_12";
    wide.Width = 40;
    wide.Font = grid->font();
    grid->AddColumn(wide);
    EXPECT_GE(grid->columnWidth(grid->Model().columnCount() - 1),
              QFontMetrics(wide.Font).horizontalAdvance(wide.Title) + 4);
}

// A caption, a hint and an expression that look like HTML: the form shows them as written and
// opens nothing they name.
TEST(DataEntryForm, TextsThatLookLikeHtmlShowAsWrittenAndOpenNothing)
{
    // The watch supplies the test texts and records what gets opened while it lives.
    testsupport::OpenWatch watch;
    const QStringList texts = watch.texts();
    FormReport r;
    qobject_cast<TQRLabelExt*>(r.report->FindComponent("lbGrupa")->Object())->SetCaption(texts[0]);
    r.add->SetHint(texts[1]);
    qobject_cast<TQRExprExt*>(r.report->FindComponent("Suma")->Object())->SetExpression(texts[2]);
    const auto form = r.Form();
    form->show();
    // Renders the shown form once, so the texts are drawn before the checks.
    form->grab();
    auto* label = qobject_cast<QLabel*>(form->FormComponent("lbGrupa"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), texts[0]);
    // MarkupShown is expected to find none of the texts displayed as markup; any it finds are
    // printed.
    EXPECT_TRUE(testsupport::MarkupShown(texts).isEmpty())
        << testsupport::MarkupShown(texts).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(watch.opened().isEmpty()) << watch.opened().join(QLatin1Char(' ')).toStdString();
}

TEST(DataEntryForm, ReportWithoutDataSetsIsToldAndStillShown)
{
    // Needed here because this test builds its report without the fixture.
    RegisterReportClasses();
    TQuickRepExt report;
    auto* band = new TQRBandExt;
    report.InsertComponent(band);
    band->SetName(QStringLiteral("Tytul"));
    band->SetParentComponent(&report);
    std::vector<platform::Question> asked;
    QPointer<QObject> shown;
    // Records every question and answers 1 to each. For the form question it keeps the form in a
    // QPointer, which becomes null once the form is deleted.
    platform::setDialogHandler([&](const platform::Question& q, const platform::RealDialog&) {
        asked.push_back(q);
        if (q.kind == "dataEntryForm")
            shown = q.details.value("form").value<QObject*>();
        return platform::Answer{1, {}, {}};
    });
    ShowReportAsForm(&report, 0);
    // Resets the handler before its captured locals go out of scope, so later dialogs do not reach
    // this lambda.
    platform::setDialogHandler({});
    // Two questions are expected: the notice that the form has no data sets, then the form itself.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, "Brak powiązanych z formularzem kontenera(ów) danych !\r\n"
                             "Utwórz kontener danych dla tego formularza !");
    EXPECT_EQ(asked[0].details.value("kind"), "I");
    EXPECT_EQ(asked[1].kind, "dataEntryForm");
    EXPECT_TRUE(shown.isNull()); // freed once closed
}

TEST(DataEntryForm, DataSetWithoutFieldsStopsTheBuilding)
{
    FormReport r;
    r.query->Close();
    r.query->AssignFieldDefs({}); // as a query never opened
    try {
        r.Form();
        // Reached only if building did not throw.
        ADD_FAILURE() << "built";
    } catch (const std::exception& e) {
        EXPECT_STREQ(
            e.what(),
            "Kontener danych qryOrders nie ma definicji pól: nie został otwarty (otwiera go na przykład podgląd raportu).");
    }
}

TEST(DataEntryForm, CommandsWorkOnTheFormTablesOnly)
{
    // reported and fails default to 0 and false, so most cases give only a command and the
    // expected rows.
    const struct {
        const char* command;
        const char* rows;   // "ID NAZWA" of every row afterwards
        int reported = 0;   // messages shown, the command going on
        bool fails = false; // the command ends with an error
    } cases[] = {
        {"insert into T (ID, NAZWA) values (:SqlCursor, 'e')", "1 a;2 b;3 c;4 d;5 e"},
        {"update T set NAZWA = [select sum(CENA) from T] where ID = 1", "1 12.5000;2 b;3 c;4 d"},
        {"FOR 1 TO 3 BEGIN insert into T (ID) values ([select count(*) + 1 from T]) END", "1 a;2 b;3 c;4 d;5 ;6 ;7 "},
        {"for 1 to 2 begin insert into T (ID) values ([select count(*) + 1 from T]) end", "1 a;2 b;3 c;4 d;5 ;6 "},
        {"For [select count(*) from T] To 2 Begin delete from T End", "1 a;2 b;3 c;4 d"},
        {"update T set NAZWA = [select NAZWA from T where ID = 2] where ID = 1",
         "1 O'B'); delete from T; --;2 O'B'); delete from T; --;3 c;4 d"},
        // FORMAT, VENDOR and TOWARY are words of their own; CASE ... END stays in the body
        {"update T set NAZWA = 'x' where ID in (select ID from T as FORMAT where ID = 3)", "1 a;2 b;3 x;4 d"},
        {"FOR 1 TO 1 BEGIN update T set NAZWA = case when ID = 4 then 'TOWARY' else NAZWA end "
         "where ID in (select ID from T as VENDOR) END",
         "1 a;2 b;3 c;4 TOWARY"},
        {"update T set NAZWA = 'FOR 1 TO 9 BEGIN' where ID = 4", "1 a;2 b;3 c;4 FOR 1 TO 9 BEGIN"},
        {"update T set NAZWA = [select char(91) || ID from T where ID = 4] where ID = 1", "1 [4;2 b;3 c;4 d"},
        // brackets inside quoted texts are no placeholders; a placeholder's quoted text may hold "]"
        {"update T set NAZWA = json_extract('[1,2]', '$[1]') where ID = 1", "1 2;2 b;3 c;4 d"},
        {"update T set NAZWA = 'a]b[c' where ID = [select 4 where ']' <> '']", "1 a;2 b;3 c;4 a]b[c"},
        // a common table expression whose columns nobody reads
        {"with c as (select ID from T) update T set NAZWA = 'c' || (select count(*) from c) where ID = 3",
         "1 a;2 b;3 c4;4 d"},
        {"update T set NAZWA = [select NIE_MA from T] where ID = 1", "1 ;2 b;3 c;4 d", 1},
        {"FOR x TO 3 BEGIN delete from T END", "1 a;2 b;3 c;4 d", 1},
        {"FOR 1 TO 3 delete from T", "1 a;2 b;3 c;4 d", 1},
        {"update T set NAZWA = [select count(*) from T where ID = 1", "1 a;2 b;3 c;4 d", 0, true},
        {"FOR 1 TO 10001 BEGIN delete from T END", "1 a;2 b;3 c;4 d", 0, true},
        {"delete from T; delete from T", "1 a;2 b;3 c;4 d", 0, true},
        {"attach database 'x.db' as x", "1 a;2 b;3 c;4 d", 0, true},
        {"", "1 a;2 b;3 c;4 d"},
    };
    // Polish is set so that placeholder values can be checked to ignore the locale; for example,
    // the sum 12.5 is expected as 12.5000, not with a comma.
    QLocale::setDefault(QLocale(QLocale::Polish));
    for (const auto& c : cases) {
        // A fresh table per case keeps the cases independent of each other.
        MemTable t(QStringLiteral("T"));
        t.addField("ID", platform::FieldType::Integer);
        t.addField("NAZWA", platform::FieldType::String, 40);
        t.addField("CENA", platform::FieldType::Float);
        t.createDataSet();
        // The second name holds quotes and SQL text. Copying it into row 1 leaves it stored as a
        // plain value, and no row is deleted.
        Fill(t, {"a", "O'B'); delete from T; --", "c", "d"});
        TFormCommands commands(5);
        commands.AddTable(&t);
        int reported = 0;
        // Counts messages reported while the command goes on, which differs from a thrown failure.
        commands.SetErrorReporter([&] { ++reported; });
        bool failed = false;
        try {
            commands.ExecuteSqlCommand(QString::fromUtf8(c.command));
        } catch (const std::exception&) {
            failed = true;
        }
        const QString expected = QString::fromUtf8(c.rows).replace("2 b", "2 O'B'); delete from T; --");
        EXPECT_EQ(Rows(t), expected) << c.command;
        EXPECT_EQ(reported, c.reported) << c.command;
        EXPECT_EQ(failed, c.fails) << c.command;
    }
    QLocale::setDefault(QLocale::c());

    // a statement that fails names itself beside the engine's reason
    MemTable t(QStringLiteral("T"));
    // The failure message is expected to hold the engine's reason and to end with the statement
    // itself.
    t.addField("ID", platform::FieldType::Integer);
    t.createDataSet();
    TFormCommands commands(1);
    commands.AddTable(&t);
    try {
        commands.ExecuteSqlCommand("update BRAK set ID = 1");
        ADD_FAILURE();
    } catch (const EFormCommandError& e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.contains("no such table: BRAK")) << e.what();
        EXPECT_TRUE(message.endsWith("\n\nPolecenie SQL:\nupdate BRAK set ID = 1")) << e.what();
    }
}

TEST(DataEntryForm, PlaceholderValuesDoNotFollowTheLocale)
{
    using platform::FieldType;
    QLocale::setDefault(QLocale(QLocale::Polish));
    // Floats are expected with four decimals and a point, booleans as -1, and dates and times in
    // ISO order, all regardless of the Polish default.
    EXPECT_EQ(FieldDataValueToStr(FieldType::Float, 1234.5), "1234.5000");
    EXPECT_EQ(FieldDataValueToStr(FieldType::Integer, 42), "42");
    EXPECT_EQ(FieldDataValueToStr(FieldType::Boolean, true), "-1");
    EXPECT_EQ(FieldDataValueToStr(FieldType::Date, QDate(2024, 3, 5)), "2024-03-05");
    EXPECT_EQ(FieldDataValueToStr(FieldType::Time, QTime(7, 5, 9)), "07:05:09");
    EXPECT_EQ(FieldDataValueToStr(FieldType::DateTime, QDateTime(QDate(2024, 3, 5), QTime(7, 5))),
              "2024-03-05 07:05:00");
    EXPECT_EQ(FieldDataValueToStr(FieldType::String, QVariant()), "");
    QLocale::setDefault(QLocale::c());
}

TEST(DataEntryForm, ButtonsRunTheirCommandsWithTheCursorPastEveryIdGiven)
{
    FormReport r;
    // :SqlCursor is expected to resolve in either spelling, as the lowercase :sqlcursor in the
    // after-insert command shows.
    r.add->SetOnBeforeInsert(QStringLiteral("insert into qryOrders (ID, NAZWA) values (:SqlCursor, 'nowy')"));
    r.add->SetOnAfterInsert(QStringLiteral("update qryOrders set CENA = [select count(*) from qryOrders] "
                                           "where ID = :sqlcursor"));
    r.del->SetOnBeforeDelete(QStringLiteral("update qryOrders set NAZWA = NAZWA || '*'"));
    r.save->SetOnAfterPost(QStringLiteral("update qryOrders set NAZWA = upper(NAZWA) where ID = 1"));
    const auto form = r.Form();
    MemTable& orders = Orders(*form);
    Fill(orders, {"a", "b", "c", "d"});

    // After ids 1 to 4 the cursor is 5. Before-insert adds row 5 'nowy', and after-insert sets its
    // CENA to the row count, which is 5.
    Button(*form, "btDodaj")->click();
    EXPECT_EQ(Rows(orders), "1 a;2 b;3 c;4 d;5 nowy");
    EXPECT_EQ(orders.data().rows.back().value(2), 5.0);
    EXPECT_EQ(form->FSqlCursor, 5);

    // the delete question: No deletes nothing and runs nothing, Yes deletes and runs the commands
    orders.moveTo(1);
    {
        // The first delete question is answered No and the second Yes; with No nothing is deleted
        // or run.
        platform::ScriptedDialogs script;
        script.answerResult(shell::mrNo).answerResult(shell::mrYes);
        Button(*form, "btUsun")->click();
        EXPECT_EQ(Rows(orders), "1 a;2 b;3 c;4 d;5 nowy");
        Button(*form, "btUsun")->click();
        EXPECT_EQ(Rows(orders), "1 a*;3 c*;4 d*;5 nowy*");
        ASSERT_EQ(script.asked().size(), 2u);
        EXPECT_EQ(script.asked()[0].text, "Czy na pewno usunąć pozycje z formularza danych ?");
        EXPECT_EQ(script.asked()[0].details.value("kind"), "P");
        EXPECT_EQ(script.asked()[0].details.value("buttons"), 6);
    }

    // four rows are left, the next id is still a new one; the current row stays
    orders.moveTo(2);
    // Row index 2 is ID 4. Only four rows remain, but the cursor passes every id already given
    // (5), so the new row gets 6, and the current row stays at index 2.
    Button(*form, "btDodaj")->click();
    EXPECT_EQ(Rows(orders), "1 a*;3 c*;4 d*;5 nowy*;6 nowy");
    EXPECT_EQ(orders.recNo(), 2);

    // what is typed and not yet posted takes part
    orders.moveTo(0);
    // Row index 0 is ID 1. textEdited hands the typed text to the table unposted, and the
    // after-post command uppercases it to PIERWSZY.
    auto* name = qobject_cast<TFormDBEdit*>(form->FormComponent("edNazwa"));
    name->setText("pierwszy");
    emit name->textEdited(name->text());
    Button(*form, "btZapisz")->click();
    EXPECT_EQ(Rows(orders), "1 PIERWSZY;3 c*;4 d*;5 nowy*;6 nowy");

    // a button whose data set is not a table of the form, and the form's own buttons, do nothing
    form->cdsEvents->locate({"BUTTON_NAME"}, {"btZmien"});
    // The event row is edited so that its DATA_SET is "QRYORDERS" and its BEFORE_EDIT deletes
    // everything. The click is expected to change nothing, since that name matches no table of the
    // form.
    form->cdsEvents->edit();
    form->cdsEvents->setValue("DATA_SET", "QRYORDERS");
    form->cdsEvents->setValue("BEFORE_EDIT", "delete from qryOrders");
    form->cdsEvents->post();
    Button(*form, "btZmien")->click();
    for (QToolButton* own : {form->sbInsert, form->sbEdit, form->sbSave, form->sbDelete})
        own->click();
    EXPECT_EQ(Rows(orders), "1 PIERWSZY;3 c*;4 d*;5 nowy*;6 nowy");
    // The cursor is still 6 because none of these clicks ran an insert command.
    EXPECT_EQ(form->FSqlCursor, 6);
}

TEST(DataEntryForm, AButtonOverAnEmptyTableFindsTheBlankRowItsEditStateAdds)
{
    FormReport r;
    // The table is empty, so the edit state adds a blank row. Before-insert names it 'pusty', and
    // after-insert adds ID 1 from the cursor.
    r.add->SetOnBeforeInsert(QStringLiteral("update qryOrders set NAZWA = 'pusty'"));
    r.add->SetOnAfterInsert(QStringLiteral("insert into qryOrders (ID, NAZWA) values (:SqlCursor, 'nowy')"));
    const auto form = r.Form();
    MemTable& orders = Orders(*form);
    ASSERT_TRUE(orders.isEmpty());
    Button(*form, "btDodaj")->click();
    EXPECT_EQ(Rows(orders), " pusty;1 nowy");
    EXPECT_EQ(orders.state(), MemTable::State::Browse);
    // a table with rows gets none
    Button(*form, "btDodaj")->click();
    // The second click adds no blank row; before-insert renames every row and after-insert adds
    // the cursor's next id.
    EXPECT_EQ(Rows(orders), " pusty;1 pusty;3 nowy");
}

TEST(DataEntryForm, InsDelAndF4PressTheFormsOwnButtonsAndReachTheGrid)
{
    FormReport r;
    r.add->SetOnBeforeInsert(QStringLiteral("insert into qryOrders (ID) values (:SqlCursor)"));
    r.del->SetOnBeforeDelete(QStringLiteral("delete from qryOrders"));
    r.edit->SetOnBeforeEdit(QStringLiteral("delete from qryOrders"));
    const auto form = r.Form();
    MemTable& orders = Orders(*form);
    Fill(orders, {"a", "b"});
    form->show();
    // Activating the window lets the grid take keyboard focus; qWaitFor then waits up to 60
    // seconds for it.
    QApplication::setActiveWindow(form.get());
    auto* grid = qobject_cast<TFormDBGrid*>(form->FormComponent("DataGrid_Pozycje"));
    // the grid takes the room the other bands leave; the footer stays at the bottom
    auto* detail = qobject_cast<QWidget*>(form->FormComponent("Pozycje"));
    auto* footer = qobject_cast<QWidget*>(form->FormComponent("Stopka"));
    EXPECT_GT(detail->height(), 60);
    EXPECT_EQ(footer->height(), 50);
    // QRect::bottom is inclusive, so the footer's last pixel row is one less than the viewport
    // height.
    EXPECT_EQ(footer->geometry().bottom(), form->ScrollBox()->viewport()->height() - 1);
    grid->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }, 60000));

    int pressed = 0;
    // Counts only insert, edit and delete presses; sbSave is not connected.
    for (QToolButton* own : {form->sbInsert, form->sbEdit, form->sbDelete})
        QObject::connect(own, &QToolButton::clicked, [&] { ++pressed; });
    platform::ScriptedDialogs script; // a question would fail
    QTest::keyClick(grid, Qt::Key_F4);
    QTest::keyClick(grid, Qt::Key_Delete);
    // F4 and Del each press a form button, yet the rows stay, even though the band buttons'
    // commands would delete them. The form's own buttons run none of those commands.
    EXPECT_EQ(pressed, 2);
    EXPECT_EQ(Rows(orders), "1 a;2 b");

    // Ins adds a record in the grid; typing fills it, Enter moves on and the record is kept
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_EQ(pressed, 3);
    EXPECT_EQ(orders.state(), MemTable::State::Insert);
    EXPECT_EQ(grid->Model().rowCount(), 3);
    // The added record is the third row and becomes current; column 1 is nazwa, where typing goes
    // to the editor that has focus.
    EXPECT_EQ(grid->currentIndex().row(), 2);
    grid->setCurrentIndex(grid->Model().index(2, 1));
    for (const char c : std::string("trzeci"))
        QTest::keyClick(QApplication::focusWidget(), c);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), grid);
    QTest::keyClick(grid, Qt::Key_Up);
    // Moving up leaves the new record and keeps it; its ID was never set and shows as empty.
    EXPECT_EQ(Rows(orders), "1 a;2 b; trzeci");
    EXPECT_TRUE(script.asked().empty());

    // a record added and left empty is dropped
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_EQ(grid->Model().rowCount(), 4);
    // The first Escape drops the empty added record. The second Escape, with nothing to cancel, is
    // checked not to close the form.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(grid->Model().rowCount(), 3);
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible()); // Esc does not close the form and lose what was typed
    form->hide();
}

TEST(DataEntryForm, AButtonReachesNoFileAndItsEndlessCommandStopsAtAnuluj)
{
    FormReport r;
    // Both paths are in the temp dir; the test checks at the end that neither file was created.
    const QString copy = r.dir.file("kopia.db");
    const QString other = r.dir.file("inna.db");
    // The refused VACUUM stops the add action, so the after-insert of ID 99 is expected never to
    // appear in the rows.
    r.add->SetOnBeforeInsert(QStringLiteral("VACUUM INTO '%1'").arg(copy));
    r.add->SetOnAfterInsert(QStringLiteral("insert into qryOrders (ID) values (99)"));
    r.edit->SetOnBeforeEdit(QStringLiteral("  /* kopia */ ATTACH DATABASE '%1' AS kopia").arg(other));
    r.save->SetOnBeforePost(
        QStringLiteral("update qryOrders set NAZWA = [select name from pragma_database_list] where ID = 1"));
    r.save->SetOnAfterPost(QStringLiteral("update qryOrders set NAZWA = 'zapisany' where ID = 2"));
    const auto form = r.Form();
    MemTable& orders = Orders(*form);
    Fill(orders, {"a", "b"});
    {
        const struct {
            const char* button;
            const char* refusal;
        } cases[] = {
            {"btDodaj", "Instrukcja VACUUM jest niedozwolona"},
            {"btZmien", "ATTACH"},
            {"btZapisz", "niedostępna"}, // the placeholder is refused, the command goes on
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.button);
            platform::ScriptedDialogs script;
            // Each refusal is one message, answered Ok, that starts with "Przycisk" and the
            // button's name.
            script.answerResult(shell::mrOk);
            Button(*form, c.button)->click();
            ASSERT_EQ(script.asked().size(), 1u);
            const QString text = script.asked()[0].text;
            EXPECT_TRUE(text.startsWith(QStringLiteral("Przycisk %1: ").arg(c.button))) << text.toStdString();
            EXPECT_TRUE(text.contains(c.refusal)) << text.toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(other));
    // Row 1's NAZWA is empty because its placeholder was refused, and row 2 shows that the save
    // button's after-post still ran.
    EXPECT_EQ(Rows(orders), "1 ;2 zapisany");

    // A command that never ends shows the progress window; its "Anuluj" stops the engine and the
    // button's action, without a message, and the form goes on working.
    r.add->SetOnBeforeInsert(QStringLiteral("insert into qryOrders (ID) with recursive n(i) as "
                                            "(select 1 union all select i + 1 from n) select max(i) from n"));
    // The placeholder command is cleared so that the save button only runs its after-post on the
    // next form.
    r.save->SetOnBeforePost(QString());
    r.save->SetOnAfterPost(QStringLiteral("update qryOrders set NAZWA = 'zapisany'"));
    const auto endless = r.Form();
    MemTable& rows = Orders(*endless);
    Fill(rows, {"a"});
    InstallStatementProgress();
    bool shown = false;
    // A zero-interval timer fires during the click's nested event loop. Once the modal progress
    // window appears, it checks the window's single push button and presses it.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* window = qobject_cast<TQRProgressWindow*>(QApplication::activeModalWidget())) {
            auto* anuluj = window->findChild<QPushButton*>();
            ASSERT_NE(anuluj, nullptr);
            EXPECT_EQ(anuluj->text(), QStringLiteral("Anuluj"));
            shown = true;
            anuluj->click();
        }
    });
    watch.start();
    platform::ScriptedDialogs script; // a message would fail
    Button(*endless, "btDodaj")->click();
    watch.stop();
    // Reset once the click has returned, so that later statements do not keep this wait factory.
    platform::SetStatementWaitFactory({});
    // The command never ends on its own: the click came back because "Anuluj" stopped it.
    EXPECT_TRUE(shown);
    EXPECT_TRUE(script.asked().empty());
    EXPECT_EQ(Rows(rows), "1 a");
    // The form still runs commands after the cancelled one.
    Button(*endless, "btZapisz")->click();
    EXPECT_EQ(Rows(rows), "1 zapisany");
}

namespace {

// The process's resident memory in MB once the allocator gave back what it could.
qint64 ResidentMB()
{
    // Freed heap is handed back first, so the figure reflects memory still in use.
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> pages = statm.readAll().split(' ');
    // The second field of statm is resident pages; times the page size and divided by 1 MiB, 25600
    // pages of 4096 bytes give 100. The function returns 0 when statm cannot be opened.
    return pages.value(1).toLongLong() * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

} // namespace

TEST(DataEntryForm, AButtonsCommandIsHeldToTheLimitsWithAMessage)
{
    FormReport r;
    // A recursive CTE with no stop condition, prefixed to cases that must be cut off by a limit.
    const QString endless = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n) ");
    const QString tooLong = QStringLiteral(
        "Przycisk btDodaj: Wartość przekracza limit 1\u00a0000\u00a0000 znaków lokalnego SQL");
    const QString tooMany = QStringLiteral(
        "Przycisk btDodaj: Polecenie przekracza limit 1\u00a0000\u00a0000 wierszy lokalnego SQL");
    const QString timeOut = QStringLiteral("Zapytanie przycisku btDodaj trwało dłużej, niż pozwala limit czasu");
    // The printf cases build huge strings and hit the length limit. The 5000000-row insert and the
    // unbounded select hit the row limit. max(i) yields one row but never finishes, so with a
    // 1-second timeout it hits the time limit.
    const struct {
        QString command;
        QString message;
        int timeout = 30; // the data set's
    } cases[] = {
        {QStringLiteral("select printf('%.*c', 900000000, 'x')"), tooLong},
        {QStringLiteral("update qryOrders set NAZWA = printf('%.*c', -900000000, 'x')"), tooLong},
        {QStringLiteral("update qryOrders set NAZWA = printf('%.900000000c', 'x')"), tooLong},
        {QStringLiteral("insert into qryOrders (ID, NAZWA) with recursive n(i) as (select 1 union all select i + 1 "
                        "from n where i < 5000000) select i, 'pozycja ' || i from n"),
         tooMany},
        {endless + QStringLiteral("select i from n"), tooMany},
        {endless + QStringLiteral("select max(i) from n"), timeOut, 1},
    };
    // Unused when built with the address sanitizer, where the memory check is compiled out.
    [[maybe_unused]] const qint64 before = ResidentMB();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        r.add->SetOnBeforeInsert(c.command);
        // Set on the query before Form() so that the form's copy takes this timeout.
        r.query->SetCommandTimeout(c.timeout);
        const auto button = r.Form();
        MemTable& rows = Orders(*button);
        Fill(rows, {"a", "b"});
        platform::ScriptedDialogs script;
        script.answerResult(shell::mrOk);
        Button(*button, "btDodaj")->click();
        ASSERT_EQ(script.asked().size(), 1u);
        const QString text = script.asked()[0].text;
        EXPECT_TRUE(text.startsWith(c.message)) << text.toStdString();
        // A command stopped by a limit is expected to leave the two filled rows unchanged.
        EXPECT_EQ(Rows(rows), "1 a;2 b");
        // No statement may still be running once the button's click returns.
        EXPECT_EQ(platform::StatementCallsLeftRunning(), 0);
    }
#if !defined(__SANITIZE_ADDRESS__)
    // nothing the commands made is held (the sanitizer keeps what is freed a while)
    EXPECT_LT(ResidentMB() - before, 100);
#endif
}
