// Report files whose values no page can show, made by saving a report and changing values in its
// stream, taken through the open command: a huge label, a memo of ten million lines, an absurd
// band height and font size are held with a message naming what the file holds; a value that
// cannot be read is refused in Polish, naming the property.
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "engine/design/QRDesignText.h"
#include "platform/data/RowCursor.h"
#include "reports/QRExtBands.h"
#include "reports/QRExtPrintables.h"
#include "reports/ReportClasses.h"
#include "reports/ReportOperations.h"
#include "reports/designer/RaportDesigner.h"
#include "shell/ModalResult.h"
#include <QFile>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Lets the splices write a 32-bit count or value into the stream, low byte first, as the stream's
// own lengths are stored.
QByteArray Le32(quint32 v)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(v, bytes.data());
    return bytes;
}

// A string value of the stream.
QByteArray StreamString(const QByteArray& utf8)
{
    // Builds a string value as the stream stores it: the tag byte, the byte count from Le32, then
    // the bytes, so StreamString("w") is 1 + 4 + 1 = 6 bytes.
    return '\x14' + Le32(quint32(utf8.size())) + utf8;
}

// Replaces the one place of `from` in the file with `head` and `count` times `unit`.
void Splice(const QString& file, const QByteArray& from, const QByteArray& head, const QByteArray& unit = {},
            int count = 0)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    // The marker must occur exactly once: a second match fails here rather than splicing the wrong
    // place, and a fatal assert in this helper returns only from Splice, so the calling test goes
    // on.
    const qsizetype at = bytes.indexOf(from);
    ASSERT_GE(at, 0) << from.toStdString();
    ASSERT_EQ(bytes.indexOf(from, at + 1), -1) << from.toStdString();
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is rewritten in place: everything before the marker, then `head`.
    ASSERT_EQ(f.write(bytes.left(at) + head), at + head.size());
    // Units are written one at a time, so a 250 MB value is never built in memory; each write's
    // count is checked.
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(f.write(unit), unit.size());
    // Everything after the replaced marker follows unchanged.
    const QByteArray rest = bytes.mid(at + from.size());
    ASSERT_EQ(f.write(rest), rest.size());
}

// Each test builds a report with one title band 120 high, adds controls to it, then saves it and
// opens the file, so it sees only what the open read back.
struct HeldValues : MainWindowFixture {
    testsupport::TempDir tmp;
    std::unique_ptr<TQuickRepExt> report;
    TQRCustomBand* band = nullptr;

    HeldValues()
    {
        RegisterReportClasses();
        report = std::make_unique<TQuickRepExt>();
        report->SetName("PROJEKT");
        band = qobject_cast<TQRCustomBand*>(report->CreateQRControl("TQRBandExt", nullptr, 0, 0));
        band->SetBandType(QR::rbTitle);
        band->SetHeight(120);
    }
    template <class T>
    T* Add(const char* className, int left)
    {
        return qobject_cast<T*>(report->CreateQRControl(className, band, left, 0));
    }
    QString Save(const char* name)
    {
        const QString file = tmp.file(name);
        EXPECT_TRUE(report->SaveQR(file));
        // Destroying the report after saving leaves `report` null; Add must not be called after
        // Save.
        report.reset();
        return file;
    }
    // Opens the file with the open command; what it says is answered with "Wyjście".
    TfrmRaportDesigner* Open(const QString& file, platform::ScriptedDialogs& dialogs)
    {
        // Two answers are queued in order: the file name for the file dialog, then OK for the
        // message the open shows about held values.
        dialogs.answerText(file).answerResult(shell::mrOk);
        Run("acOpenReport");
        TfrmRaportDesigner* designer = ActiveReportDesigner();
        // A refused file leaves no designer with this title, so the caller gets null.
        return designer && designer->windowTitle() == file ? designer : nullptr;
    }
    // What the open said after its file dialog.
    static QString Said(const platform::ScriptedDialogs& dialogs)
    {
        // Gives empty text unless exactly two questions were asked, the file dialog and one
        // message.
        return dialogs.asked().size() == 2 ? dialogs.asked()[1].text : QString();
    }
};

