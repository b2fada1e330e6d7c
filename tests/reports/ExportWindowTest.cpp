/*
 * Tests the export window each report owns: its lifetime, the field definitions it builds from an
 * opened query, the field names it leaves out, and the files it writes in each format. The fixture
 * fills a small database file in a temporary directory and switches the default locale to Polish,
 * so the text formats show decimal commas. Exports are driven through platform::ScriptedDialogs,
 * which answers the save question with a path and the next questions with results while recording
 * every question asked. Each written file is parsed back into rows of cell strings by CsvRows,
 * XmlRows or RtfRows, so the formats can be compared against the shared kRows and kValues.
 */
#include "DataSetFixture.h"
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DataSource.h"
#include "platform/Dialogs.h"
#include "platform/MemTable.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/export/ExportFields.h"
#include "reports/export/ExportWriters.h"
#include "reports/export/QrExportDataSet.h"
#include "reports/ReportClasses.h"
#include "shell/ModalResult.h"
#include "shell/fmain.h"
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QXmlStreamReader>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using Rows = QList<QStringList>;

// A file that cannot be opened reads as an empty string; the content is decoded as UTF-8.
QString ReadText(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A lookahead past the end yields a null QChar, so checking the character after the last one is
// harmless.
QChar At(const QString& text, qsizetype i)
{
    return i < text.size() ? text.at(i) : QChar();
}

// A small state machine: inside quotes, commas and line feeds are plain text, and rows end only at
// CR LF, which is how "Pierwszy\nwiersz" stays one cell. Text after the last CR LF is never added.
Rows CsvRows(const QString& text)
{
    Rows rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // A doubled quote inside a quoted cell stands for one quote, e.g. `"Łódź, ""Nord"""`
            // reads as `Łódź, "Nord"`.
            if (c == '"' && At(text, i + 1) == '"')
                cell += text.at(++i);
            else if (c == '"')
                quoted = false;
            else
                cell += c;
        } else if (c == '"') {
            // The quote itself is not part of the cell.
            quoted = true;
        } else if (c == ',') {
            row << std::exchange(cell, {});
        } else if (c == '\r' && At(text, i + 1) == '\n') {
            // CR LF closes the cell and then the row; the ++i below skips the LF.
            row << std::exchange(cell, {});
            rows << std::exchange(row, {});
            ++i;
        } else {
            cell += c;
        }
    }
    return rows;
}

// Cells of <tr>/<Row> elements: the text of every <td>/<th>/<Cell>, a <br/> as a line break.
Rows XmlRows(const QString& text, const QString& rowTag, const QStringList& cellTags)
{
    // Only rows that have been started receive cells, so text outside the row elements is ignored.
    Rows rows;
    QXmlStreamReader xml(text);
    // Points at the string being filled; it is set only between a cell's start and end tags, so
    // character data elsewhere is dropped.
    QString* cell = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == rowTag)
            rows << QStringList();
        else if (xml.isStartElement() && cellTags.contains(xml.name().toString()) && !rows.isEmpty())
            cell = &(rows.last() << QString()).last();
        else if (xml.isEndElement() && cellTags.contains(xml.name().toString()))
            cell = nullptr;
        else if (xml.isStartElement() && xml.name() == QLatin1String("br") && cell)
            *cell += '\n';
        else if (xml.isCharacters() && cell)
            *cell += xml.text();
    }
    // A parse error fails the test, but the rows read up to that point are still returned.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return rows;
}

