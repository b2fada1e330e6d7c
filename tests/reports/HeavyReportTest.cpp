// Report files that would keep the program busy (nonsense page values, a huge rich-text table, a
// script that shows a message for every row, very large or unreadable pictures), taken through the
// open command, the designer and the preview: each ends with "Anuluj" or a message, and the report
// opened before them stays as it was.
#include "DataSetFixture.h"
#include "ReportFixtures.h"
#include "engine/model/QRPictureImage.h"
#include "engine/output/QRPageDump.h"
#include "engine/output/QRPreparedReport.h"
#include "engine/output/QRPreview.h"
#include "engine/output/QRProgress.h"
#include "platform/data/ADODataSet.h"
#include "reports/QRExtBands.h"
#include "reports/QRExtPrintables.h"
#include "reports/ReportClasses.h"
#include "reports/ReportOperations.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/script/ReportScript.h"
#include "shell/ModalResult.h"
#include "shell/ReportPlaces.h"
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>
#include <functional>
#include <optional>
#include <gtest/gtest.h>
#include <set>

namespace {

// The main window with a plain report open in a designer, which must come through every case as it was.
struct Heavy : MainWindowFixture {
    testsupport::TempDir tmp;
    QPointer<TfrmRaportDesigner> plain;

    Heavy()
    {
        plain = Open(WriteTwoBandReport(tmp.file("zwykly.rap")));
        EXPECT_TRUE(plain);
    }
    ~Heavy() { EXPECT_TRUE(PlainIsIntact()); }

    // Opens the file with the open command; `dialogs` answers the file dialog and what follows.
    static TfrmRaportDesigner* Open(const QString& file, platform::ScriptedDialogs* more = nullptr)
    {
        std::optional<platform::ScriptedDialogs> own;
        if (!more)
            own.emplace().answerText(file);
        Run("acOpenReport");
        TfrmRaportDesigner* designer = ActiveReportDesigner();
        if (designer) {
            designer->FormActivate(); // binds the report's script, as activating the window does
            // The report names its own database file, which no alias names: the user agrees once.
            platform::ScriptedDialogs agree;
            agree.answerResult(shell::mrYes);
            for (TComponent* c : designer->QuickRepExt()->Components())
                if (auto* ds = qobject_cast<TCustomADODataSet*>(c->Object())) {
                    EXPECT_TRUE(shell::ReportPlaceAgreed(*ds));
                }
        }
        return designer && designer->windowTitle() == file ? designer : nullptr;
    }

    bool PlainIsIntact() const
    {
        if (!plain)
            return false;
        int labels = 0;
        for (TComponent* c : plain->QuickRepExt()->Components())
            labels += qobject_cast<TQRLabelExt*>(c->Object()) != nullptr;
        return labels == 2 && ReportDesigners().contains(plain.data());
    }

