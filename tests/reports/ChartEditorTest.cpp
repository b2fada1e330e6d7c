// The chart editor on a chart control of a report: series of every kind, their pages and data,
// the axis scale through the value prompt, and a chart that survives its report file.
#include "DataSetFixture.h"
#include "ReportFixtures.h"
#include "engine/chart/QRChartRenderer.h"
#include "engine/generation/QRGenerator.h"
#include "engine/output/QRPageRenderer.h"
#include "platform/Dialogs.h"
#include "platform/data/ADODataSet.h"
#include "reports/QRExtPrintables.h"
#include "reports/ReportClasses.h"
#include "reports/chart/ChartControls.h"
#include "reports/chart/ChartEditor.h"
#include "reports/inspector/PropertyDescriptors.h"
#include "reports/inspector/PropertyEditors.h"
#include "TestSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

using platform::Answer;
using platform::ScriptedDialogs;

// A report with a chart control on a band and a query over the sales database, and the chart
// editor on it.
struct ChartEditorFixture {
    // The fields are destroyed in reverse order, so the editor goes first, then the report and its
    // chart, and the temporary directory holding the database and any saved report file goes last.
    testsupport::TempDir dir;
    std::unique_ptr<TQuickRepExt> report;
    TQRChartExt* control = nullptr;
    // The query is created with new and handed to the report; nothing in the fixture deletes it
    // through this pointer.
    TADOQuery* orders = nullptr;
    // Declared last so it is destroyed first, while the chart control it edits still exists.
    std::unique_ptr<TfrmChartProp> editor;

    // Order matters: the classes are registered before controls are created by class name, the
    // query is in the report and open before the editor is attached, and the chart control exists
    // before SetQRChartExt loads it.
    ChartEditorFixture()
    {
        RegisterReportClasses();
        report = std::make_unique<TQuickRepExt>();
        report->SetName("PROJEKT");
        const QString db = dir.file("sales.db");
        // The ORDERS table created here is what the binding test reads: three rows whose AMOUNT
        // values are 10.5, 20 and 30.25.
        datatest::CreateSalesDatabase(db);
        orders = new TADOQuery;
        // Making the query one of the report's components is what lets the editor list it: the
        // data source page later finds exactly one data set, qryOrders.
        report->InsertComponent(orders);
        orders->SetName("qryOrders");
        orders->SetConnectionString(datatest::OdbcString(db));
        // Ordering by YEAR and REGION fixes the row order, so the third point of a bound series is
        // the one labelled "Południe 24".
        orders->SetSQL({"select * from ORDERS order by YEAR, REGION"});
        orders->Open();
        TQRControl* band = report->CreateQRControl("TQRBandExt", nullptr, 0, 0);
        // qobject_cast yields nullptr if the created control is not a TQRChartExt, and every
        // helper below would then dereference it.
        control = qobject_cast<TQRChartExt*>(report->CreateQRControl("TQRChartExt", band, 10, 10));
        editor = std::make_unique<TfrmChartProp>(nullptr);
        editor->SetQRChartExt(control);
    }
    TDBChart* Chart() const { return control->Chart(); }
    template <class T = TChartSeries>
    T* Series(int index) const
    {
        // dynamic_cast returns nullptr when the series at the index is not a T, so a test asking
        // for the wrong kind fails on its ASSERT_TRUE or null use rather than reading another
        // type.
        return dynamic_cast<T*>(Chart()->SeriesList().at(size_t(index)));
    }
    // "Dodaj..." with the kind chosen in the kind dialog.
    void Add(QRC::TSeriesKind kind) const
    {
        // The scripted answers live only for this call, so the kind answer is spent by this click
        // and nothing carries over to the next dialog.
        ScriptedDialogs dialogs;
        // Result 1 accepts the kind dialog; the "kind" detail carries the chosen series kind as
        // its integer value.
        dialogs.answer(Answer{1, {}, {{"kind", int(kind)}}});
        editor->btAddSeries->click();
    }
    // Only a request: the first test shows the page control stays on the chart page when no series
    // is selected.
    void ShowSeriesPages() const { editor->PageControl1->setCurrentWidget(editor->tsSeriesProps); }
    // Checks whether the tab is visible, not whether it is current; the format pages are shown or
    // hidden per series kind.
    bool Shown(QWidget* page) const { return editor->pcSeries->isTabVisible(editor->pcSeries->indexOf(page)); }
    // Sets the text of a number box and leaves it.
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->setText(text);
        // setText does not emit editingFinished, and the editor's number boxes act on that signal,
        // so it is emitted here as leaving the box would.
        emit edit->editingFinished();
    }
};

