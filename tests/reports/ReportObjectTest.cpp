/*
 * Tests the report object's factory for controls, its naming and numbering of controls by class,
 * its queries over its components, and the chart and event plumbing of the controls it makes. A
 * control's name, hint, size and parent are also checked, and so is a whole report's trip through
 * a stream. The fixture registers the report classes and resets the shared ReportHolder before it
 * builds a fresh report named PROJEKT. Tests that call SetUp() again inside a loop therefore start
 * each case on an empty report, and replacing the unique_ptr destroys the previous report.
 */
#include "ReportFixtures.h"
#include "engine/model/QRChart.h"
#include "platform/data/ADODataSet.h"
#include "platform/stream/ComponentReader.h"
#include "platform/stream/ComponentWriter.h"
#include "platform/stream/StreamError.h"
#include "reports/QRExtBands.h"
#include "reports/QRExtButtons.h"
#include "reports/QRExtPrintables.h"
#include "reports/ReportClasses.h"
#include "shell/ReportHolder.h"
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <gtest/gtest.h>

namespace {

// Each test gets one TQuickRepExt in report, and Create is the only way its controls are made
// here.
class ReportObject : public ::testing::Test {
protected:
    // The holder is reset because GetDataSets and DeleteParams read and write it, and values left
    // by another test would change their results.
    void SetUp() override
    {
        RegisterReportClasses();
        ReportHolder() = TReportHolder();
        report = std::make_unique<TQuickRepExt>();
        report->SetName(QStringLiteral("PROJEKT"));
    }
    // Returns nullptr for a class name the factory does not make; with a null parent the control
    // is placed on the report itself.
    TQRControl* Create(const char* cls, QWidget* parent = nullptr, int left = 0, int top = 0)
    {
        return report->CreateQRControl(QString::fromLatin1(cls), parent, left, top);
    }
    std::unique_ptr<TQuickRepExt> report;
};

TEST_F(ReportObject, FactoryNamesSizesAndPlacesEveryCreatableClass)
{
    // This band takes number 0 of its class before the loop runs, so the band made inside the loop
    // gets number 1.
    TQRControl* band = Create("TQRBandExt");
    for (const TQRControlKind& kind : FactoryControlKinds()) {
        SCOPED_TRACE(kind.className);
        // Every kind is created on the band at (12, 34), so position and parent can be checked the
        // same way for all of them.
        TQRControl* c = Create(kind.className, band, 12, 34);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->ClassName(), QString::fromLatin1(kind.className));
        EXPECT_EQ(c->Owner(), report.get());
        EXPECT_EQ(c->parentWidget(), band);
        EXPECT_EQ(c->pos(), QPoint(12, 34));
        // Only the band's class already has a member, so its next name ends in 1, for example
        // Pasek_1, while every other class starts at 0.
        const int number = QString::fromLatin1(kind.className) == QLatin1String("TQRBandExt") ? 1 : 0;
        EXPECT_EQ(c->Name(), QString::fromLatin1(kind.namePrefix) + QString::number(number));
        EXPECT_EQ(c->Hint(), c->Name());
        EXPECT_TRUE(c->ShowHint());
        // Kinds listed with a height of 0 are not checked for size; only a positive height pins
        // the expected width and height.
        if (kind.height > 0) {
            EXPECT_EQ(c->size(), QSize(kind.width, kind.height));
        }
        if (auto* label = qobject_cast<TQRCustomLabel*>(c)) {
            EXPECT_EQ(label->AutoSize(), !kind.autoSizeOff);
        }
    }
    // Classes the factory does not make give nullptr, and the class lookup is case-sensitive, so
    // the lower-case spelling of a known class fails too.
    EXPECT_EQ(Create("TQRPBandExt"), nullptr);
    EXPECT_EQ(Create("TQRLabel"), nullptr);
    EXPECT_EQ(Create("tqrlabelext"), nullptr);
    // A group made by the factory takes the report as its master.
    EXPECT_EQ(qobject_cast<TQRGroupExt*>(Create("TQRGroupExt"))->Master(), report.get());
    // A control made without a parent sits on the report.
    EXPECT_EQ(Create("TQRLabelExt")->parentWidget(), report.get());
}