    // A report of the kind the tests save and alter, with a detail band over `rows` rows of T
    // (ID, NAME, PIC) when rows > 0.
    std::unique_ptr<TQuickRepExt> NewReport(int rows)
    {
        RegisterReportClasses();
        auto r = std::make_unique<TQuickRepExt>();
        r->SetName("PROJEKT");
        if (rows > 0) {
            const QString db = tmp.file("dane.db");
            datatest::Exec(db, {"DROP TABLE IF EXISTS T", "CREATE TABLE T (ID INTEGER, NAME VARCHAR(20))",
                                QString("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                        "INSERT INTO T SELECT x, 'wiersz ' || x FROM c")
                                    .arg(rows)});
            auto* q = new TADOQuery;
            r->InsertComponent(q);
            q->SetName("Zapytanie");
            q->SetConnectionString(datatest::OdbcString(db));
            q->SetSQLText("SELECT ID, NAME FROM T ORDER BY ID");
            r->SetDataSet(q);
        }
        return r;
    }
    static TQRCustomBand* Band(TQuickRepExt& r, QR::TQRBandType type, int height)
    {
        auto* band = qobject_cast<TQRCustomBand*>(r.CreateQRControl("TQRBandExt", nullptr, 0, 0));
        band->SetBandType(type);
        band->SetHeight(height);
        return band;
    }
    QString Save(TQuickRepExt& r, const QString& name)
    {
        const QString file = tmp.file(name);
        EXPECT_TRUE(r.SaveQR(file));
        return file;
    }
};

// What the preview showed once its run ended, and whether it was stopped with "Anuluj".
struct Shown {
    QString pageText;
    QString pages;
    QStringList warnings;
    // Each picture item's picture, with the size it is kept at and the box it prints in.
    struct Picture {
        QString key;
        QSize size;
        QSizeF box;
    };
    std::vector<Picture> pictures;
};

// Runs the preview command; while the run goes on, `cancelWhen` decides from the pages made so far
// whether to press "Anuluj"; once the run ended the preview is read and closed with "Zamknij".
Shown Preview(const std::function<bool(int pages)>& cancelWhen = {})
{
    Shown shown;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<TQRPreviewWindow*>(QApplication::activeModalWidget());
        if (!preview)
            return;
        if (preview->Generating()) {
            if (cancelWhen && cancelWhen(preview->PageCount()))
                for (QPushButton* b : preview->Progress()->findChildren<QPushButton*>())
                    if (b->text() == "Anuluj")
                        b->click();
            return;
        }
        timer.stop();
        shown.pageText = preview->PageText();
        const TQRPreparedReport& report = preview->Report();
        shown.pages = DumpPreparedReport(report, false);
        shown.warnings = report.Warnings();
        for (int p = 0; p < report.PageCount(); ++p)
            for (const TQRPageItem& item : report.Page(p).items)
                if (item.kind == TQRPageItem::Picture)
                    shown.pictures.push_back({item.text, report.PictureSize(item.text), item.Box().size()});
        for (QToolButton* b : preview->findChildren<QToolButton*>())
            if (b->text() == "Zamknij")
                b->click();
    });
    timer.start();
    MainWindowFixture::Run("acPreview");
    return shown;
}

QByteArray Png(int side, QColor color)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A PNG chunk: length, type and data, CRC.
QByteArray PngChunk(const QByteArray& typeAndData)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char c : typeAndData) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(typeAndData.size() - 4), chunk.data());
    chunk += typeAndData;
    chunk.resize(chunk.size() + 4);
    qToBigEndian(~crc, chunk.data() + chunk.size() - 4);
    return chunk;
}

// The start of a PNG picture of width × height pixels: its header and where its pixels would begin.
QByteArray PngHeader(quint32 width, quint32 height)
{
    QByteArray header("IHDR", 4);
    header.resize(17);
    qToBigEndian(width, header.data() + 4);
    qToBigEndian(height, header.data() + 8);
    const char rest[] = {8, 6, 0, 0, 0}; // 8 bits, RGBA, the usual methods
    std::copy(std::begin(rest), std::end(rest), header.data() + 12);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk(header) + PngChunk("IDAT");
}

// A GIF of a few bytes: one pixel drawn on a logical screen of width × height, which is what it decodes to.
QByteArray GifScreen(quint16 width, quint16 height)
{
    QByteArray gif("GIF89a");
    gif.resize(10);
    qToLittleEndian(width, gif.data() + 6);
    qToLittleEndian(height, gif.data() + 8);
    gif += QByteArray("\x80\0\0\0\0\0\xff\xff\xff", 9); // a palette of two colours
    gif += QByteArray(",\0\0\0\0\x01\0\x01\0\0", 10);   // the frame: 1 × 1 at 0, 0
    gif += QByteArray("\x02\x02\x44\x01\0;", 6);        // its pixel, the end
    return gif;
}

} // namespace