// Scans every question asked, so the warning is found wherever it came, for instance after the
// value prompt.
bool AskedInvalidValue(const ScriptedDialogs& dialogs)
{
    for (const platform::Question& q : dialogs.asked())
        if (q.kind == "messageBox" && q.title == "Uwaga" && q.text == QString::fromUtf8("Niepoprawna wartość"))
            return true;
    return false;
}

TEST(ChartEditor, AddsSeriesOfEveryKindWithTheirPages)
{
    ChartEditorFixture f;
    TfrmChartProp& e = *f.editor;
    EXPECT_EQ(e.windowTitle(), "Wykres");
    EXPECT_EQ(e.clbChartSeries->count(), 0);
    // Without a selected series the series pages do not open.
    f.ShowSeriesPages();
    // With no series in the list, asking for the series pages leaves the chart page current.
    EXPECT_EQ(e.PageControl1->currentWidget(), e.tsChartProps);

    struct Case {
        QRC::TSeriesKind kind;
        const char* className;
        // The number of sample points a new series is given: two for a shape, twenty for the
        // others.
        size_t values;
        // Pointers to members, so one table of pages can be applied to the editor instance e as
        // e.*page.
        QWidget* TfrmChartProp::*lastFormat; // the format page made active; nullptr: none shown
        std::vector<QWidget * TfrmChartProp::*> formats;
        bool points;
    };
    // The cases run in order and each adds one series, so the expected list text is the class name
    // plus its position: the first is "TLineSeries1", the last "TPieSeries11".
    const Case cases[] = {
        {QRC::skLine, "TLineSeries", 20, &TfrmChartProp::tsLineFormat, {&TfrmChartProp::tsLineFormat}, true},
        {QRC::skBar, "TBarSeries", 20, &TfrmChartProp::tsBarFormat, {&TfrmChartProp::tsBarFormat}, false},
        {QRC::skShape, "TChartShape", 2, &TfrmChartProp::tsShapeFormat, {&TfrmChartProp::tsShapeFormat}, true},
        {QRC::skArea, "TAreaSeries", 20, &TfrmChartProp::tsAreaFormat, {&TfrmChartProp::tsAreaFormat}, true},
        {QRC::skPoint, "TPointSeries", 20, &TfrmChartProp::tsPointFormat, {&TfrmChartProp::tsPointFormat}, true},
        {QRC::skFastLine, "TFastLineSeries", 20, nullptr, {}, true},
        {QRC::skHBar, "THorizBarSeries", 20, &TfrmChartProp::tsBarFormat, {&TfrmChartProp::tsBarFormat}, false},
        {QRC::skArrows,
         "TArrowSeries",
         20,
         &TfrmChartProp::tsArrowFormat,
         {&TfrmChartProp::tsPointFormat, &TfrmChartProp::tsArrowFormat},
         true},
        {QRC::skBubbel, "TBubbleSeries", 20, &TfrmChartProp::tsPointFormat, {&TfrmChartProp::tsPointFormat}, true},
        {QRC::skGantt,
         "TGanttSeries",
         20,
         &TfrmChartProp::tsGanttFormat,
         {&TfrmChartProp::tsPointFormat, &TfrmChartProp::tsGanttFormat},
         true},
        {QRC::skPie, "TPieSeries", 20, &TfrmChartProp::tsPieFormat, {&TfrmChartProp::tsPieFormat}, false},
    };
    // Every format page, so each case can also check that the pages not listed for its kind are
    // hidden.
    QWidget* TfrmChartProp::*allFormats[] = {&TfrmChartProp::tsLineFormat,  &TfrmChartProp::tsBarFormat,
                                             &TfrmChartProp::tsAreaFormat,  &TfrmChartProp::tsPointFormat,
                                             &TfrmChartProp::tsPieFormat,   &TfrmChartProp::tsShapeFormat,
                                             &TfrmChartProp::tsGanttFormat, &TfrmChartProp::tsArrowFormat};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        // Each round starts from the chart page, as a user adding a series would.
        e.PageControl1->setCurrentWidget(e.tsChartProps);
        f.Add(c.kind);
        ++n;
        ASSERT_EQ(e.clbChartSeries->count(), n);
        QListWidgetItem* item = e.clbChartSeries->item(n - 1);
        EXPECT_EQ(item->text(), QString::fromLatin1(c.className) + QString::number(n));
        EXPECT_EQ(item->checkState(), Qt::Checked);
        TChartSeries* s = f.Series(n - 1);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->ClassName(), c.className);
        // The new series belongs to the report, not to the chart; the delete test relies on this
        // when it looks the series up among the report's components.
        EXPECT_EQ(s->Owner(), f.report.get());
        EXPECT_EQ(s->Points().size(), c.values);
        // A newly added series becomes the selected one, which is what lets the series pages open
        // next.
        EXPECT_EQ(e.SelectedSeries(), s);
        f.ShowSeriesPages();
        EXPECT_EQ(e.PageControl1->currentWidget(), e.tsSeriesProps);
        // A page is shown exactly when the case lists it: the arrow series shows the point and
        // arrow pages, the fast line shows none.
        for (QWidget* TfrmChartProp::*page : allFormats)
            EXPECT_EQ(f.Shown(e.*page), std::find(c.formats.begin(), c.formats.end(), page) != c.formats.end())
                << (e.*page)->objectName().toStdString();
        if (c.lastFormat) {
            EXPECT_EQ(e.pcSeries->currentWidget(), e.*c.lastFormat);
        }
        // The points page is not checked for the fast line, whose case has no format page at all.
        if (c.kind != QRC::skFastLine) {
            EXPECT_EQ(f.Shown(e.tsPoints), c.points);
        }
        EXPECT_TRUE(f.Shown(e.tsGeneral) && f.Shown(e.tsMarks) && f.Shown(e.tsDataSource));
        // The size panel of the point page is hidden only for bubbles; the Z label is checked only
        // for bubble ("Promień") and Gantt ("Koniec"), other kinds compare it with itself.
        EXPECT_EQ(e.plSize->isVisibleTo(e.tsPointFormat), c.kind != QRC::skBubbel);
        EXPECT_EQ(e.lbZ->text(), c.kind == QRC::skBubbel  ? QString::fromUtf8("Promień")
                                 : c.kind == QRC::skGantt ? QString("Koniec")
                                                          : e.lbZ->text());
    }
    // The kind dialog cancelled adds nothing.
    ScriptedDialogs dialogs;
    dialogs.cancel();
    e.btAddSeries->click();
    // Eleven is the number of cases above: the cancelled dialog added no twelfth series.
    EXPECT_EQ(f.Chart()->SeriesList().size(), 11u);
}

