// Writes seed inputs that the tests build in code into a folder: "streams",
// the report files of the report tests' fixtures, "runs", reports over the rows of the report_run
// target (pictures, rich texts, a chart, groups, a script), "packets", a data packet
// with a field of every type, "snapshots", a data-set snapshot with a value of every kind,
// "points", the points of the fixtures' chart series as report files keep them, "pictures", a picture
// in every format the program's image readers write (JPEG also grey, progressive and with a comment,
// PNG also with transparency and as a palette; TIFF, WebP, ICNS, ICO, CUR where the plugins are) and
// GIFs, PNGs in an icon and a cursor, and such containers whose headers understate them, "metasql",
// the meta-SQL texts of the queries in the files of SQL_FOLDER, or "packages", a package saved by the
// program at PACKAGE and what it holds (PackageInput.h), as it is and with the fixtures' full report.
// Usage: fuzz_seeds streams|runs|packets|snapshots|points|pictures FOLDER, fuzz_seeds metasql FOLDER SQL_FOLDER,
// fuzz_seeds packages FOLDER PACKAGE
#include "DataSetFixture.h"
#include "PackageFixture.h"
#include "PackageInput.h"
#include "PictureFiles.h"
#include "ReportFixtures.h"
#include "ReportRunData.h"
#include "engine/model/QRChart.h"
#include "engine/model/QRChartSeries.h"
#include "platform/data/ADODataSet.h"
#include "reports/QRExtBands.h"
#include "reports/QRExtPrintables.h"
#include "reports/ReportClasses.h"
#include "reports/script/ReportScript.h"
#include "platform/MemTable.h"
#include "platform/data/DataSnapshot.h"
#include "platform/stream/ClassRegistry.h"
#include "platform/stream/ComponentWriter.h"
#include "query/MetaSQL.h"
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

void WriteControls(const QDir& folder);

void WriteStreams(const QDir& folder)
{
    MakeFullReport()->SaveQR(folder.filePath(QStringLiteral("full.rap")));
    MakeLargeReport(3)->SaveQR(folder.filePath(QStringLiteral("large.szb")));
    MakeLargeReport(1)->SaveQR(folder.filePath(QStringLiteral("large1.rap")));
    WriteTwoBandReport(folder.filePath(QStringLiteral("twoband.frm")));
    SaveListReport(folder.filePath(QStringLiteral("list.rap")), QStringLiteral("qryLista"),
                   QStringLiteral("Provider=MSDASQL.1;Extended Properties=\"DSN=SPRZEDAZ\""),
                   QStringLiteral("select NAZWA from ORDERS where ID > 1"), QStringLiteral("NAZWA"));
    olptest::MakePackageReport(QStringLiteral("Driver=SQLite3;Database=firma.db"))
        ->SaveQR(folder.filePath(QStringLiteral("package.rap")));
    WriteControls(folder);
}

// Reports over the rows of the report_run target, each control of them bound to its fields.
class TRunReport {
public:
    TRunReport()
    {
        RegisterReportClasses();
        FReport->SetName(QStringLiteral("PROJEKT"));
        FQuery = new TADOQuery;
        FReport->InsertComponent(FQuery);
        FQuery->SetName(QStringLiteral("qry"));
        FQuery->SetSQLText(QStringLiteral("select * from T"));
        FReport->SetDataSet(FQuery);
    }
    TQRCustomBand* Band(QR::TQRBandType type, int height)
    {
        auto* band = qobject_cast<TQRCustomBand*>(
            FReport->CreateQRControl(QStringLiteral("TQRBandExt"), nullptr, 0, 0));
        band->SetBandType(type);
        band->SetHeight(height);
        return band;
    }
    template <class T>
    T* Control(const char* cls, QWidget* band, int left, int top, int width, int height)
    {
        auto* c = qobject_cast<T*>(FReport->CreateQRControl(QString::fromLatin1(cls), band, left, top));
        c->SetBounds(left, top, width, height);
        return c;
    }
    TQRDBText* Field(QWidget* band, const char* field, int left)
    {
        auto* t = Control<TQRDBText>("TQRDBTextExt", band, left, 2, 150, 17);
        t->SetDataSet(FQuery);
        t->SetDataField(QString::fromLatin1(field));
        return t;
    }
    void Script(const QStringList& lines) { EnsureScriptMemo(*FReport)->SetLines(lines); }
    void Save(const QDir& folder, const char* name) { FReport->SaveQR(folder.filePath(QString::fromLatin1(name))); }
    TQuickRepExt& Report() { return *FReport; }
    TADOQuery* Query() { return FQuery; }

private:
    std::unique_ptr<TQuickRepExt> FReport = std::make_unique<TQuickRepExt>();
    TADOQuery* FQuery = nullptr;
};