TEST(HeavyReports, ValuesNoPageCanShowAreHeldWithAMessageAndTheRunStopsAtAnuluj)
{
    Heavy h;
    auto r = h.NewReport(0);
    r->Page()->SetColumns(100000000);
    TQRCustomBand* detail = Heavy::Band(*r, QR::rbDetail, 30);
    auto* grid = qobject_cast<TQRPGrid*>(r->CreateQRControl("TQRPGridExt", detail, 0, 0));
    grid->SetColumns(100000000);
    grid->SetRows(100000000);
    auto* loop = qobject_cast<TQRLoopBand*>(r->CreateQRControl("TQRLoopBandExt", nullptr, 0, 0));
    loop->SetPrintCount(INT_MAX);
    loop->SetHeight(20);
    qobject_cast<TQRLabel*>(r->CreateQRControl("TQRLabelExt", loop, 0, 0))->SetCaption("pętla");
    const QString file = h.Save(*r, "kolumny.rap");

    platform::ScriptedDialogs dialogs;
    dialogs.answerText(file).answerResult(shell::mrOk);
    TfrmRaportDesigner* designer = Heavy::Open(file, &dialogs);
    ASSERT_TRUE(designer);
    ASSERT_EQ(dialogs.asked().size(), 2u);
    const QString message = dialogs.asked()[1].text;
    EXPECT_TRUE(message.contains("ilość kolumn: 190 zamiast 100000000")) << message.toStdString();
    EXPECT_TRUE(message.contains(loop->Name() + ", ilość powtórzeń: 100000 zamiast 2147483647"))
        << message.toStdString();
    EXPECT_EQ(designer->QuickRepExt()->Page()->Columns(), 190);
    EXPECT_FALSE(designer->grab().isNull()) << "the design view draws what shows";

    // A hundred thousand loop prints make hundreds of pages: the run stops at "Anuluj".
    const Shown shown = Preview([](int pages) { return pages >= 3; });
    EXPECT_TRUE(shown.pageText.endsWith("(przerwano)")) << shown.pageText.toStdString();
    EXPECT_TRUE(shown.pages.contains("pętla"));
}

TEST(HeavyReports, ARichTextTableOfTenThousandCellsOpensDrawsAndPrints)
{
    Heavy h;
    auto r = h.NewReport(0);
    QString rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\trowd";
    for (int c = 1; c <= 10; ++c)
        rtf += QString("\\cellx%1").arg(c * 900);
    rtf += "\\pard\\intbl ";
    for (int cell = 0; cell < 10000; ++cell)
        rtf += QString("k%1\\cell %2").arg(cell).arg(cell % 10 == 9 ? "\\row\n" : "");
    rtf += "}";
    auto* rich = qobject_cast<TQRRichText*>(
        r->CreateQRControl("TQRRichTextExt", Heavy::Band(*r, QR::rbTitle, 400), 0, 0));
    rich->SetBounds(0, 0, 700, 390);
    rich->SetLines({rtf});
    TfrmRaportDesigner* designer = Heavy::Open(h.Save(*r, "tabela.rap"));
    ASSERT_TRUE(designer);
    EXPECT_FALSE(designer->grab().isNull());
    const Shown shown = Preview();
    EXPECT_EQ(shown.pageText, "Strona 1 z 1");
    EXPECT_TRUE(shown.pages.contains("k9999")) << "the whole table is read";
}

TEST(HeavyReports, AScriptShowingAMessageForEveryRowOffersToStopAfterAFew)
{
    Heavy h;
    auto r = h.NewReport(20000);
    TQRCustomBand* detail = Heavy::Band(*r, QR::rbDetail, 20);
    detail->SetName("Szczegoly");
    auto* field = qobject_cast<TQRDBText*>(r->CreateQRControl("TQRDBTextExt", detail, 0, 0));
    field->SetDataSet(qobject_cast<TDataSet*>(r->FindComponent("Zapytanie")->Object()));
    field->SetDataField("NAME");
    EnsureScriptMemo(*r)->SetLines(
        {"begin", "  if GetCaller() = 'Szczegoly' then ShowMessage(GetDataSetStr('NAME'));", "end."});
    ASSERT_TRUE(Heavy::Open(h.Save(*r, "komunikaty.rap")));

    platform::ScriptedDialogs dialogs;
    for (int i = 0; i < TReportScript::PlainMessages; ++i)
        dialogs.answerResult(1);
    dialogs.answerResult(shell::mrNo).answerResult(shell::mrYes);
    const Shown shown = Preview();
    ASSERT_EQ(dialogs.asked().size(), size_t(TReportScript::PlainMessages + 2));
    EXPECT_EQ(dialogs.asked()[0].kind, "showMessage");
    const platform::Question& offer = dialogs.asked()[TReportScript::PlainMessages];
    EXPECT_EQ(offer.kind, "message");
    EXPECT_EQ(offer.details.value("kind").toString(), "P");
    EXPECT_TRUE(offer.text.endsWith(
        QString("To %1. komunikat skryptu raportu. Przerwać tworzenie raportu?").arg(TReportScript::PlainMessages + 1)))
        << offer.text.toStdString();
    EXPECT_TRUE(shown.pageText.endsWith("(przerwano)")) << shown.pageText.toStdString();
    EXPECT_FALSE(shown.pages.contains(QString("wiersz %1").arg(TReportScript::PlainMessages + 3)))
        << "the run stopped where the user said";
}