// A case lists the names present before the next label is made and the name that label must get.
struct NamingCase {
    QStringList existing;
    QString next;
};

TEST_F(ReportObject, FactoryTakesTheSmallestFreeNumberOfTheClass)
{
    // The cases show that the number fills the lowest gap. The four expected names are 0 on an
    // empty report, 1 between 0 and 2, 2 after 0 and 1, and 0 beside a lone 5.
    const NamingCase cases[] = {
        {{}, "Tekst_0"},
        {{"Tekst_0", "Tekst_2"}, "Tekst_1"},
        {{"Tekst_0", "Tekst_1"}, "Tekst_2"},
        {{"Tekst_5"}, "Tekst_0"},
    };
    for (const NamingCase& c : cases) {
        // Names pile up within one report, so each case starts again from a fresh one.
        SetUp();
        for (const QString& name : c.existing)
            Create("TQRLabelExt")->SetName(name);
        EXPECT_EQ(Create("TQRLabelExt")->Name(), c.next) << c.existing.join(',').toStdString();
    }
    // Names of other classes are not looked at; a clash with one is refused, and the
    // control stays in the report with its hint set to its empty name.
    SetUp();
    // A text field of another class holds Tekst_0, and the label factory, looking only at labels,
    // still picks Tekst_0 and fails on the clash.
    Create("TQRDBTextExt")->SetName(QStringLiteral("Tekst_0"));
    EXPECT_THROW(Create("TQRLabelExt"), EComponentError);
    // Two components remain: the text field and the label whose naming threw, which is component
    // 1.
    EXPECT_EQ(report->ComponentCount(), 2);
    auto* refused = static_cast<TQRControl*>(report->Component(1)->Object());
    EXPECT_EQ(refused->Name(), QString());
    EXPECT_TRUE(refused->ShowHint());
}

struct CountCase {
    QStringList names;
    int expected;
};

// The count is read from the digits in the names of the class. The highest, 7, gives 8. The digits
// of Tekst2_1 are read together as 21, giving 22.
TEST_F(ReportObject, ClassCountReadsTheDigitsOfTheNames)
{
    const CountCase cases[] = {
        {{"Tekst_3", "Tekst_7"}, 8}, {{"Tekst_1"}, 2}, {{}, 1}, {{"Tekst2_1"}, 22}, {{"Tekst", "Opis"}, 2},
    };
    for (const CountCase& c : cases) {
        // A fresh report per case keeps names from earlier cases out of the count.
        SetUp();
        for (const QString& name : c.names)
            Create("TQRLabelExt")->SetName(name);
        EXPECT_EQ(report->GetClassCount(QStringLiteral("TQRLabelExt")), c.expected) << c.names.join(',').toStdString();
    }
    SetUp();
    // Eleven nines do not fit in an int, and reading them raises a stream error.
    Create("TQRLabelExt")->SetName(QStringLiteral("Tekst_99999999999"));
    EXPECT_THROW(report->GetClassCount(QStringLiteral("TQRLabelExt")), EStreamError);
}