void WriteRuns(const QDir& folder)
{
    {
        // Pictures of the report and of a field, stretched and at their own size.
        TRunReport r;
        TQRCustomBand* title = r.Band(QR::rbTitle, 120);
        auto* stretched = r.Control<TQRImage>("TQRImageExt", title, 0, 0, 200, 100);
        stretched->Picture()->SetData(fuzzdata::Picture(600, 400, "PNG", Qt::darkCyan));
        stretched->SetStretch(true);
        auto* centred = r.Control<TQRImage>("TQRImageExt", title, 220, 0, 60, 60);
        centred->Picture()->SetData(fuzzdata::Picture(120, 90, "JPEG", Qt::darkRed));
        centred->SetCenter(true);
        TQRCustomBand* detail = r.Band(QR::rbDetail, 50);
        r.Field(detail, "NAZWA", 0);
        auto* field = r.Control<TQRDBImage>("TQRDBImageExt", detail, 200, 0, 60, 45);
        field->SetDataSet(r.Query());
        field->SetDataField(QStringLiteral("OBRAZ"));
        field->SetStretch(true);
        r.Save(folder, "pictures.rap");
    }
    {
        // Rich texts: a table of the report's own and one from a field, stretched with its text.
        TRunReport r;
        TQRCustomBand* title = r.Band(QR::rbTitle, 80);
        auto* rich = r.Control<TQRRichText>("TQRRichTextExt", title, 0, 0, 400, 70);
        rich->SetLines({fuzzdata::RichText(0)});
        TQRCustomBand* detail = r.Band(QR::rbDetail, 30);
        auto* field = r.Control<TQRDBRichText>("TQRDBRichTextExt", detail, 0, 0, 300, 25);
        field->SetDataSet(r.Query());
        field->SetDataField(QStringLiteral("TEKST"));
        field->SetAutoStretch(true);
        r.Save(folder, "richtext.rap");
    }
    {
        // Groups over KAT with sums, a summary, a loop band and a strings band, in two columns.
        TRunReport r;
        r.Report().Page()->SetColumns(2);
        r.Report().Page()->SetColumnSpace(5);
        auto* group = qobject_cast<TQRGroup*>(r.Report().CreateQRControl(QStringLiteral("TQRGroupExt"), nullptr, 0, 0));
        group->SetExpression(QStringLiteral("qry.KAT"));
        group->SetHeight(20);
        r.Control<TQRExpr>("TQRExprExt", group, 0, 2, 200, 17)
            ->SetExpression(QStringLiteral("'Grupa ' + STR(qry.KAT)"));
        TQRCustomBand* footer = r.Band(QR::rbGroupFooter, 20);
        group->SetFooterBand(footer);
        auto* sum = r.Control<TQRExpr>("TQRExprExt", footer, 0, 2, 200, 17);
        sum->SetExpression(QStringLiteral("SUM(qry.KWOTA)"));
        sum->SetResetAfterPrint(true);
        TQRCustomBand* detail = r.Band(QR::rbDetail, 20);
        r.Field(detail, "NAZWA", 0);
        r.Field(detail, "DATA", 160)->SetMask(QStringLiteral("dd.mm.yyyy"));
        auto* loop = qobject_cast<TQRLoopBand*>(
            r.Report().CreateQRControl(QStringLiteral("TQRLoopBandExt"), nullptr, 0, 0));
        loop->SetPrintCount(2);
        loop->SetHeight(10);
        auto* strings = qobject_cast<TQRStringsBand*>(
            r.Report().CreateQRControl(QStringLiteral("TQRStringsBandExt"), nullptr, 0, 0));
        strings->SetItems({QStringLiteral("jeden"), QStringLiteral("dwa")});
        strings->SetHeight(15);
        r.Control<TQRExpr>("TQRExprExt", r.Band(QR::rbSummary, 20), 0, 2, 200, 17)
            ->SetExpression(QStringLiteral("SUM(qry.KWOTA)"));
        r.Save(folder, "groups.rap");
    }
    {
        // A chart of a series over the rows and a pie of its own points.
        TRunReport r;
        TQRCustomBand* title = r.Band(QR::rbTitle, 260);
        auto* control = r.Control<TQRChart>("TQRChartExt", title, 0, 0, 400, 250);
        TDBChart* chart = control->Chart();
        chart->SetTitle({QStringLiteral("Kwoty")});
        auto* bars = new TBarSeries;
        r.Report().InsertComponent(bars);
        bars->SetName(QStringLiteral("Series1"));
        bars->SetParentChart(chart);
        bars->SetDataSource(r.Query());
        bars->SetYValuesSource(QStringLiteral("KWOTA"));
        bars->SetXLabelsSource(QStringLiteral("NAZWA"));
        auto* pie = new TPieSeries;
        r.Report().InsertComponent(pie);
        pie->SetName(QStringLiteral("Series2"));
        pie->SetParentChart(chart);
        pie->SetPoints(
            {{0, 3, 0, 0, QStringLiteral("a"), QR::clDefault}, {1, 5, 0, 0, QStringLiteral("b"), QR::clRed}});
        r.Field(r.Band(QR::rbDetail, 20), "KWOTA", 0);
        r.Save(folder, "chart.rap");
    }
    {
        // A script that shows messages, hides and shows controls and reads the rows.
        TRunReport r;
        TQRCustomBand* detail = r.Band(QR::rbDetail, 20);
        r.Field(detail, "NAZWA", 0)->SetName(QStringLiteral("Nazwa"));
        r.Field(detail, "KWOTA", 200);
        r.Script({QStringLiteral("begin"), QStringLiteral("  if GetDataSetInt('ID') mod 3 = 0 then"),
                  QStringLiteral("    ShowMessage(GetDataSetStr('NAZWA') + ' ' + GetCaller())"),
                  QStringLiteral("  else if GetDataSetInt('ID') mod 3 = 1 then Hide('Nazwa') else Show('Nazwa');"),
                  QStringLiteral("end.")});
        r.Save(folder, "script.rap");
    }
}