TEST(HeavyReports, LargePicturesAreScaledOnceAndOnesThatCannotBeReadAreNamed)
{
    Heavy h;
    auto r = h.NewReport(12);
    TQRCustomBand* title = Heavy::Band(*r, QR::rbTitle, 60);
    auto* tooLarge = qobject_cast<TQRImage*>(r->CreateQRControl("TQRImageExt", title, 0, 0));
    tooLarge->Picture()->SetData(PngHeader(40000, 40000));
    auto* damaged = qobject_cast<TQRImage*>(r->CreateQRControl("TQRImageExt", title, 100, 0));
    damaged->Picture()->SetData(QByteArray("\x89PNG\r\n\x1a\nnie obrazek", 19));
    // Its reader tells the size of its one-pixel frame, not of the screen it decodes to.
    auto* largeScreen = qobject_cast<TQRImage*>(r->CreateQRControl("TQRImageExt", title, 200, 0));
    largeScreen->Picture()->SetData(GifScreen(65535, 9000));
    TQRCustomBand* detail = Heavy::Band(*r, QR::rbDetail, 80);
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (int i = 0; i < 4; ++i) {
        auto* image = qobject_cast<TQRImage*>(r->CreateQRControl("TQRImageExt", detail, i * 150, 0));
        image->SetBounds(i * 150, 0, 140, 75);
        image->SetStretch(true);
        image->Picture()->SetData(Png(5600, colors[i]));
    }
    const QString tooLargeName = tooLarge->Name(), damagedName = damaged->Name(), largeScreenName = largeScreen->Name();
    const QString file = h.Save(*r, "obrazki.rap");
    r.reset();
    TfrmRaportDesigner* designer = Heavy::Open(file);
    ASSERT_TRUE(designer);
    EXPECT_FALSE(designer->grab().isNull());

    platform::ScriptedDialogs dialogs;
    dialogs.answerResult(1);
    const Shown shown = Preview();
    EXPECT_EQ(shown.pageText, "Strona 1 z 1");
    ASSERT_EQ(dialogs.asked().size(), 1u);
    const QString message = dialogs.asked()[0].text;
    EXPECT_TRUE(message.contains(tooLargeName
                                 + ": nie można wydrukować obrazka: obrazek jest za duży "
                                   "(40000 × 40000 pikseli)."))
        << message.toStdString();
    EXPECT_TRUE(message.contains(damagedName + ": nie można wydrukować obrazka: obrazek jest uszkodzony"))
        << message.toStdString();
    EXPECT_TRUE(message.contains(largeScreenName
                                 + ": nie można wydrukować obrazka: obrazek jest za duży "
                                   "(65535 × 9000 pikseli)."))
        << message.toStdString();
    EXPECT_EQ(shown.warnings.join('\n'), message);
    // Twelve rows of four pictures: four pictures kept, each at the size it prints at.
    ASSERT_EQ(shown.pictures.size(), 48u);
    std::set<QString> kept;
    for (const Shown::Picture& p : shown.pictures) {
        kept.insert(p.key);
        EXPECT_EQ(p.size, PrintPixels(p.box)) << p.key.toStdString();
    }
    EXPECT_EQ(kept.size(), 4u);
}