// The rows of an RTF table: text between \cell marks, rows ended by \row.
Rows RtfRows(const QString& text)
{
    // Only text between control words is kept; braces and raw line breaks are dropped, and a cell
    // still pending without \row is never added.
    Rows rows;
    QStringList row;
    QString cell;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash starts either an escaped literal or a control word with an optional signed
        // number.
        if (c == '\\') {
            const QChar next = At(text, i + 1);
            // `\\`, `\{` and `\}` are the literal characters themselves.
            if (next == '\\' || next == '{' || next == '}') {
                cell += next;
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            while (j < text.size() && text.at(j).isLetter())
                ++j;
            const QString word = text.mid(i + 1, j - i - 1);
            const qsizetype numberStart = j;
            if (j < text.size() && (text.at(j) == '-' || text.at(j).isDigit()))
                ++j;
            while (j < text.size() && text.at(j).isDigit())
                ++j;
            const QString number = text.mid(numberStart, j - numberStart);
            // One space after a control word is its delimiter, not text.
            if (j < text.size() && text.at(j) == ' ')
                ++j;
            // i lands on the word's last character, so the loop's ++i continues right after it.
            i = j - 1;
            if (word == "u") {
                // A negative number wraps through the char16_t cast to the same 16-bit unit, e.g.
                // -1 becomes 0xFFFF.
                cell += QChar(char16_t(number.toInt()));
                ++i; // the fallback character
            } else if (word == "line") {
                cell += '\n';
            } else if (word == "cell") {
                row << std::exchange(cell, {});
            } else if (word == "row") {
                rows << std::exchange(row, {});
            } else if (word == "fonttbl") {
                // Jumps to the first closing brace so the font name does not become cell text.
                i = text.indexOf('}', i); // the one font's entry
            }
        } else if (c != '{' && c != '}' && c != '\n' && c != '\r') {
            cell += c;
        }
    }
    return rows;
}

// Six titles for the table's seven columns: NAGLOWEK is an excluded export field.
const QStringList kTitles = {"NAZWA", "CENA", "ILOSC", "WAGA", "OPIS", "it's"};
// As the text formats show the rows, and as the values stand in spreadsheet cells.
const Rows kRows = {
    {QString::fromUtf8("Zażółć gęślą jaźń"), "1234,5000", "0", "0,5000", "Pierwszy\nwiersz", "a"},
    {QString::fromUtf8("Łódź, \"Nord\""), "7,0000", "12", "2,0000", "", "b"},
};
// The same rows as spreadsheet cell values: numbers with a decimal point and no padding.
const Rows kValues = {
    {QString::fromUtf8("Zażółć gęślą jaźń"), "1234.5", "0", "0.5", "Pierwszy\nwiersz", "a"},
    {QString::fromUtf8("Łódź, \"Nord\""), "7", "12", "2", "", "b"},
};

// Each test gets a fresh database, a report and one query named "qry" that reads the whole table.
class ExportWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterReportClasses();
        datatest::UseTestOdbcConfig();
        // Gives the decimal commas in kRows; TearDown puts back the C locale for the tests that
        // follow.
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        db = dir.file("eksport.db");
        // The OPIS value is joined with char(10) so a cell with a line break goes through every
        // format.
        datatest::Exec(db, {"CREATE TABLE T (NAZWA VARCHAR(20), CENA DOUBLE, ILOSC INTEGER, WAGA DOUBLE, OPIS TEXT,"
                            " NAGLOWEK VARCHAR(10), \"it's\" VARCHAR(5))",
                            QString::fromUtf8("INSERT INTO T VALUES ('Zażółć gęślą jaźń', 1234.5, 0, 0.5, "
                                              "'Pierwszy' || char(10) || 'wiersz', 'x', 'a')"),
                            QString::fromUtf8("INSERT INTO T VALUES ('Łódź, \"Nord\"', 7, 12, 2, NULL, 'y', 'b')")});
        report = std::make_unique<TQuickRepExt>();
        // ORDER BY ILOSC puts the row with 0 first, the order kRows expects.
        query = AddQuery(*report, "SELECT * FROM T ORDER BY ILOSC");
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // The connection string uses db, so this can only be called once SetUp has set it.
    TADOQuery* AddQuery(TQuickRepExt& r, const QString& sql)
    {
        auto* q = new TADOQuery;
        r.InsertComponent(q);
        q->SetName("qry");
        q->SetConnectionString(datatest::OdbcString(db));
        q->SetSQLText(sql);
        return q;
    }
    // The tests use the report's window as the concrete export form.
    static TQrExportDataSetForm& Window(TQuickRep& r) { return *dynamic_cast<TQrExportDataSetForm*>(r.ExportWindow()); }

    // Declared first, so it is destroyed after the report and its query.
    testsupport::TempDir dir;
    QString db;
    std::unique_ptr<TQuickRepExt> report;
    TADOQuery* query = nullptr;
};