// A report per kind of control the designer makes, each bound to the rows where it takes a field.
void WriteControls(const QDir& folder)
{
    RegisterReportClasses();
    for (const QString& name : TClassRegistry::Instance().ClassNames()) {
        if (!name.startsWith(QLatin1String("TQR")))
            continue;
        const bool band = qobject_cast<TQRCustomBand*>(TClassRegistry::Instance().Create(name)->Object()) != nullptr;
        TRunReport r;
        TQRCustomBand* detail = r.Band(QR::rbDetail, 60);
        QWidget* control = r.Report().CreateQRControl(name, band ? nullptr : detail, 4, 4);
        if (!control)
            continue;
        const QMetaObject* meta = control->metaObject();
        if (meta->indexOfProperty("DataField") >= 0)
            control->setProperty("DataField", QStringLiteral("NAZWA"));
        if (auto* field = qobject_cast<TQRDBText*>(control))
            field->SetDataSet(r.Query());
        else if (auto* image = qobject_cast<TQRDBImage*>(control))
            image->SetDataSet(r.Query());
        else if (auto* rich = qobject_cast<TQRDBRichText*>(control))
            rich->SetDataSet(r.Query());
        r.Field(detail, "KWOTA", 300);
        r.Save(folder, qPrintable(QStringLiteral("kontrolka_%1.rap").arg(name)));
    }
}

void WritePacket(const QDir& folder)
{
    using platform::FieldType;
    platform::MemTable table;
    table.addField(QStringLiteral("S"), FieldType::String, 20);
    table.addField(QStringLiteral("I2"), FieldType::SmallInt);
    table.addField(QStringLiteral("I4"), FieldType::Integer);
    table.addField(QStringLiteral("I8"), FieldType::LargeInt);
    table.addField(QStringLiteral("B"), FieldType::Boolean);
    table.addField(QStringLiteral("F"), FieldType::Float);
    table.addField(QStringLiteral("C"), FieldType::Currency);
    table.addField(QStringLiteral("BCD"), FieldType::FMTBcd, 4);
    table.addField(QStringLiteral("D"), FieldType::Date);
    table.addField(QStringLiteral("T"), FieldType::Time);
    table.addField(QStringLiteral("DT"), FieldType::DateTime);
    table.addField(QStringLiteral("W"), FieldType::WideString, 10);
    table.addField(QStringLiteral("M"), FieldType::Memo);
    table.addField(QStringLiteral("WM"), FieldType::WideMemo);
    table.addField(QStringLiteral("BL"), FieldType::Blob);
    table.addField(QStringLiteral("G"), FieldType::Graphic);
    table.createDataSet();
    table.appendRecord({QStringLiteral("Łódź"), 1, 70000, Q_INT64_C(5000000000), true, 1.5, 12.34, 3.1416,
                        QDate(2024, 1, 31), QTime(12, 30, 5, 250), QDateTime(QDate(2024, 2, 29), QTime(23, 59)),
                        QStringLiteral("zażółć"), QStringLiteral("notatka\r\nwiersz"), QStringLiteral("ĄĘ"),
                        QByteArray("\x00\x01\xff", 3), QByteArray("GIF89a")});
    table.appendRecord({});
    table.saveToFile(folder.filePath(QStringLiteral("types.xml")));
}

