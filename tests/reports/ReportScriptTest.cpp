/*
 * Tests the report script through the pages it prepares. ScriptReport builds a three-row table and
 * a report with a title band, a detail band holding field Pole and label Znak, and a summary band.
 * Generate binds the report's before-print event to ExecuteScript, prepares the pages and dumps
 * them. Pages builds the matching expected dump, and the messages the script shows are answered by
 * AnswerOk and read back by Messages. The tests check what GetCaller, Hide, Show, ShowMessage and
 * the data-set reads do, that errors are reported with their line and column while the preview
 * goes on, and that the design is not changed by a preview.
 */
#include "DataSetFixture.h"
#include "ReportFixtures.h"
#include "engine/generation/QRGenerator.h"
#include "engine/output/QRPageDump.h"
#include "platform/Dialogs.h"
#include "platform/data/ADODataSet.h"
#include "reports/QRExtBands.h"
#include "reports/QRExtPrintables.h"
#include "reports/ReportClasses.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/script/ReportScript.h"
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// A report over three rows: title "N", a detail band with the row's NAME ("Pole") and a "*"
// label ("Znak"), a summary "K".
struct ScriptReport {
    // The database file lives in this directory, so it is removed with the helper.
    testsupport::TempDir dir;
    // Holds the report until a test moves it into a designer; report, query and mark keep pointing
    // at it afterwards.
    std::unique_ptr<TQuickRepExt> owned;
    TQuickRepExt* report = nullptr;
    TADOQuery* query = nullptr;
    TQRLabelExt* mark = nullptr;

    // The rows are 1 a, 2 b and 3 c, ordered by ID, so the detail band prints three times.
    ScriptReport()
    {
        RegisterReportClasses();
        const QString db = dir.file("s.db");
        datatest::Exec(
            db, {"CREATE TABLE T (ID INTEGER, NAME VARCHAR(10))", "INSERT INTO T VALUES (1, 'a'), (2, 'b'), (3, 'c')"});
        owned = std::make_unique<TQuickRepExt>();
        report = owned.get();
        report->SetName("PROJEKT");
        query = Add<TADOQuery>("Zapytanie", nullptr);
        query->SetConnectionString(datatest::OdbcString(db));
        query->SetSQLText("SELECT ID, NAME FROM T ORDER BY ID");
        // The query is the report's main data set, which drives one detail print per row.
        report->SetDataSet(query);
        Label(Band("Tytul", QR::rbTitle), "Naglowek", "N", 0);
        TQRBandExt* detail = Band("Szczegoly", QR::rbDetail);
        auto* field = Add<TQRDBTextExt>("Pole", detail);
        field->SetDataSet(query);
        field->SetDataField("NAME");
        mark = Label(detail, "Znak", "*", 100);
        Label(Band("Suma", QR::rbSummary), "Koniec", "K", 0);
    }

    // The component is inserted before it is named, so its name is given within the report, and it
    // is placed on the report when no parent is given.
    template <class T>
    T* Add(const QString& name, TComponent* parent)
    {
        auto* c = new T;
        report->InsertComponent(c);
        c->SetName(name);
        c->SetParentComponent(parent ? parent : report);
        return c;
    }
    TQRBandExt* Band(const QString& name, QR::TQRBandType type)
    {
        auto* b = Add<TQRBandExt>(name, nullptr);
        b->SetBandType(type);
        b->SetHeight(20);
        return b;
    }
    TQRLabelExt* Label(TQRBandExt* band, const QString& name, const QString& caption, int left)
    {
        auto* l = Add<TQRLabelExt>(name, band);
        l->SetCaption(caption);
        l->SetLeft(left);
        return l;
    }
    // Creates the script memo when the report has none, and stores the text one line per element.
    void SetScript(const QString& text) { EnsureScriptMemo(*report)->SetLines(text.split('\n')); }

    // The pages as the designer generates them: the report's before-print event runs the script.
    QString Generate()
    {
        // The handler is set on each call to Generate, so every preparation runs the script from
        // the report's before-print event.
        report->BeforePrint = [r = report](QObject* s, bool& p) { r->ExecuteScript(s, p); };
        const auto prepared = PrepareReport(*report);
        return DumpPreparedReport(*prepared, false);
    }
};

// The dump of the report's one page with these texts on the detail prints.
QString Pages(const std::vector<QStringList>& details)
{
    // The dump always has the single page, the title text N first and the summary text K last;
    // each detail print lists its texts in order.
    QString s = "page 1/1\n  band Tytul rbTitle\n    text \"N\"\n";
    for (const QStringList& texts : details) {
        s += "  band Szczegoly rbDetail\n";
        for (const QString& t : texts)
            s += "    text \"" + t + "\"\n";
    }
    return s + "  band Suma rbSummary\n    text \"K\"\n";
}

// Texts of the plain message boxes asked, each answered with OK.
QStringList Messages(const platform::ScriptedDialogs& dialogs)
{
    // Every question asked must be a plain message; their texts are returned in the order asked.
    QStringList out;
    for (const platform::Question& q : dialogs.asked()) {
        EXPECT_EQ(q.kind, "showMessage");
        out << q.text;
    }
    return out;
}

// Queues count OK answers, one per message expected, and returns the dialogs so calls can be
// chained.
platform::ScriptedDialogs& AnswerOk(platform::ScriptedDialogs& dialogs, int count)
{
    for (int i = 0; i < count; ++i)
        dialogs.answerResult(1);
    return dialogs;
}

} // namespace

