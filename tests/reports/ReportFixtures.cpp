/*
 * Builds the reports that the file tests save, load and preview, and compares two reports
 * component by component through their published properties. MakeFullReport, MakeLargeReport,
 * WriteTwoBandReport and SaveListReport each register the report classes before building anything.
 * The comparison walks published properties recursively: it matches references to components by
 * name and descends into owned sub-objects and collections. ShownPreview polls with a
 * zero-interval timer until the modal preview has finished generating, then dumps and closes it.
 * MainWindowFixture creates the main window with its hooks and command form, and tears them down
 * again.
 */
#include "ReportFixtures.h"
#include "WizardFixture.h"
#include "engine/model/QRBands.h"
#include "engine/model/QRChart.h"
#include "engine/model/QRPrintables.h"
#include "platform/data/ADODataSet.h"
#include "platform/stream/ClassRegistry.h"
#include "platform/stream/Collection.h"
#include "platform/stream/PublishedProperties.h"
#include "reports/QRExtBands.h"
#include "reports/QRExtButtons.h"
#include "reports/QRExtPrintables.h"
#include "reports/ReportClasses.h"
#include "engine/output/QRPageDump.h"
#include "engine/output/QRPreview.h"
#include "GUI/Commands.h"
#include "GUI/GUIHooks.h"
#include "reports/commands/QrAppActionForm.h"
#include "shell/MainHooks.h"
#include "shell/fmain.h"
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Creates a component owned by the report and, when parent is given, also sets its QObject parent,
// which places it on that band or on the report; with a null parent only ownership is set.
template <class T>
T* Add(TQuickRepExt& report, const QString& name, QWidget* parent)
{
    auto* c = new T;
    report.InsertComponent(c);
    c->SetName(name);
    if (parent)
        c->setParent(parent);
    return c;
}

// Like Add, but never sets a parent: used for data sets, data sources and series, which belong to
// the report only as owned components.
template <class T>
T* AddData(TQuickRepExt& report, const QString& name)
{
    auto* c = new T;
    report.InsertComponent(c);
    c->SetName(name);
    return c;
}

} // namespace