TEST_F(ExportWindow, EveryReportOwnsItsWindowFreedWithIt)
{
    auto other = std::make_unique<TQuickRepExt>();
    TADOQuery* otherQuery = AddQuery(*other, "SELECT NAZWA FROM T");
    // QPointer turns null once its widget is deleted, which is how freeing is checked.
    QPointer<QWidget> first = &Window(*report);
    QPointer<QWidget> second = &Window(*other);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->windowTitle(), "QrExportDataSetForm");

    // Destroying one report frees only its own window.
    report.reset();
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);

    // The remaining report's previews feed its own window.
    otherQuery->Open();
    // Setting the data set hands it to the window's source and activates its local table.
    other->SetDataSet(otherQuery);
    TQrExportDataSetForm& window = Window(*other);
    EXPECT_EQ(window.dsExport->DataSet(), otherQuery);
    EXPECT_TRUE(window.qrLocalExportDataBase->isActive());
    otherQuery->Close();
    otherQuery->SetSQLText("SELECT NAZWA, ILOSC FROM T");
    // With new columns, the field definitions read at the previous open no longer apply.
    otherQuery->Open(); // its fields changed: the old definitions are gone
    EXPECT_TRUE(otherQuery->FieldDefs().empty());
    // The designer takes the report over, so deleting it later frees the report and its window.
    QPointer<TfrmRaportDesigner> designer = new TfrmRaportDesigner(std::move(other));
    ShownPreview([&] { EXPECT_TRUE(designer->ShowReport()); });
    // Showing the report rebuilt the local table from the two fields now selected.
    EXPECT_EQ(window.qrLocalExportDataBase->fieldCount(), 2);
    EXPECT_TRUE(window.qrLocalExportDataBase->isActive());
    delete designer.data();
    EXPECT_FALSE(second);
}

TEST_F(ExportWindow, MissingFieldDefinitionsAreMadeFromTheFields)
{
    query->Open();
    report->SetDataSet(query);
    QStringList defs;
    for (const TDataSet::TFieldDefinition& d : query->FieldDefs())
        defs << QStringLiteral("%1 %2 %3").arg(d.Name, d.DataType).arg(d.Size);
    // String sizes are the declared length plus one (VARCHAR(20) gives 21), TEXT becomes a
    // 255-byte Memo, and numbers have size 0.
    EXPECT_EQ(defs, QStringList({"NAZWA String 21", "CENA Float 0", "ILOSC Integer 0", "WAGA Float 0", "OPIS Memo 255",
                                 "NAGLOWEK String 11", "it's String 6"}));
    EXPECT_EQ(Window(*report).qrLocalExportDataBase->fieldCount(), 7);

    // Definitions already there are kept.
    query->AssignFieldDefs({{"NAZWA", "String", 5}});
    report->SetDataSet(query);
    EXPECT_EQ(query->FieldDefs().size(), 1u);
    EXPECT_EQ(Window(*report).qrLocalExportDataBase->fieldCount(), 1);

    struct Size {
        const char* type;
        int dataSize, expected;
    };
    // E.g. WideString 10 gives 11, BCD 19 gives 4, blobs and memos 255, Graphic keeps its size and
    // DateTime gets 0.
    for (const Size& s : {Size{"WideString", 10, 11}, Size{"BCD", 19, 4}, Size{"Blob", 0, 255},
                          Size{"WideMemo", 0, 255}, Size{"Graphic", 7, 7}, Size{"DateTime", 8, 0}})
        EXPECT_EQ(FieldDefSize(s.type, s.dataSize), s.expected) << s.type;
}

TEST(ExportFields, ExcludedNamesIgnoreCase)
{
    // Matching ignores case; the second list pins close names that must still be exported.
    for (const char* name : {"naglowek", "NAGLOWEK", "Naglowek Faktury", "NAGLOWEK_FAKTURY", "Tolvidar_Ver",
                             "IP_TRANSAKCJI", "NaglowekL4", "ADRES_PODATNIKA", "exe_VER"})
        EXPECT_TRUE(IsExcludedExportField(name)) << name;
    for (const char* name : {"naglowek2", "nazwa", "naglowekl5", "ip"})
        EXPECT_FALSE(IsExcludedExportField(name)) << name;
}