TEST(ReportScript, ScriptsAndTheirEffectOnThePreparedPages)
{
    const std::vector<QStringList> all{{"a", "*"}, {"b", "*"}, {"c", "*"}};
    struct Case {
        // script is nullptr when the report has no script memo at all.
        const char* script; // nullptr: the report has no script memo
        bool mainDataSet;
        std::vector<QStringList> details;
        QStringList messages;
    };
    // The cases cover no script, an empty script, hiding and showing by caller and row, message
    // order, data-set reads, and running without a main data set.
    const Case cases[] = {
        {nullptr, true, all, {}},
        {"begin end.", true, all, {}},
        // Hide in the report's run leaves the label out; Show in a later band's run brings it back
        {"begin if GetCaller() = 'PROJEKT' then Hide('Znak') end.", true, {{"a"}, {"b"}, {"c"}}, {}},
        {"begin\n  if GetCaller() = 'PROJEKT' then Hide('znak');\n"
         "  if (GetCaller() = 'Szczegoly') and (GetDataSetInt('ID') = 2) then Show('Znak');\nend.",
         true,
         {{"a"}, {"b", "*"}, {"c", "*"}},
         {}},
        // the bands once each and the report at the start, then every band as it prints
        {"begin ShowMessage(GetCaller()) end.",
         true,
         all,
         {"Tytul", "Szczegoly", "Suma", "PROJEKT", "Tytul", "Szczegoly", "Szczegoly", "Szczegoly", "Suma"}},
        {"begin if GetCaller() = 'Szczegoly' then if GetDataSetInt('ID') = 2 then Hide('Pole') else Show('Pole') end.",
         true,
         {{"a", "*"}, {"*"}, {"c", "*"}},
         {}},
        {"begin if GetCaller() = 'PROJEKT' then ShowMessage(GetDataSetStr('NAME') + ' ' + GetProp('Znak', 'Caption')) "
         "end.",
         true,
         all,
         {"a NOT FINISHED"}},
        // without a main data set the fields read 0 and an empty text; the detail prints once
        {"begin if GetCaller() = 'PROJEKT' then if GetDataSetInt('ID') = 0 then ShowMessage('[' + GetDataSetStr('X') "
         "+ ']') end.",
         false,
         {{"*"}},
         {"[]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script ? c.script : "no script");
        ScriptReport r;
        if (c.script)
            r.SetScript(c.script);
        if (!c.mainDataSet)
            r.report->SetDataSet(nullptr);
        platform::ScriptedDialogs dialogs;
        AnswerOk(dialogs, int(c.messages.size()));
        EXPECT_EQ(r.Generate(), Pages(c.details));
        EXPECT_EQ(Messages(dialogs), c.messages);
    }
    // With no caller set, GetCaller returns ERROR.
    ScriptRunState().caller = nullptr;
    EXPECT_EQ(ScriptGetCaller(), "ERROR");
}

TEST(ReportScript, AnErrorIsShownWithItsLineAndThePreviewGoesOnWithoutTheScript)
{
    struct Case {
        const char* script;
        const char* message;
    };
    // The cases are a compile error at the uses clause, a runtime error on a missing field at row
    // 3, and the step limit hit by an endless loop.
    const Case cases[] = {
        {"uses Classes;\nbegin Hide('Znak') end.",
         "Błąd kompilacji skryptu w wierszu 1, kolumnie 6: Nieznany moduł 'Classes'"},
        {"begin\n  Hide('Znak');\n  if GetDataSetInt('ID') = 3 then ShowMessage(GetDataSetStr('BRAK'))\nend.",
         "Błąd wykonania skryptu w wierszu 3, kolumnie 47: Nie znaleziono pola 'BRAK'"},
        {"begin\n  Hide('Znak');\n  if GetCaller() = 'Suma' then\n    while True do ;\nend.",
         "Błąd wykonania skryptu w wierszu 4, kolumnie 5: Przekroczono limit 1000000 kroków skryptu "
         "(nieskończona pętla?)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptReport r;
        r.SetScript(c.script);
        // The designer takes the report; r.report and r.mark keep pointing into it until the
        // designer is deleted.
        QPointer<TfrmRaportDesigner> designer = new TfrmRaportDesigner(std::move(r.owned));
        designer->FormActivate(); // binds the report's before-print event to the script
        platform::ScriptedDialogs dialogs;
        dialogs.answerResult(1);
        // ShownPreview returns the dump of the preview the designer shows.
        const QString shown = ShownPreview([&] { EXPECT_TRUE(designer->ShowReport()); });
        EXPECT_EQ(Messages(dialogs), QStringList{QString::fromUtf8(c.message)});
        // After the error the preview still holds every row with the label, so the script's Hide
        // did not stay in effect.
        EXPECT_EQ(shown, Pages({{"a", "*"}, {"b", "*"}, {"c", "*"}}));
        EXPECT_TRUE(r.mark->Enabled());
        // The designer now owns the report, so deleting it frees the report that r still points
        // into.
        delete designer.data();
    }
}

TEST(ReportScript, WhatTheScriptSwitchedLastsForOnePreview)
{
    // The script hides Znak when called for the report itself, so only that one run of the script
    // hides the label.
    ScriptReport r;
    r.SetScript("begin if GetCaller() = 'PROJEKT' then Hide('Znak') end.");
    QPointer<TfrmRaportDesigner> designer = new TfrmRaportDesigner(std::move(r.owned));
    designer->FormActivate();
    const QString shown = ShownPreview([&] { EXPECT_TRUE(designer->ShowReport()); });
    // The hide holds for the whole preview, so no detail print shows the star.
    EXPECT_EQ(shown, Pages({{"a"}, {"b"}, {"c"}}));
    EXPECT_TRUE(r.mark->Enabled()) << "the design keeps the label for the next save";
    delete designer.data();
}