// The meta-SQL text of every query in sqlFolder, its parameters given values that need escapes.
void WriteMetaSQL(const QDir& folder, const QDir& sqlFolder)
{
    for (const QString& name : sqlFolder.entryList(QDir::Files)) {
        QFile sql(sqlFolder.filePath(name));
        if (!sql.open(QIODevice::ReadOnly))
            continue;
        try {
            query::TatMetaSQL meta = query::TatMetaSQL::FromSQL(QString::fromUtf8(sql.readAll()));
            for (qsizetype i = 0; i < meta.Params.size(); ++i)
                meta.Params[i].Value = QStringLiteral("wartość '%1' ~ endend").arg(i);
            QFile seed(folder.filePath(name));
            if (seed.open(QIODevice::WriteOnly))
                seed.write(meta.SaveToText().toUtf8());
        } catch (const query::EQuerySyntaxError&) {
        }
    }
}

// Two rows of fixed values, the second all nulls.
class TSeedDataSet : public TDataSet {
protected:
    void DoOpen() override
    {
        SetFieldDefs({{QStringLiteral("S"), QStringLiteral("String"), 20},
                      {QStringLiteral("I"), QStringLiteral("Integer"), 0},
                      {QStringLiteral("F"), QStringLiteral("Float"), 0},
                      {QStringLiteral("B"), QStringLiteral("Boolean"), 0},
                      {QStringLiteral("D"), QStringLiteral("Date"), 0},
                      {QStringLiteral("T"), QStringLiteral("Time"), 0},
                      {QStringLiteral("DT"), QStringLiteral("DateTime"), 0},
                      {QStringLiteral("BL"), QStringLiteral("Blob"), 0}});
    }
    bool FetchFirst() override
    {
        FRow = {QStringLiteral("Łódź"),
                Q_INT64_C(5000000000),
                1.5,
                true,
                QDate(2024, 2, 29),
                QTime(12, 30, 5, 250),
                QDateTime(QDate(2024, 2, 29), QTime(23, 59)),
                QByteArray("\x00\x01\xff", 3)};
        FSecond = false;
        return true;
    }
    bool FetchNext() override
    {
        if (FSecond)
            return false;
        FSecond = true;
        FRow.fill(QVariant());
        return true;
    }

private:
    bool FSecond = false;
};

void WriteSnapshot(const QDir& folder)
{
    TSeedDataSet data;
    data.Open();
    QFile file(folder.filePath(QStringLiteral("rows.snap")));
    if (file.open(QIODevice::WriteOnly))
        file.write(TDataSnapshot::Write(data));
}

void WritePoints(const QDir& folder)
{
    const auto report = MakeFullReport();
    int n = 0;
    for (const TComponent* component : report->Components()) {
        const auto* series = dynamic_cast<const TChartSeries*>(component);
        if (!series)
            continue;
        QFile file(folder.filePath(QStringLiteral("series%1.bin").arg(++n)));
        if (!file.open(QIODevice::WriteOnly) || file.write(series->Data()) < 0)
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
    }
}