TEST(ChartEditor, BindsASeriesToTheFieldsOfADataSet)
{
    ChartEditorFixture f;
    TfrmChartProp& e = *f.editor;
    f.Add(QRC::skBar);
    auto* bar = f.Series<TBarSeries>(0);
    // A copy of the generated sample points, to show the No answer below leaves them as they were.
    const std::vector<TChartPoint> samples = bar->Points();
    f.ShowSeriesPages();
    e.pcSeries->setCurrentWidget(e.tsDataSource);
    // Item 0 is the data set mode; item 1, clicked later, switches to the function page.
    EXPECT_EQ(e.rgDataType->ItemIndex(), 0);
    EXPECT_EQ(e.lbX->text(), "X");
    EXPECT_FALSE(e.cbZ->isVisibleTo(e.tsDataset));
    ASSERT_EQ(e.cbDataSets->count(), 1);
    // A closed data set is opened for its fields.
    f.orders->Close();
    // setCurrentIndex does not emit activated, which only a user's pick sends, so the signal is
    // emitted by hand to make the editor open the closed query.
    e.cbDataSets->setCurrentIndex(0);
    emit e.cbDataSets->activated(0);
    EXPECT_TRUE(f.orders->Active());
    // The seven fields of ORDERS, with AMOUNT at index 3.
    EXPECT_EQ(e.cbY->count(), 7);
    EXPECT_EQ(e.cbY->itemText(3), "AMOUNT");
    e.cbY->setCurrentText("AMOUNT");
    e.cbLineDataSourceLabel->setCurrentText("TITLE");

    // Leaving the page asks; No keeps the binding as it was.
    {
        ScriptedDialogs dialogs;
        dialogs.answerResult(QMessageBox::No);
        e.pcSeries->setCurrentWidget(e.tsGeneral);
        ASSERT_EQ(dialogs.asked().size(), 1u);
        EXPECT_EQ(dialogs.asked()[0].title, "Pytanie");
        EXPECT_EQ(dialogs.asked()[0].text, "Czy przypisać zmiany do komponentu");
        EXPECT_EQ(bar->DataSource(), nullptr);
        EXPECT_EQ(bar->YValuesSource(), "");
        EXPECT_EQ(bar->Points(), samples);
    }
    // Yes binds it and the series reads the rows.
    e.pcSeries->setCurrentWidget(e.tsDataSource);
    // The choices are made again, so the Yes round does not depend on what the No round left in
    // the boxes.
    e.cbDataSets->setCurrentText("qryOrders");
    e.cbY->setCurrentText("AMOUNT");
    e.cbLineDataSourceLabel->setCurrentText("TITLE");
    {
        ScriptedDialogs dialogs;
        dialogs.answerResult(QMessageBox::Yes);
        e.pcSeries->setCurrentWidget(e.tsMarks);
        EXPECT_EQ(dialogs.remaining(), 0);
    }
    // With Yes the series reads the three ordered rows: the first point's y is the first AMOUNT,
    // 10.5, and the labels come from TITLE.
    EXPECT_EQ(bar->DataSource(), f.orders);
    EXPECT_EQ(bar->YValuesSource(), "AMOUNT");
    EXPECT_EQ(bar->XLabelsSource(), "TITLE");
    ASSERT_EQ(bar->Points().size(), 3u);
    EXPECT_DOUBLE_EQ(bar->Points()[0].y, 10.5);
    EXPECT_EQ(bar->Points()[2].label, QString::fromUtf8("Południe 24"));

    // A data source name that names none keeps the binding and says so.
    e.pcSeries->setCurrentWidget(e.tsDataSource);
    EXPECT_EQ(e.cbDataSets->currentText(), "qryOrders");
    EXPECT_EQ(e.cbY->currentText(), "AMOUNT");
    // "qryNic" names no data set of the report; the binding must stay on qryOrders and AMOUNT, not
    // take PRICE.
    e.cbDataSets->setCurrentText("qryNic");
    e.cbY->setCurrentText("PRICE");
    {
        ScriptedDialogs dialogs;
        // Yes answers the question on leaving the page, Ok the warning that names the unknown data
        // set.
        dialogs.answerResult(QMessageBox::Yes).answerResult(QMessageBox::Ok);
        e.pcSeries->setCurrentWidget(e.tsGeneral);
        ASSERT_EQ(dialogs.asked().size(), 2u);
        EXPECT_EQ(dialogs.asked()[1].title, "Uwaga");
        EXPECT_TRUE(dialogs.asked()[1].text.contains("qryNic"));
    }
    EXPECT_EQ(bar->DataSource(), f.orders);
    EXPECT_EQ(bar->YValuesSource(), "AMOUNT");

    // Function mode: the average of the chosen series; "Copy" afterwards keeps the average.
    e.PageControl1->setCurrentWidget(e.tsChartProps);
    // The line series is the second one; its function page offers only the bar, so a series is not
    // listed as its own source.
    f.Add(QRC::skLine);
    f.ShowSeriesPages();
    e.pcSeries->setCurrentWidget(e.tsDataSource);
    e.rgDataType->Button(1)->click();
    EXPECT_EQ(e.pcDataType->currentWidget(), e.tsFunction);
    ASSERT_EQ(e.lbAvailableSeries->count(), 1);
    e.lbAvailableSeries->setCurrentRow(0);
    e.btAddFunctionSeries->click();
    EXPECT_EQ(e.lbSelectedSeries->count(), 1);
    e.cbFunctions->setCurrentText(QString::fromUtf8("średnia"));
    {
        ScriptedDialogs dialogs;
        dialogs.answerResult(QMessageBox::Yes);
        e.pcSeries->setCurrentWidget(e.tsGeneral);
    }
    auto* average = f.Series(1);
    EXPECT_EQ(average->FunctionType, QRC::tfAverage);
    EXPECT_EQ(average->SourceSeries, QStringList{"Series1"});
    ASSERT_EQ(SeriesValues(*average).size(), 1u);
    // Worked number: the average of the bar's three values is (10.5 + 20 + 30.25) / 3 = 60.75 / 3
    // = 20.25, one point.
    EXPECT_NEAR(SeriesValues(*average)[0].y, (10.5 + 20 + 30.25) / 3, 1e-9);
    e.pcSeries->setCurrentWidget(e.tsDataSource);
    EXPECT_EQ(e.rgDataType->ItemIndex(), 1);
    EXPECT_EQ(e.lbSelectedSeries->count(), 1);
    // Choosing "Copy" and confirming is expected to leave the function type at tfAverage.
    e.cbFunctions->setCurrentText("Copy");
    {
        ScriptedDialogs dialogs;
        dialogs.answerResult(QMessageBox::Yes);
        e.pcSeries->setCurrentWidget(e.tsGeneral);
    }
    EXPECT_EQ(average->FunctionType, QRC::tfAverage);
}