std::unique_ptr<TQuickRepExt> MakeFullReport()
{
    RegisterReportClasses();
    auto report = std::make_unique<TQuickRepExt>();
    // Title, page settings, options and font are set here so that the comparison covers the
    // report's own properties as well as its components.
    report->SetName(QStringLiteral("PROJEKT"));
    report->SetReportTitle(QStringLiteral("/raporty/zamówienia.rap"));
    report->Page()->SetPaperSize(QR::A3);
    report->Page()->SetOrientation(QR::poLandscape);
    report->Page()->SetLeftMargin(15);
    report->Page()->SetColumns(2);
    report->Page()->SetColumnSpace(5.5);
    report->SetOptions(QR::FirstPageHeader);
    report->Font()->SetName(QStringLiteral("Times New Roman"));

    // A master query with two typed parameters. The data source dstblItems links it to the detail
    // table, which matches the master fields ID;ROK against its index fields ZAMOWIENIE;ROK.
    auto* master = AddData<TADOQuery>(*report, QStringLiteral("qryOrders"));
    master->SetConnectionString(QStringLiteral("Driver=SQLite3;Database=/tmp/firma.db"));
    master->SetSQL({QStringLiteral("select * from ZAMOWIENIA"), QStringLiteral("where KLIENT = :KLIENT")});
    TParameter* param = master->Parameters()->AddParameter();
    param->SetName(QStringLiteral("KLIENT"));
    param->SetDataType(DB::ftInteger);
    param->SetValue(17);
    param = master->Parameters()->AddParameter();
    param->SetName(QStringLiteral("OD"));
    param->SetDataType(DB::ftDateTime);
    param->SetValue(QDateTime(QDate(2024, 1, 31), QTime(0, 0), Qt::UTC));
    auto* link = AddData<TDataSource>(*report, QStringLiteral("dstblItems"));
    link->SetDataSet(master);
    master->SetTag(1);
    auto* detail = AddData<TADOTable>(*report, QStringLiteral("tblItems"));
    detail->SetConnectionString(master->ConnectionString());
    detail->SetTableName(QStringLiteral("POZYCJE"));
    detail->SetMasterFields(QStringLiteral("ID;ROK"));
    detail->SetIndexFieldNames(QStringLiteral("ZAMOWIENIE;ROK"));
    detail->SetDataSource(link);
    report->SetDataSet(master);

    // One control of every class the factory makes, bands on the report and the
    // rest on the first plain band.
    QWidget* band = nullptr;
    int y = 0;
    // Each factory class is created once, at y = 20, 40, 60 and so on. Names containing "Band",
    // plus TQRGroupExt and TQRSubDetailExt, get a null parent. Every other control goes on band,
    // which stays null until the first TQRBandExt has been made, so controls listed before it also
    // get a null parent.
    for (const TQRControlKind& kind : FactoryControlKinds()) {
        const QString cls = QString::fromLatin1(kind.className);
        const bool isBand = cls.contains(QLatin1String("Band")) || cls == QLatin1String("TQRGroupExt")
                            || cls == QLatin1String("TQRSubDetailExt");
        TQRControl* control = report->CreateQRControl(cls, isBand ? nullptr : band, 4, y += 20);
        EXPECT_NE(control, nullptr) << kind.className;
        if (cls == QLatin1String("TQRBandExt"))
            band = control;
    }
    // These four classes are added directly rather than through the factory: one on the report,
    // the rest on the plain band or on PBand1.
    auto* pband = Add<TQRPBandExt>(*report, QStringLiteral("PBand1"), report.get());
    Add<TQRPCheckBoxExt>(*report, QStringLiteral("PCheck1"), band)->SetDataField(QStringLiteral("ZAPLACONO"));
    Add<TQRPMemoExt>(*report, QStringLiteral("PMemo1"), band)->SetLines({QStringLiteral("a"), QStringLiteral("b")});
    Add<TQRPExprCheckboxExt>(*report, QStringLiteral("PExpr1"), pband)->SetExpression(QStringLiteral("1 = 1"));

    // Looks components up by the names CreateQRControl gave the first control of each class, and
    // each result is cast to the class that name was created for.
    const auto find = [&](const char* name) { return report->FindComponent(QString::fromLatin1(name))->Object(); };
    auto* title = qobject_cast<TQRBandExt*>(find("Pasek_0"));
    title->SetBandType(QR::rbPageHeader);
    title->Frame()->SetDrawBottom(true);
    title->Frame()->SetWidth(2);
    auto* sub = qobject_cast<TQRSubDetailExt*>(find("Pasek_z_detalami_0"));
    sub->SetDataSet(detail);
    sub->SetMaster(report.get());
    // title serves as the sub-detail's footer and, below, as the child band's parent, so
    // references between controls are saved; the comparison matches them by name.
    sub->SetFooterBand(title);
    qobject_cast<TQRGroupExt*>(find("Pasek_grupowy_0"))->SetExpression(QStringLiteral("qryOrders.KLIENT"));
    qobject_cast<TQRStringsBandExt*>(find("Pasek_lancuchami_0"))->SetItems({QStringLiteral("x"), QStringLiteral("y")});
    qobject_cast<TQRLoopBandExt*>(find("Pasek_loop_0"))->SetPrintCount(3);
    qobject_cast<TQRChildBandExt*>(find("Pasek_dziedziczony_0"))->SetParentBand(title);
    auto* label = qobject_cast<TQRLabelExt*>(find("Tekst_0"));
    label->SetCaption(QStringLiteral("Zamówienia – żółć"));
    label->SetAlignment(QR::taCenter);
    label->Font()->SetStyle(QR::fsBold | QR::fsUnderline);
    label->Font()->SetColor(QR::clRed);
    auto* dbtext = qobject_cast<TQRDBTextExt*>(find("Tekst_z_bazy_0"));
    dbtext->SetDataSet(master);
    dbtext->SetDataField(QStringLiteral("NUMER"));
    dbtext->SetMask(QStringLiteral("#,##0.00"));
    dbtext->SetEnabled(false);
    qobject_cast<TQRExprExt*>(find("Wyrazenie_0"))->SetExpression(QStringLiteral("SUM(qryOrders.KWOTA)"));
    qobject_cast<TQRSysDataExt*>(find("Dane_systemowe_0"))->SetData(QR::qrsPageNumber);
    qobject_cast<TQRShapeExt*>(find("Figura_geometryczna_0"))->SetShape(QR::qrsCircle);
    qobject_cast<TQRImageExt*>(find("Obraz_0"))->Picture()->SetData(QByteArray("\x89PNG\r\n\x1a\n\0\0", 10));
    qobject_cast<TQRDBImageExt*>(find("Obraz_z_bazy_0"))->SetDataSet(detail);
    qobject_cast<TQRHTMLLabelExt*>(find("Link_htpp_0"))->SetLinkText(QStringLiteral("https://example.org"));
    qobject_cast<TQRRichTextExt*>(find("Tekst_wieloliniowy_formatowalny_0"))->SetLines({QStringLiteral("{\\rtf1 a}")});
    auto* lookup = qobject_cast<TQRPAlgorithmExt*>(find("Przycisk_algorytm_0"));
    lookup->SetTargetField(QStringLiteral("ID_ALG"));
    lookup->SetTargetDataSet(QStringLiteral("qryOrders"));
    lookup->Set_OnLinkToDataSet(QStringLiteral("tblItems"));
    lookup->SetCaption(QStringLiteral("Algorytm"));
    auto* add = qobject_cast<TQRPButtonAddExt*>(find("Przycisk_dodaj_0"));
    add->SetOnBeforeInsert(QStringLiteral("insert into qryOrders (ID) values (:SqlCursor)"));
    add->SetOnAfterInsert(QStringLiteral("update qryOrders set X = 1"));
    add->SetOnLinkToDataSet(QStringLiteral("qryOrders"));
    auto* save = qobject_cast<TQRPButtonSaveExt*>(find("Przycisk_zapisz_0"));
    save->SetOnBeforePost(QStringLiteral("select 1"));
    save->SetOnAfterPost(QStringLiteral("select 2"));
    save->SetOnLinkToDataSet(QStringLiteral("tblItems"));
    save->SetAnchors(QR::akLeft | QR::akBottom);

    auto* chartControl = qobject_cast<TQRChartExt*>(find("Wykres_0"));
    TDBChart* chart = chartControl->Chart();
    chart->SetTitle({QStringLiteral("Sprzedaż")});
    // The series is owned by the report with the chart as its parent chart, so it is saved as a
    // separate component yet must come back linked to the chart and to the master query as its
    // data source.
    auto* series = AddData<TBarSeries>(*report, QStringLiteral("Series1"));
    series->SetParentChart(chart);
    series->SetPoints({{0, 12.5, 0, 0, QStringLiteral("styczeń"), QR::clDefault}, {1, 7, 0, 0, {}, QR::clRed}});
    series->Origin = 2.5;
    chart->LeftAxis()->Grid()->Visible = false;
    series->SetDataSource(master);
    series->SetYValuesSource(QStringLiteral("KWOTA"));
    series->SetXLabelsSource(QStringLiteral("MIESIAC"));
    series->SetSeriesColor(QR::clNavy);

    // The memo named QR_SCRIPT is sized 1 by 1, hidden, and holds three lines of script text.
    auto* script = Add<TQRMemoExt>(*report, QStringLiteral("QR_SCRIPT"), report.get());
    script->SetBounds(0, 0, 1, 1);
    script->SetVisible(false);
    script->SetLines({QStringLiteral("begin"), QStringLiteral("  Hide('Tekst_0');"), QStringLiteral("end.")});
    return report;
}