TEST_F(ReportObject, QueriesOverTheComponents)
{
    TQRControl* band = Create("TQRBandExt");
    TQRControl* group = Create("TQRGroupExt");
    Create("TQRLabelExt", band);
    Create("TQRLabelExt", band);
    // Both queries are inserted into the report before they are named, and they act as the
    // report's data sets below.
    auto* q1 = new TADOQuery;
    report->InsertComponent(q1);
    q1->SetName(QStringLiteral("Q1"));
    q1->SetConnectionString(QStringLiteral("first"));
    auto* q2 = new TADOQuery;
    report->InsertComponent(q2);
    q2->SetName(QStringLiteral("Q2"));
    q2->SetConnectionString(QStringLiteral("second"));

    EXPECT_EQ(report->GetClassComponentName(QStringLiteral("TQRLabelExt")), QStringList({"Tekst_0", "Tekst_1"}));
    // With the band given as the second argument the list is empty here, even though both labels
    // sit on that band.
    EXPECT_TRUE(report->GetClassComponentName(QStringLiteral("TQRLabelExt"), band).isEmpty());
    TNamedObjectList bands;
    report->GetQRBandsList(bands);
    // The group counts as a band and comes second, after the plain band.
    ASSERT_EQ(bands.size(), 2);
    EXPECT_EQ(bands[1].object, group);
    EXPECT_EQ(report->GetQRBandName(static_cast<TQRCustomBand*>(band)), QStringLiteral("Pasek_0"));
    TQRBandExt foreign;
    // A band that is not part of this report has no name in it.
    EXPECT_EQ(report->GetQRBandName(&foreign), QString());
    EXPECT_TRUE(report->IsObjExist(QStringLiteral("Tekst_1")));
    // Names are matched case-sensitively.
    EXPECT_FALSE(report->IsObjExist(QStringLiteral("tekst_1")));

    TNamedObjectList sets;
    report->GetDataSets(sets);
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets[0].text, QStringLiteral("Q1"));
    // After GetDataSets the holder keeps the connection string of the last data set it listed.
    EXPECT_EQ(ReportHolder().sPathToFile, QStringLiteral("second"));
    QStringList fields;
    // With no data set given, no fields are listed.
    report->GetFields(nullptr, fields);
    EXPECT_TRUE(fields.isEmpty());

    // Both queries count as remote until one of them is given a command timeout.
    EXPECT_TRUE(report->isRemoteDS());
    q2->SetCommandTimeout(31);
    EXPECT_FALSE(report->isRemoteDS());

    q1->Parameters()->AddParameter()->SetName(QStringLiteral("P"));
    // While the holder has no meta SQL set, nothing is deleted and the call returns false.
    EXPECT_FALSE(report->DeleteParams(QStringLiteral("select 1")));
    EXPECT_EQ(q1->Parameters()->Count(), 1);
    ReportHolder().sMetaSQL = QStringLiteral("meta");
    // With meta SQL set, the parameters of the query are cleared and its SQL is replaced by the
    // text passed in.
    EXPECT_TRUE(report->DeleteParams(QStringLiteral("select 1")));
    EXPECT_EQ(q1->Parameters()->Count(), 0);
    EXPECT_EQ(q1->SQL(), QStringList({"select 1"}));

    // Clearing removes every component and every child widget of the report.
    report->ClearQuickRep();
    EXPECT_EQ(report->ComponentCount(), 0);
    EXPECT_TRUE(report->findChildren<QWidget*>().isEmpty());
}

// A chart from the factory wraps exactly one inner chart, owned by the report, that covers the
// wrapper and follows its width.
TEST_F(ReportObject, ChartFromTheFactoryHoldsOneChartFillingIt)
{
    TQRControl* band = Create("TQRBandExt");
    auto* chart = qobject_cast<TQRChartExt*>(Create("TQRChartExt", band, 30, 40));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->pos(), QPoint(30, 40));
    ASSERT_EQ(chart->findChildren<TDBChart*>().size(), 1);
    TDBChart* inner = chart->Chart();
    EXPECT_EQ(inner->Owner(), report.get());
    EXPECT_EQ(inner->geometry(), chart->rect());
    EXPECT_FALSE(inner->AllowZoom());
    chart->SetWidth(500);
    EXPECT_EQ(inner->width(), 500);
}