TEST(ChartEditor, AxisScaleThroughTheValuePrompt)
{
    ChartEditorFixture f;
    TfrmChartProp& e = *f.editor;
    TChartAxis* bottom = f.Chart()->BottomAxis();
    // A manual bottom axis from 10 to 20, so the editor has non-automatic values to load.
    bottom->Automatic = false;
    bottom->AutomaticMinimum = false;
    bottom->AutomaticMaximum = false;
    bottom->Minimum = 10;
    bottom->Maximum = 20;
    // "Dolna" loads the bottom axis; "Automatycznie" then disables its ends.
    EXPECT_TRUE(e.cbAutom->isChecked());
    // Button 3 of the axis group is the bottom axis; loading it unticks "Automatycznie" and
    // enables the end buttons.
    e.rgAxis->Button(3)->click();
    EXPECT_FALSE(e.cbAutom->isChecked());
    EXPECT_TRUE(e.btMaxChange->isEnabled());
    EXPECT_EQ(e.lbMin->text(), "10");
    e.cbAutom->click();
    EXPECT_TRUE(bottom->Automatic);
    EXPECT_FALSE(e.cbAutomMin->isEnabled() || e.cbAutoMax->isEnabled() || e.btMinChange->isEnabled()
                 || e.btMaxChange->isEnabled());
    // Clicks undo the automatic settings again, so the prompt cases start from a manual axis with
    // both ends set by hand.
    e.cbAutom->click();
    e.cbAutoMax->click();
    EXPECT_TRUE(bottom->AutomaticMaximum);
    EXPECT_FALSE(bottom->AutomaticMinimum);
    e.cbAutoMax->click();

    // Numbers are read with a comma or a point whatever the workstation's locale.
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Polish)}) {
        QLocale::setDefault(locale);
        struct Case {
            QPushButton* button;
            const char* typed;
            bool accepted;
            double maximum, increment;
        };
        // The cases build on each other: "5" is refused as below the minimum 10, "25,5" and then
        // "30.75" set the maximum, and "40" is refused as a minimum above 30.75.
        const Case cases[] = {
            {e.btMaxChange, "abc", false, 20, 0},   {e.btMaxChange, "5", false, 20, 0}, // below the minimum
            {e.btMaxChange, "", false, 20, 0},      {e.btMaxChange, "1 000", false, 20, 0},
            {e.btMaxChange, "25,5", true, 25.5, 0}, {e.btMaxChange, "30.75", true, 30.75, 0},
            {e.btMinChange, "40", false, 30.75, 0}, // above the maximum
            {e.btDesired, "2,5", true, 30.75, 2.5},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            const QString before = e.lbMax->text();
            ScriptedDialogs dialogs;
            // The typed text answers the value prompt and Ok answers the warning; when the value
            // is accepted the Ok goes unused.
            dialogs.answerText(QString::fromUtf8(c.typed)).answerResult(QMessageBox::Ok);
            c.button->click();
            EXPECT_EQ(dialogs.asked()[0].kind, "frmEdit");
            EXPECT_EQ(AskedInvalidValue(dialogs), !c.accepted);
            EXPECT_DOUBLE_EQ(bottom->Maximum, c.maximum);
            EXPECT_DOUBLE_EQ(bottom->Increment, c.increment);
            if (c.button == e.btMaxChange) {
                // An accepted value is shown as typed, "25,5" keeping its comma; a refused one
                // leaves the label as it was.
                EXPECT_EQ(e.lbMax->text(), c.accepted ? QString::fromUtf8(c.typed) : before);
            }
        }
        // The increment label shows "2,5" with a comma under both locales.
        EXPECT_EQ(e.lbDesired->text(), "2,5");
        // The prompt starts with the current value in the editor's form.
        ScriptedDialogs dialogs;
        dialogs.cancel();
        e.btMaxChange->click();
        EXPECT_EQ(dialogs.asked()[0].title, "Maximum");
        // The prompt starts from "30,75" with a comma even under the English locale.
        EXPECT_EQ(dialogs.asked()[0].details.value("value").toString(), "30,75");
        // The maximum and increment are reset and reloaded so the second locale's round starts
        // again from 20 and 0; the minimum is still 10.
        bottom->Maximum = 20;
        bottom->Increment = 0;
        e.LoadAxisSettings();
    }
    // Puts back the C locale so later tests in the process are not read under Polish.
    QLocale::setDefault(QLocale::c());
}