// One band at y 0, then a new band every 50 labels at y = 40 × (i/50 + 1): labels 0–49 sit on a
// band at 40, labels 50–99 on one at 80. Inside a band, x = (i % 10) × 60 runs from 0 to 540 and y
// = (i % 5) × 8 from 0 to 32. A count of 120 gives four bands in all; a count of zero or less
// gives only the first.
std::unique_ptr<TQuickRepExt> MakeLargeReport(int count)
{
    RegisterReportClasses();
    auto report = std::make_unique<TQuickRepExt>();
    report->SetName(QStringLiteral("PROJEKT"));
    report->CreateQRControl(QStringLiteral("TQRBandExt"), nullptr, 0, 0);
    QWidget* band = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % 50 == 0)
            band = report->CreateQRControl(QStringLiteral("TQRBandExt"), nullptr, 0, 40 * (i / 50 + 1));
        auto* label = static_cast<TQRLabelExt*>(
            report->CreateQRControl(QStringLiteral("TQRLabelExt"), band, (i % 10) * 60, (i % 5) * 8));
        label->SetCaption(QStringLiteral("Pole %1").arg(i));
    }
    return report;
}

namespace {

QString RefName(QObject* o)
{
    const TComponent* c = AsComponent(o);
    return o ? (c ? c->Name() : QStringLiteral("<object>")) : QStringLiteral("<none>");
}

// Walks the published properties of a's class and reads each one from both objects. Plain values
// compare as QVariants. Null references and references to components compare through RefName,
// because the two reports hold different pointers. Collections compare their counts, then each
// item. Any other object is treated as an owned sub-object and compared property by property.
// Paths grow as name.property[index].property, so a failure points at the exact value.
void ExpectSameProperties(const QObject& a, const QObject& b, const QString& path)
{
    for (const QMetaProperty& p : PublishedProperties(a.metaObject())) {
        const QString where = path + QLatin1Char('.') + QString::fromLatin1(p.name());
        const QVariant va = p.read(&a);
        const QVariant vb = p.read(&b);
        if (!p.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
            EXPECT_EQ(va, vb) << where.toStdString();
            continue;
        }
        QObject* oa = va.value<QObject*>();
        QObject* ob = vb.value<QObject*>();
        if (!oa || AsComponent(oa)) {
            EXPECT_EQ(RefName(oa), RefName(ob)) << where.toStdString();
            continue;
        }
        // An ASSERT returns from this call only: the remaining properties of this object go
        // unchecked, while the caller's walk continues.
        ASSERT_TRUE(ob) << where.toStdString();
        if (auto* ca = qobject_cast<TCollection*>(oa)) {
            auto* cb = qobject_cast<TCollection*>(ob);
            ASSERT_EQ(ca->Count(), cb->Count()) << where.toStdString();
            for (int i = 0; i < ca->Count(); ++i)
                ExpectSameProperties(*ca->Item(i), *cb->Item(i), where + QStringLiteral("[%1]").arg(i));
            continue;
        }
        ExpectSameProperties(*oa, *ob, where);
    }
}

} // namespace