TEST_F(ExportWindow, CopyExportWritesEveryFormatReadBack)
{
    query->Open();
    query->SetFilter("ILOSC = 12");
    query->SetFiltered(true);
    report->SetDataSet(query);
    struct Case {
        TDataBaseExportFormat format;
        const char* file;
        std::function<Rows(const QString&)> read;
        Rows expected;
    };
    const auto html = [](const QString& t) { return XmlRows(t, "tr", {"td", "th"}); };
    const auto xls = [](const QString& t) { return XmlRows(t, "Row", {"Cell"}); };
    // Null values are left out of the XML rows.
    const auto xml = [](const QString& t) { return XmlRows(t, "ROW", {"VALUE"}); };
    // Row two has no OPIS cell, because its value is NULL.
    const Rows xmlValues = {kValues[0], {kValues[1][0], "7", "12", "2", "b"}};
    // CSV and HTML expectations have no title row; RTF and the spreadsheets start with kTitles.
    const Case cases[] = {{dbCsvFormat, "a.csv", CsvRows, kRows},
                          {dbHtmlFormat, "a.html", html, kRows},
                          {dbRtfFormat, "a.rtf", RtfRows, Rows{kTitles} + kRows},
                          {dbDocFormat, "b.rtf", RtfRows, Rows{kTitles} + kRows},
                          {dbXlsFormat, "a.xls", xls, Rows{kTitles} + kValues},
                          {dbNativeXlsFormat, "b.xls", xls, Rows{kTitles} + kValues},
                          {dbXmlFormat, "a.xml", xml, xmlValues}};
    // The column "it's" passes the empty-column test, whose local SQL binds the field's name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.file(c.file);
        platform::ScriptedDialogs dialogs;
        dialogs.answerText(path).answerResult(1);
        EXPECT_TRUE(Window(*report).SetExportDataBase(c.format, nullptr, true));
        ASSERT_EQ(dialogs.asked().size(), 2u);
        EXPECT_EQ(dialogs.asked()[1].kind, "openDocument");
        EXPECT_EQ(dialogs.asked()[1].text, path);
        EXPECT_EQ(c.read(ReadText(path)), c.expected);
        EXPECT_TRUE(query->Filtered()) << "the filter is on again after the export";
    }

    // Spreadsheet cells keep their types: numbers are numbers with the column's format.
    const QString sheet = ReadText(dir.file("a.xls"));
    // The CENA value is a Number cell in style n1 rather than the "1234,5000" text.
    EXPECT_TRUE(sheet.contains("<Cell ss:StyleID=\"n1\"><Data ss:Type=\"Number\">1234.5</Data></Cell>"))
        << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("<Style ss:ID=\"n1\"><NumberFormat ss:Format=\"0.0000\"/></Style>"));

    // The columns carry the display formats "#.0000" and "#"; a zero and 0.5 still show their units
    // digit (above: "0" and "0,5000"), in the files as in the spreadsheet's number formats.
    QStringList formats;
    // Six columns: the excluded NAGLOWEK has none.
    for (const TExportColumn& c : Window(*report).LocalColumns())
        formats << c.DisplayFormat;
    EXPECT_EQ(formats, QStringList({"", "#.0000", "#", "#.0000", "", ""}));
    const struct {
        const char *format, *shown;
    } shown[] = {{"#", "0"},      {"#.0000", "0.0000"},     {"#.00", "0.00"},
                 {".00", "0.00"}, {"#,##0.00", "#,##0.00"}, {"'#'#", "'#'0"},
                 {"", ""}};
    // A # standing in the units place becomes 0 ("#.00" gives "0.00", ".00" gets one added), while
    // "#,##0.00" is already shown as is and a quoted '#' stays literal.
    for (const auto& c : shown)
        EXPECT_EQ(ShownNumberFormat(c.format), c.shown) << c.format;
}