TEST(ChartEditor, SeriesPagesWriteTheirSeriesAndRefuseWhatIsNoNumber)
{
    ChartEditorFixture f;
    TfrmChartProp& e = *f.editor;
    f.Add(QRC::skShape);
    f.Add(QRC::skBar);
    f.Add(QRC::skPie);
    f.Add(QRC::skLine);
    // The indexes follow the order of the four Add calls above.
    auto* shape = f.Series<TChartShape>(0);
    auto* bar = f.Series<TBarSeries>(1);
    auto* pie = f.Series<TPieSeries>(2);
    auto* line = f.Series<TLineSeries>(3);

    // Shape: the alignment group sets what its buttons say; corners keep their decimals.
    e.clbChartSeries->setCurrentRow(0);
    f.ShowSeriesPages();
    e.rgShapeAlignment->Button(1)->click();
    EXPECT_EQ(shape->Alignment, QR::taCenter);
    e.rgShapeAlignment->Button(2)->click();
    EXPECT_EQ(shape->Alignment, QR::taRightJustify);
    // X1 is the shape's right edge; "42,5" is read as 42.5.
    ChartEditorFixture::Type(e.edShapeRight, "42,5");
    EXPECT_DOUBLE_EQ(shape->X1(), 42.5);
    {
        // A shape has no pointer: the points page refuses every change.
        ScriptedDialogs dialogs;
        // Three Oks for three refusals: the two points page changes ask once each, then the bad
        // top value a third time.
        dialogs.answerResult(QMessageBox::Ok).answerResult(QMessageBox::Ok).answerResult(QMessageBox::Ok);
        e.cbLinePointVisible->click();
        e.seLinePointWidth->setValue(9);
        EXPECT_EQ(dialogs.asked().size(), 2u);
        EXPECT_TRUE(AskedInvalidValue(dialogs));
        ChartEditorFixture::Type(e.edShapeTop, "x1");
        EXPECT_EQ(dialogs.asked().size(), 3u);
        // The refused "x1" leaves the top, Y0, at 10.
        EXPECT_DOUBLE_EQ(shape->Y0(), 10);
    }
    e.PageControl1->setCurrentWidget(e.tsChartProps);

    // Bar: the origin keeps its decimals; a text that is no number is refused.
    e.clbChartSeries->setCurrentRow(1);
    f.ShowSeriesPages();
    ChartEditorFixture::Type(e.edBarOrgin, "-2,25");
    EXPECT_DOUBLE_EQ(bar->Origin, -2.25);
    {
        ScriptedDialogs dialogs;
        dialogs.answerResult(QMessageBox::Ok);
        // A refused text is both left unwritten and put back in the box as the previous value,
        // "-2,25".
        ChartEditorFixture::Type(e.edBarOrgin, "abc");
        EXPECT_TRUE(AskedInvalidValue(dialogs));
        EXPECT_DOUBLE_EQ(bar->Origin, -2.25);
        EXPECT_EQ(e.edBarOrgin->text(), "-2,25");
    }
    // A spin edit whose text is no number writes its minimum.
    e.seBarWidth->findChild<QLineEdit*>()->setText("abc");
    e.seBarWidth->interpretText();
    EXPECT_EQ(bar->BarWidthPercent, 1);
    // Button 2 of the multiple-bar group is stacked.
    e.rgBarMultiple->Button(2)->click();
    EXPECT_EQ(bar->MultiBar, QRC::mbStacked);
    e.PageControl1->setCurrentWidget(e.tsChartProps);

    // Pie: the other slice's value keeps its decimals.
    e.clbChartSeries->setCurrentRow(2);
    f.ShowSeriesPages();
    ChartEditorFixture::Type(e.edPieValue, "7,5");
    EXPECT_DOUBLE_EQ(pie->OtherSlice()->Value(), 7.5);
    // The radius boxes show the radii in use: an automatic pie's fitted radius, not its custom 0;
    // a custom radius as far as the plot holds it.
    const QSizeF chartSize(f.Chart()->LogicalRect().size());
    // The radius the pie is drawn with at the chart's logical size; for an automatic pie it is
    // fitted to the plot and here above 20.
    const int fitted = qRound(PieRadiusInUse(*f.Chart(), *pie, chartSize));
    EXPECT_GT(fitted, 20);
    EXPECT_EQ(e.sePieXRadius->value(), fitted);
    EXPECT_EQ(e.sePieYRadius->value(), fitted);
    EXPECT_EQ(pie->CustomXRadius, 0);
    // Setting one box to 20 makes the other box show 20 as well, but only CustomXRadius is
    // written; CustomYRadius stays 0.
    e.sePieXRadius->setValue(20);
    EXPECT_EQ(pie->CustomXRadius, 20);
    EXPECT_DOUBLE_EQ(PieRadiusInUse(*f.Chart(), *pie, chartSize), 20);
    EXPECT_EQ(e.sePieYRadius->value(), 20); // the other box follows
    EXPECT_EQ(pie->CustomYRadius, 0);
    // 5000 is more than the plot holds, so the radius in use stops between the fitted value and
    // 5000 and both boxes show it, while CustomXRadius keeps 20.
    e.sePieYRadius->setValue(5000);
    const int whole = qRound(PieRadiusInUse(*f.Chart(), *pie, chartSize));
    EXPECT_GE(whole, fitted);
    EXPECT_LT(whole, 5000);
    EXPECT_EQ(e.sePieXRadius->value(), whole);
    EXPECT_EQ(pie->CustomXRadius, 20);
    e.PageControl1->setCurrentWidget(e.tsChartProps);
    // Selecting another series and coming back reloads the pages, which still show the radius in
    // use, not the stored custom values.
    e.clbChartSeries->setCurrentRow(1);
    e.clbChartSeries->setCurrentRow(2);
    f.ShowSeriesPages();
    EXPECT_EQ(e.sePieXRadius->value(), whole);
    EXPECT_EQ(e.sePieYRadius->value(), whole);
    EXPECT_EQ(pie->CustomXRadius, 20);
    e.PageControl1->setCurrentWidget(e.tsChartProps);

    // Line: "&Szerokość" of the points page sets the vertical size; stairs enable "Odwrócony".
    e.clbChartSeries->setCurrentRow(3);
    f.ShowSeriesPages();
    // The points page width box writes the pointer's vertical size.
    e.seLinePointWidth->setValue(7);
    EXPECT_EQ(line->Pointer()->VertSize, 7);
    // "Odwrócony" is enabled only once stairs are on.
    EXPECT_FALSE(e.cbLineInverted->isEnabled());
    e.cbLineStairs->click();
    EXPECT_TRUE(line->Stairs);
    EXPECT_TRUE(e.cbLineInverted->isEnabled());

    // Unticking a series switches it off.
    e.clbChartSeries->item(3)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(line->Active());
}