// Compares the reports' own properties first, then the component counts; a count mismatch stops
// before the loop. Each expected component is found in actual by name, not by position, and must
// have the same class, a parent with the same name, actual as its owner and equal properties.
void ExpectSameReport(const TQuickRepExt& expected, const TQuickRepExt& actual)
{
    ExpectSameProperties(expected, actual, expected.Name());
    ASSERT_EQ(expected.ComponentCount(), actual.ComponentCount());
    for (const TComponent* e : expected.Components()) {
        const TComponent* a = actual.FindComponent(e->Name());
        ASSERT_NE(a, nullptr) << e->Name().toStdString();
        EXPECT_EQ(e->ClassName(), a->ClassName()) << e->Name().toStdString();
        EXPECT_EQ(RefName(e->Object()->parent()), RefName(a->Object()->parent())) << e->Name().toStdString();
        EXPECT_EQ(a->Owner(), &actual);
        ExpectSameProperties(*e->Object(), *a->Object(), e->Name());
    }
}

// The path is returned even when saving fails; the failed EXPECT marks the test instead.
QString WriteTwoBandReport(const QString& path)
{
    RegisterReportClasses();
    TQuickRepExt r;
    r.SetName("PROJEKT");
    QWidget* band = r.CreateQRControl("TQRBandExt", nullptr, 0, 40);
    r.CreateQRControl("TQRLabelExt", band, 10, 5);
    r.CreateQRControl("TQRLabelExt", band, 100, 5);
    r.CreateQRControl("TQRBandExt", nullptr, 0, 120);
    EXPECT_TRUE(r.SaveQR(path));
    return path;
}