TEST_F(ExportWindow, ADataSetWithoutRowsExportsNoColumns)
{
    // No row has a negative ILOSC.
    query->SetSQLText("SELECT * FROM T WHERE ILOSC < 0");
    query->Open();
    report->SetDataSet(query);
    const QString path = dir.file("pusty.csv");
    platform::ScriptedDialogs dialogs;
    dialogs.answerText(path).answerResult(1);
    EXPECT_TRUE(Window(*report).SetExportDataBase(dbCsvFormat, nullptr, false));
    EXPECT_EQ(Window(*report).qrLocalExportDataBase->fieldCount(), 0);
    // With no columns nothing is written, not even a title row.
    EXPECT_EQ(ReadText(path), "");
}

TEST_F(ExportWindow, AFailedExportSaysSoOpensNothingAndShowsTheMainWindowAgain)
{
    shell::TfrmMain main;
    main.show();
    query->Open();
    report->SetDataSet(query);
    const QString path = dir.file("eksport.xls");
    const QByteArray former = "stary plik";
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write(former) == former.size());
    old.close();
    // The disk is full once the new file would outgrow the old one.
    const QString result = testsupport::RunWithFileSizeLimit(former.size(), [&] {
        platform::ScriptedDialogs dialogs;
        // The file that is there is replaced after its question.
        dialogs.answerText(path).answerResult(shell::mrYes).answerResult(1);
        const bool written = Window(*report).SetExportDataBase(dbXlsFormat, &main, false);
        QStringList asked;
        for (const platform::Question& q : dialogs.asked())
            asked << q.kind;
        // The outcome is packed into a string so it is checked outside the size-limited run.
        return QStringLiteral("%1 %2 %3: %4")
            .arg(written)
            .arg(main.isVisible())
            .arg(asked.join(','), dialogs.asked().back().text);
    });
    EXPECT_EQ(result, "0 1 saveFile,message,message: Nie można zapisać pliku " + path + ": "
                          + QStringLiteral("Plik jest za duży"));
    // The failed export left the old file's bytes in place.
    EXPECT_EQ(ReadText(path).toLatin1(), former);

    // A written spreadsheet shows the main window again too.
    platform::ScriptedDialogs dialogs;
    dialogs.answerText(path).answerResult(shell::mrYes);
    EXPECT_TRUE(Window(*report).SetExportDataBase(dbXlsFormat, &main, false));
    EXPECT_TRUE(ReadText(path).startsWith("<?xml"));
    EXPECT_TRUE(main.isVisible());

    // The formats without a writer do nothing.
    EXPECT_FALSE(Window(*report).SetExportDataBase(dbPdfFormat, &main, false));
}

TEST_F(ExportWindow, DirectExportWritesTheFormatOfTheChosenFilter)
{
    query->Open();
    report->SetDataSet(query);
    struct Case {
        int filter;
        const char* file;
        const char* start;
    };
    for (const Case& c : {Case{1, "d.doc", "{\\rtf1"}, Case{2, "d.xls", "<?xml"}, Case{3, "d.html", "<!DOCTYPE html>"},
                          Case{4, "d.csv", "NAZWA,CENA"}, Case{5, "d.xml", "<?xml"}}) {
        SCOPED_TRACE(c.file);
        const QString path = dir.file(c.file);
        platform::ScriptedDialogs dialogs;
        // The filterIndex in the answer picks the format: 1 RTF, 2 spreadsheet, 3 HTML, 4 CSV, 5
        // XML.
        dialogs.answer(platform::Answer{1, path, {{"filterIndex", c.filter}}}).answerResult(1);
        Window(*report).SaveButton()->click();
        ASSERT_EQ(dialogs.asked().size(), 2u);
        // The save dialog is offered filterIndex 2, the spreadsheet filter.
        EXPECT_EQ(dialogs.asked()[0].details.value("filterIndex"), 2) << "the spreadsheet filter comes first";
        EXPECT_EQ(dialogs.asked()[1].kind, "openDocument");
        EXPECT_TRUE(ReadText(path).startsWith(c.start)) << ReadText(path).left(80).toStdString();
    }
    // Unlike the copy export, the direct CSV starts with the title row.
    EXPECT_EQ(CsvRows(ReadText(dir.file("d.csv"))), Rows{kTitles} + kRows);
    // The XML field definition carries SIZE 5, the column's declared length.
    EXPECT_TRUE(ReadText(dir.file("d.xml")).contains("<FIELD NAME=\"it's\" TYPE=\"String\" SIZE=\"5\"/>"));
}

} // namespace