void WritePictures(const QDir& folder)
{
    QImage colour(24, 16, QImage::Format_ARGB32);
    colour.fill(Qt::transparent);
    {
        QPainter p(&colour);
        p.setBrush(Qt::darkCyan);
        p.drawEllipse(colour.rect().adjusted(1, 1, -1, -1));
    }
    const auto write = [&folder](const QImage& image, const QByteArray& format, const QString& name,
                                 const std::function<void(QImageWriter&)>& set = {}) {
        QImageWriter writer(folder.filePath(name), format);
        if (set)
            set(writer);
        if (!writer.write(image))
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(name), qPrintable(writer.errorString()));
    };
    for (const QByteArray& format : QImageWriter::supportedImageFormats())
        write(colour, format, QStringLiteral("obrazek.") + QString::fromLatin1(format));
    write(colour.convertToFormat(QImage::Format_Grayscale8), "jpeg", QStringLiteral("szary.jpeg"));
    write(colour, "jpeg", QStringLiteral("progresywny.jpeg"), [](QImageWriter& w) {
        w.setProgressiveScanWrite(true);
        w.setText(QStringLiteral("Opis"), QStringLiteral("zażółć"));
    });
    write(colour.convertToFormat(QImage::Format_Indexed8), "png", QStringLiteral("paleta.png"));
    write(colour.convertToFormat(QImage::Format_Mono), "bmp", QStringLiteral("mono.bmp"));
    // Qt reads GIF but does not write it: a picture of one transparent pixel.
    static const unsigned char gif[] = {'G',  'I', 'F', '8', '9', 'a',  1, 0, 1, 0,   0x80, 0, 0,   0xFF, 0xFF,
                                        0xFF, 0,   0,   0,   '!', 0xF9, 4, 1, 0, 0,   0,    0, ',', 0,    0,
                                        0,    0,   1,   0,   1,   0,    0, 2, 2, 'D', 1,    0, ';'};
    const auto save = [&folder](const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
    };
    save(QStringLiteral("obrazek.gif"), QByteArray(reinterpret_cast<const char*>(gif), sizeof gif));
    // Containers whose reader reports another size than the one decoded: a PNG in an icon and a
    // cursor, a frame on a larger GIF screen, and the same beyond the limit.
    const QByteArray png = testsupport::EncodedPicture(colour.size(), "PNG");
    save(QStringLiteral("ikona-png.ico"), testsupport::IconHolding(png, 1));
    save(QStringLiteral("kursor-png.cur"), testsupport::IconHolding(png, 2));
    save(QStringLiteral("ekran.gif"), testsupport::GifOnScreen(QSize(40, 30)));
    for (const testsupport::NamedBytes& picture : testsupport::UnderstatedPictures())
        save(picture.name, picture.bytes);
}

// A report over a remote SQLite database saved as a package by the program, and the seeds of its content.
void WritePackages(const QDir& folder, const QString& package)
{
    QTemporaryDir remote;
    datatest::UseTestOdbcConfig();
    olptest::CreateRemote(remote.filePath(QStringLiteral("firma.db")));
    QFile::remove(package);
    const auto report = olptest::MakePackageReport(datatest::OdbcString(remote.filePath(QStringLiteral("firma.db"))));
    if (const int code = report->SaveAsOLP(package); code != 0) {
        std::fprintf(stderr, "package not saved (%d): %s\n", code, qPrintable(report->OLPErrorText()));
        std::exit(1);
    }
    olp::TPackageContent content = olp::ReadPackage(package);
    fuzzdata::TPackageInput input{content.Template, content.Rows};
    const auto write = [&folder](const char* name, const QByteArray& bytes) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
    };
    write("sprzedaz.pkg", fuzzdata::WritePackageInput(input));
    input.Template = WriteComponentToBytes(*MakeFullReport());
    write("full.pkg", fuzzdata::WritePackageInput(input));
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray kind = argc >= 3 ? QByteArray(argv[1]) : QByteArray();
    if (argc != (kind == "metasql" || kind == "packages" ? 4 : 3)
        || (kind != "streams" && kind != "runs" && kind != "packets" && kind != "snapshots" && kind != "points"
            && kind != "pictures" && kind != "metasql" && kind != "packages")) {
        std::fprintf(stderr,
                     "usage: fuzz_seeds streams|runs|packets|snapshots|points|pictures FOLDER, fuzz_seeds metasql "
                     "FOLDER SQL_FOLDER, fuzz_seeds packages FOLDER PACKAGE\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    if (kind == "streams")
        WriteStreams(folder);
    else if (kind == "runs")
        WriteRuns(folder);
    else if (kind == "packets")
        WritePacket(folder);
    else if (kind == "snapshots")
        WriteSnapshot(folder);
    else if (kind == "points")
        WritePoints(folder);
    else if (kind == "pictures")
        WritePictures(folder);
    else if (kind == "packages")
        WritePackages(folder, QString::fromLocal8Bit(argv[3]));
    else
        WriteMetaSQL(folder, QDir(QString::fromLocal8Bit(argv[3])));
    return 0;
}