template <class T>
T* Find(TfrmRaportDesigner& designer, const QString& name)
{
    // Gives null when no component has the name or it is of another class.
    TComponent* c = designer.QuickRepExt()->FindComponent(name);
    return c ? qobject_cast<T*>(c->Object()) : nullptr;
}

} // namespace

TEST(HeldFileValues, AHugeLabelAndAMemoOfTenMillionLinesOpenHeldToWhatAPageShows)
{
    HeldValues h;
    auto* label = h.Add<TQRLabel>("TQRLabelExt", 0);
    label->SetAutoSize(true);
    label->SetCaption("ZNACZNIK_ETYKIETY");
    auto* memo = h.Add<TQRMemo>("TQRMemoExt", 200);
    memo->SetAutoSize(true);
    memo->SetLines({"ZNACZNIK_NOTATKI"});
    const QString labelName = label->Name(), memoName = memo->Name();
    const QString file = h.Save("ogromne.rap");
    // 250 million characters of the label, ten million lines of the memo.
    Splice(file, StreamString("ZNACZNIK_ETYKIETY"), '\x14' + Le32(250'000'000), QByteArray(1'000'000, 'x'), 250);
    // The one memo line is dropped and 100 units of 100'000 one-character strings take its place:
    // 10'000'000 lines, which with 9'999'999 line breaks make the 19999999 characters the message
    // names.
    Splice(file, StreamString("ZNACZNIK_NOTATKI"), {}, StreamString("w").repeated(100'000), 100);

    platform::ScriptedDialogs dialogs;
    TfrmRaportDesigner* designer = h.Open(file, dialogs);
    ASSERT_TRUE(designer);
    const QString said = HeldValues::Said(dialogs);
    EXPECT_TRUE(
        said.contains(labelName + ", Caption: pierwsze 1000000 znaków i znak obcięcia […] zamiast 250000000 znaków"))
        << said.toStdString();
    EXPECT_TRUE(said.contains(memoName
                              + ", Lines: pierwsze 500001 wierszy (1000000 znaków) i znak obcięcia […] "
                                "zamiast 10000000 wierszy (19999999 znaków)"))
        << said.toStdString();

    // Held as a database value is: cut and marked.
    const QString caption = Find<TQRLabel>(*designer, labelName)->Caption();
    // The caption is held to kMaxTextLength characters, and the cut mark is appended after them.
    EXPECT_EQ(caption.size(), kMaxTextLength + kCutMark.size());
    EXPECT_TRUE(caption.endsWith(kCutMark));
    const QString memoText = Find<TQRMemo>(*designer, memoName)->Lines().join('\n');
    EXPECT_EQ(memoText.size(), kMaxTextLength + kCutMark.size());
    EXPECT_TRUE(memoText.endsWith(kCutMark));
    // Sized no larger than the largest page, and drawn.
    EXPECT_LE(Find<TQRLabel>(*designer, labelName)->Width(), 37796);
    EXPECT_LE(Find<TQRMemo>(*designer, memoName)->Height(), 37796);
    EXPECT_FALSE(designer->grab().isNull());
    // Holding values while reading does not count as a change to the report.
    EXPECT_FALSE(designer->QuickRepExt()->ChangedSinceSave()) << "opened as it was read";
}

TEST(HeldFileValues, TheDesignerLaysOutOnlyWhatTheControlCanShow)
{
    const QString many = QString("wiersz\n").repeated(100000);
    const QString longLine = QString("abc").repeated(100000) + "KONIEC";
    const struct {
        const char* what;
        QString text;
        double width, height;
        bool wrap;
        int align;
        qsizetype lines, chars;
        const char* endsWith;
    } cases[] = {
        {"a short text whole", "jeden\ndwa", 120, 50, false, Qt::AlignLeft, 2, 8, "dwa"},
        {"the lines that fit", many, 120, 50, false, Qt::AlignLeft, 6, 36, "wiersz"},
        {"an unbroken line's start", longLine, 100, 20, false, Qt::AlignLeft, 1, 404, "ab"},
        {"an unbroken line's end when right aligned", longLine, 100, 20, false, Qt::AlignRight, 1, 404, "KONIEC"},
        {"a wrapped line over the rows", longLine, 100, 50, true, Qt::AlignLeft, 1, 404 * 6, "c"},
        {"a box larger than any page as that page", longLine + "\n" + many, 1e9, 1e9, false, Qt::AlignLeft, 0, 0, ""},
    };
    for (const auto& c : cases) {
        const QString shown = ShownText(c.text, c.width, c.height, 10, c.wrap, c.align);
        // A case with zero lines stands for the page-sized box: only its line count and the start
        // of its text are checked.
        if (c.lines > 0) {
            // Lines are counted as breaks plus one and characters without the breaks, so
            // "jeden\ndwa" gives 2 lines and 8 characters.
            EXPECT_EQ(shown.count('\n') + 1, c.lines) << c.what;
            EXPECT_EQ(shown.size() - shown.count('\n'), c.chars) << c.what;
            EXPECT_TRUE(shown.endsWith(QString::fromUtf8(c.endsWith))) << c.what;
        } else {
            EXPECT_EQ(shown.count('\n') + 1, 3781) << c.what;
            EXPECT_TRUE(shown.startsWith(longLine.left(1000))) << c.what;
        }
    }
}

TEST(HeldFileValues, AbsurdSizesAreHeldNamingWhatTheFileHolds)
{
    HeldValues h;
    // The height 12345 and the font size 77 are set so that their stored values can be found by
    // the splices below.
    h.band->SetHeight(12345);
    auto* label = h.Add<TQRLabel>("TQRLabelExt", 0);
    label->SetCaption("duży");
    label->Font()->SetSize(77);
    const QString bandName = h.band->Name(), labelName = label->Name();
    const QString file = h.Save("rozmiary.rap");
    // The marker includes the name's length byte and the name, so only the Height value is
    // matched; it is replaced by a four-byte value of 1'000'000'000.
    Splice(file, QByteArray("\x06Height\x03\x39\x30", 10), QByteArray("\x06Height\x04", 8) + Le32(1'000'000'000));
    Splice(file,
           QByteArray("\x09"
                      "Font.Size\x02\x4d",
                      12),
           QByteArray("\x09"
                      "Font.Size\x04",
                      11)
               + Le32(1'000'000));

    platform::ScriptedDialogs dialogs;
    TfrmRaportDesigner* designer = h.Open(file, dialogs);
    ASSERT_TRUE(designer);
    const QString said = HeldValues::Said(dialogs);
    EXPECT_TRUE(said.contains(bandName + ", wysokość: 37795 zamiast 1000000000")) << said.toStdString();
    EXPECT_TRUE(said.contains(labelName + ", Font.Size: 1638 zamiast 1000000")) << said.toStdString();
    EXPECT_EQ(Find<TQRCustomBand>(*designer, bandName)->Height(), 37795);
    EXPECT_EQ(Find<TQRLabel>(*designer, labelName)->Font()->Size(), 1638);
}

TEST(HeldFileValues, AValueThatIsNoNumberIsRefusedInPolishNamingTheProperty)
{
    HeldValues h;
    // 123.25 is exact in binary, so copying the double's bytes at 577 gives the bytes that were
    // saved.
    h.report->Page()->SetWidth(123.25);
    const QString file = h.Save("nan.rap");
    QByteArray stored(8, '\0'), nan(8, '\0');
    const double width = 123.25, notANumber = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(stored.data(), &width, 8);
    std::memcpy(nan.data(), &notANumber, 8);
    // Only the eight value bytes after the property name and its type byte change, to a NaN.
    Splice(file, QByteArray("\x0APage.Width\x15", 12) + stored, QByteArray("\x0APage.Width\x15", 12) + nan);

    platform::ScriptedDialogs dialogs;
    // The open fails, so no designer is returned and the message is the only result.
    EXPECT_FALSE(h.Open(file, dialogs));
    const QString said = HeldValues::Said(dialogs);
    EXPECT_TRUE(said.contains("Błąd odczytu właściwości Page.Width: wartość nan nie jest liczbą (składnik PROJEKT, "
                              "pozycja "))
        << said.toStdString();
}