TEST(ChartEditor, DeleteAsksAndTakesTheSeriesOutOfTheReport)
{
    ChartEditorFixture f;
    TfrmChartProp& e = *f.editor;
    f.Add(QRC::skLine);
    f.Add(QRC::skBar);
    f.Add(QRC::skArea);
    // The area series takes the line, Series1, as its source, to see that deleting Series1 also
    // clears this reference.
    f.Series(2)->SourceSeries = {"Series1"};
    e.clbChartSeries->setCurrentRow(0);
    {
        ScriptedDialogs dialogs;
        dialogs.answerResult(QMessageBox::No);
        e.btDeleteSeries->click();
        EXPECT_EQ(dialogs.asked()[0].text, QString::fromUtf8("Czy chcesz usunąć serię z wykresu?"));
        EXPECT_EQ(dialogs.asked()[0].title, "Pytanie");
    }
    EXPECT_EQ(f.Chart()->SeriesList().size(), 3u);
    {
        ScriptedDialogs dialogs;
        dialogs.answerResult(QMessageBox::Yes);
        // Row 0, the line Series1, is selected; Yes deletes it from the list, the chart and the
        // report.
        e.btDeleteSeries->click();
    }
    EXPECT_EQ(e.clbChartSeries->count(), 2);
    EXPECT_EQ(f.Chart()->SeriesList().size(), 2u);
    EXPECT_EQ(f.report->FindComponent("Series1"), nullptr);
    EXPECT_TRUE(f.Series(1)->SourceSeries.isEmpty());
    // The arrows move the series in the drawing order; the list stays.
    e.clbChartSeries->setCurrentRow(0);
    // After the delete the bar Series2 and the area Series3 remain; moving row 0 down puts Series3
    // first in the drawing order, while the list's first row still reads "TBarSeries2".
    e.sbSeriesDown->click();
    EXPECT_EQ(f.Series(0)->Name(), "Series3");
    EXPECT_EQ(e.clbChartSeries->item(0)->text(), "TBarSeries2");
}