// The handlers set on a label are called with the label's own coordinates, and the button and
// shift state are converted to the report's enums.
TEST_F(ReportObject, EventsReachTheHandlersBeforeTheControl)
{
    TQRControl* band = Create("TQRBandExt");
    auto* label = qobject_cast<TQRLabelExt*>(Create("TQRLabelExt", band, 10, 10));
    QStringList calls;
    label->SetOnMouseMove([&](QObject* sender, TShiftState shift, int x, int y) {
        EXPECT_EQ(sender, label);
        calls << QStringLiteral("move %1 %2 %3").arg(int(shift)).arg(x).arg(y);
    });
    label->SetOnMouseDown([&](QObject*, TMouseButton b, TShiftState shift, int x, int y) {
        calls << QStringLiteral("down %1 %2 %3 %4").arg(b).arg(int(shift)).arg(x).arg(y);
    });
    label->SetOnMouseUp([&](QObject*, TMouseButton b, TShiftState shift, int, int) {
        calls << QStringLiteral("up %1 %2").arg(b).arg(int(shift));
    });
    label->SetOnPaint([&](QObject*) { calls << QStringLiteral("paint"); });

    // Each event's global position is mapped from the label, so the position the handler receives
    // equals pos.
    const auto send = [&](QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                          Qt::KeyboardModifiers mods) {
        QMouseEvent e(type, pos, label->mapToGlobal(pos), button, buttons, mods);
        QCoreApplication::sendEvent(label, &e);
    };
    // A negative x reaches the handler unchanged, and Ctrl+Shift becomes ssCtrl | ssShift.
    send(QEvent::MouseMove, {-5, 3}, Qt::NoButton, Qt::NoButton, Qt::ControlModifier | Qt::ShiftModifier);
    // The pressed right button is reported as mbRight, while the shift state lists only the other
    // held button, ssLeft.
    send(QEvent::MouseButtonPress, {2, 3}, Qt::RightButton, Qt::RightButton | Qt::LeftButton, Qt::NoModifier);
    // The release reports the middle button, and with Alt held the expected shift state is 0.
    send(QEvent::MouseButtonRelease, {2, 3}, Qt::MiddleButton, Qt::NoButton, Qt::AltModifier);
    // A double click on the label adds no entry to calls.
    send(QEvent::MouseButtonDblClick, {2, 3}, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QPaintEvent paint(label->rect());
    QCoreApplication::sendEvent(label, &paint);
    EXPECT_EQ(calls, QStringList({QStringLiteral("move %1 -5 3").arg(int(ssCtrl | ssShift)),
                                  QStringLiteral("down %1 %2 2 3").arg(mbRight).arg(int(ssLeft)),
                                  QStringLiteral("up %1 0").arg(mbMiddle), QStringLiteral("paint")}));

    // OnMouseClick is the mouse-move handler under a second name.
    bool clicked = false;
    // Setting the click handler fills the move slot, so a plain mouse move calls it and
    // OnMouseMove is no longer empty.
    label->SetOnMouseClick([&](QObject*, TShiftState, int, int) { clicked = true; });
    send(QEvent::MouseMove, {1, 1}, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(static_cast<bool>(label->OnMouseMove()));

    bool doubleClicked = false;
    // A double click on the report itself reaches the report's handler with the report as sender.
    report->SetOnDblClick([&](QObject* sender) { doubleClicked = sender == report.get(); });
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(1, 1), report->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(report.get(), &dbl);
    EXPECT_TRUE(doubleClicked);
}

TEST_F(ReportObject, EveryClassTravelsThroughAStreamWithItsProperties)
{
    // MakeFullReport holds a control of every class, so writing it and reading it back compares
    // every streamed property.
    const auto full = MakeFullReport();
    TQuickRepExt back;
    ReadRootComponent(WriteComponentToBytes(*full), back);
    ExpectSameReport(*full, back);
    auto* algorithm = qobject_cast<TQRPAlgorithmExt*>(
        back.FindComponent(QStringLiteral("Przycisk_algorytm_0"))->Object());
    ASSERT_NE(algorithm, nullptr);
    // The algorithm button's link to its data set survives the stream as its name.
    EXPECT_EQ(algorithm->_OnLinkToDataSet(), QStringLiteral("tblItems"));
}

} // namespace

// A captioned control from the factory starts with its generated name as its caption, so the
// caption is never empty.
TEST_F(ReportObject, ANewCaptionedControlShowsItsName)
{
    QWidget* band = report->CreateQRControl(QStringLiteral("TQRBandExt"), nullptr, 0, 0);
    auto* label = qobject_cast<TQRCustomLabel*>(report->CreateQRControl(QStringLiteral("TQRLabelExt"), band, 5, 5));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->Caption(), AsComponent(label)->Name());
    EXPECT_FALSE(label->Caption().isEmpty());
}