// The query becomes the report's data set and feeds a detail band that holds one DB text bound to
// field.
QString SaveListReport(const QString& path, const QString& dataSet, const QString& connection, const QString& sql,
                       const QString& field)
{
    RegisterReportClasses();
    TQuickRepExt report;
    report.SetName(QStringLiteral("PROJEKT"));
    auto* query = AddData<TADOQuery>(report, dataSet);
    query->SetConnectionString(connection);
    query->SetSQLText(sql);
    report.SetDataSet(query);
    auto* band = qobject_cast<TQRBand*>(report.CreateQRControl(QStringLiteral("TQRBandExt"), nullptr, 0, 40));
    band->SetBandType(QR::rbDetail);
    auto* text = qobject_cast<TQRDBText*>(report.CreateQRControl(QStringLiteral("TQRDBTextExt"), band, 10, 5));
    text->SetDataSet(query);
    text->SetDataField(field);
    EXPECT_TRUE(report.SaveQR(path));
    return path;
}

// The zero-interval timer fires only once an event loop runs, which here is the modal loop that
// open() starts when it shows the preview. Ticks that come while the preview is still generating
// return at once. The first tick after that stops the timer, dumps the pages and the status, and
// closes the preview, which lets open() return. If a tick finds no modal widget, the timer stops
// and the result stays empty.
QString ShownPreview(const std::function<void()>& open, QString* status)
{
    QString shown;
    // Once the preview has made all its pages.
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<TQRPreviewWindow*>(QApplication::activeModalWidget());
        if (preview && preview->Generating())
            return;
        timer.stop();
        if (preview) {
            shown = DumpPreparedReport(preview->Report(), false);
            if (status)
                *status = preview->StatusText();
            preview->close();
        }
    });
    timer.start();
    open();
    return shown;
}

// Default hooks are put in place before the main window is created; the GUI hooks and the command
// form are then installed on it.
MainWindowFixture::MainWindowFixture()
{
    RegisterReportClasses();
    shell::Hooks() = shell::MainHooks{};
    main = std::make_unique<shell::TfrmMain>();
    gui::InstallGUIHooks(main.get());
    InstallCommandForm(main.get());
}

// Sub-windows are deleted before the main window, and the hooks are reset to defaults once it is
// gone, back to the state the constructor started from.
MainWindowFixture::~MainWindowFixture()
{
    for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
        delete w;
    main.reset();
    shell::Hooks() = shell::MainHooks{};
}

// The scripted wizard answer is in effect only while Run executes, so it answers the wizard that
// the new-report command shows.
void MainWindowFixture::NewReport()
{
    platform::ScriptedDialogs wizard;
    wizard.answerWith(wizardtest::BlankReport);
    Run("acNewReport");
}

// The sender is passed on to the command; when run returns false, the test fails with the
// command's name.
void MainWindowFixture::Run(const char* name, QObject* sender)
{
    EXPECT_TRUE(gui::AppActionList().run(QString::fromLatin1(name), sender)) << name;
}