TEST(ChartEditor, InspectorOpensItOnTheChartControl)
{
    ChartEditorFixture f;
    // The ChartProp row of the inspector is what opens the chart editor on this control.
    const inspector::TPropertyDescriptor* row = inspector::FindPropertyDescriptor(f.control->metaObject(),
                                                                                  QStringLiteral("ChartProp"));
    ASSERT_TRUE(row);
    const inspector::TPropertyEditor* edit = inspector::FindPropertyEditor(*row);
    ASSERT_TRUE(edit);
    inspector::TPropertyEditContext context;
    context.object = f.control;
    context.property = row;
    int snapshots = 0;
    // Counts calls of the change hook; one opening of the editor is expected to call it exactly
    // once.
    context.beforeChange = [&] { ++snapshots; };
    ScriptedDialogs dialogs;
    // Result 1 answers the chart editor dialog, whose question kind is checked below.
    dialogs.answerResult(1);
    (*edit)(context);
    EXPECT_EQ(snapshots, 1);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].kind, "frmChartProp");
}

TEST(ChartEditor, OpensWithItsTitleBarAndOKButtonOnTheScreen)
{
    ChartEditorFixture f;
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect placed = f.editor->geometry();
    const int titleBar = f.editor->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    EXPECT_GE(placed.top(), room.top());
    // The bottom edge plus a title bar's height must stay inside the available area.
    EXPECT_LE(placed.bottom() + titleBar, room.bottom()) << placed.top() << " " << placed.height();
    // The left edge is half the full screen width minus 256: on a 1920-pixel-wide screen, 704.
    EXPECT_EQ(placed.left(), QGuiApplication::primaryScreen()->geometry().width() / 2 - 256);
}

// The first page drawn on white at one device pixel per report pixel.
QImage PageImage(const TQRPreparedReport& prepared)
{
    // One image pixel per report pixel of the page size; drawn on white so the ink count later
    // counts only what the renderer drew.
    QImage image(prepared.PageSize().toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TQRPageRenderer(prepared, painter, 1).DrawPage(prepared.Page(0));
    return image;
}

TEST(ChartFile, AChartIsSavedReadBackAndPrintedTheSame)
{
    ChartEditorFixture f;
    TDBChart* chart = f.Chart();
    // A 420 by 260 chart at 10,10; the same box is checked for ink after printing.
    f.control->SetBounds(10, 10, 420, 260);
    // Title, foot, legend, axis, bevel, gradient and wall values differ from a new chart's, so the
    // saved file must carry each of them.
    chart->SetTitle({QString::fromUtf8("Sprzedaż"), "2024"});
    chart->SetFoot({"stopka"});
    chart->FootFormat()->Alignment = QR::taRightJustify;
    chart->Legend()->Alignment = QRC::laBottom;
    chart->LeftAxis()->Automatic = false;
    chart->LeftAxis()->AutomaticMaximum = false;
    chart->LeftAxis()->Maximum = 150.5;
    chart->BevelInner = QRC::bvLowered;
    chart->Gradient()->Visible = true;
    chart->BottomWall()->Size = 4;
    f.Add(QRC::skBar);
    f.Add(QRC::skLine);
    f.Add(QRC::skArrows);
    f.Series<TBarSeries>(0)->Origin = 12.5;
    f.Series<TBarSeries>(0)->SetMarksVisible(true);
    f.Series<TLineSeries>(1)->Stairs = true;
    // An inactive third series, to see the active state also comes back from the file.
    f.Series(2)->SetActive(false);
    f.orders->Close();
    const QString file = f.dir.file("wykres.rap");
    ASSERT_TRUE(f.report->SaveQR(file));

    TQuickRepExt back;
    back.LoadQR(file);
    // A general comparison of the two reports, followed by checks of the chart's series and one
    // bar value.
    ExpectSameReport(*f.report, back);
    auto* chart2 = qobject_cast<TQRChartExt*>(back.FindComponent(f.control->Name())->Object())->Chart();
    ASSERT_EQ(chart2->SeriesList().size(), 3u);
    EXPECT_EQ(chart2->SeriesList()[0]->Points(), f.Series(0)->Points());
    EXPECT_DOUBLE_EQ(static_cast<TBarSeries*>(chart2->SeriesList()[0])->Origin, 12.5);

    const auto before = PrepareReport(*f.report);
    const auto after = PrepareReport(back);
    ASSERT_TRUE(before && after);
    // Both reports are prepared and drawn; the two first pages must match pixel for pixel.
    const QImage a = PageImage(*before), b = PageImage(*after);
    EXPECT_TRUE(a == b);
    // And the page is the chart the designer draws.
    const QRect box = QRect(QPoint(10, 10), QSize(420, 260))
                          .translated(int(f.report->Page()->LeftMargin() * kPixelsPerMM + 0.5),
                                      int(f.report->Page()->TopMargin() * kPixelsPerMM + 0.5));
    int ink = 0;
    // The loops stop before bottom() and right(), so a 420 by 260 box counts 419 by 259 pixels,
    // and at least half of 420 times 260, 54600, must not be white.
    for (int y = box.top(); y < box.bottom(); ++y)
        for (int x = box.left(); x < box.right(); ++x)
            ink += a.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GT(ink, box.width() * box.height() / 2);
}

} // namespace
