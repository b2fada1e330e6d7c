/*
 * Tests how MemTable saves and loads XML in a DATAPACKET form. METADATA lists each field with its
 * type code and width, and ROWDATA holds one ROW per record with one attribute per non-null value.
 * The tests check a round trip of every field type, the exact text written and a hand-written
 * fixture. They also check tolerant date and time forms, and that bad files are refused. A failed
 * load must leave fields, rows, index and cursor as they were, and a failed save must leave the
 * file on disk byte for byte unchanged.
 */
#include "platform/MemTable.h"
#include "TestSupport.h"
#include <QDateTime>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using platform::FieldType;
using platform::MemTable;
using platform::MemTableError;

namespace {

// The fixture beside this source file; also found when the test runs without TOLVIDAR_SOURCE_DIR.
QString fixture(const QString& name)
{
    // The support path is used when that file exists. Otherwise __FILE__ is taken relative to two
    // folders above the test executable, and the fixtures folder beside it is used.
    const QString path = testsupport::fixturePath("platform", name);
    if (QFileInfo::exists(path))
        return path;
    const QDir buildRoot(QCoreApplication::applicationDirPath() + "/../..");
    return QFileInfo(buildRoot.filePath(QStringLiteral(__FILE__))).dir().filePath("fixtures/" + name);
}

// There is one sample per field type, with characters that must survive XML escaping and encoding:
// quotes, angle brackets, ampersand, Polish letters, CR, LF and tab. The samples also include an
// int64 beyond 32 bits, a time with milliseconds, and binary data with zero and 0xFF bytes. The
// explicit lengths keep the leading zero byte, which would otherwise end the C string.
const QList<QPair<FieldType, QVariant>> everyType = {
    {FieldType::String, QStringLiteral("Zażółć gęślą jaźń \"<&>\"")},
    {FieldType::WideString, QStringLiteral("ŁÓDŹ ąę")},
    {FieldType::SmallInt, -12},
    {FieldType::Integer, 2000000000},
    {FieldType::LargeInt, Q_INT64_C(9000000000123)},
    {FieldType::Boolean, true},
    {FieldType::Float, 1234.5678},
    {FieldType::Currency, 19.99},
    {FieldType::FMTBcd, 0.1},
    {FieldType::Date, QDate(2022, 7, 6)},
    {FieldType::Time, QTime(14, 5, 0, 250)},
    {FieldType::DateTime, QDateTime(QDate(2022, 7, 6), QTime(14, 5))},
    {FieldType::Memo, QStringLiteral("wiersz 1\r\nwiersz 2\tźdźbło")},
    {FieldType::WideMemo, QStringLiteral("ĄĆĘŁŃÓŚŹŻ\n")},
    {FieldType::Blob, QByteArray("\x00\x01\xff binary", 10)},
    {FieldType::Graphic, QByteArray("\x89PNG\r\n", 6)},
};

std::unique_ptr<MemTable> everyTypeTable()
{
    auto table = std::make_unique<MemTable>("all");
    MemTable& t = *table;
    // Names are "F_" plus the type name. String types get width 40, FMTBcd gets 4 and the rest 0,
    // so the round trip can compare sizes.
    for (int i = 0; i < everyType.size(); ++i)
        t.addField("F_" + platform::fieldTypeName(everyType[i].first), everyType[i].first,
                   everyType[i].first == FieldType::String || everyType[i].first == FieldType::WideString ? 40
                   : everyType[i].first == FieldType::FMTBcd                                              ? 4
                                                                                                          : 0);
    t.createDataSet();
    QVariantList values;
    for (const auto& e : everyType)
        values << e.second;
    t.appendRecord(values);
    // The second row has every field null, to show that absent values stay absent.
    t.appendRecord({}); // every field null
    return table;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, which the bad-files test treats as
    // failure.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // In a void helper, a failing ASSERT only returns from the helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(MemTableXml, EveryFieldTypeSurvivesARoundTrip)
{
    testsupport::TempDir tmp;
    const auto srcTable = everyTypeTable();
    const MemTable& src = *srcTable;
    // Saving works on a const table, so saving does not change the table.
    src.saveToFile(tmp.file("all.xml"));

    MemTable back("back");
    back.loadFromFile(tmp.file("all.xml"));
    ASSERT_EQ(back.fieldCount(), src.fieldCount());
    for (int i = 0; i < src.fieldCount(); ++i) {
        EXPECT_EQ(back.fieldDefs()[i].name, src.fieldDefs()[i].name);
        EXPECT_EQ(back.fieldDefs()[i].type, src.fieldDefs()[i].type) << i;
        EXPECT_EQ(back.fieldDefs()[i].size, src.fieldDefs()[i].size) << i;
    }
    ASSERT_EQ(back.recordCount(), 2);
    back.first();
    // Values are compared exactly, so doubles, the date-times and the 250 ms time must come back
    // equal, not just close.
    for (int i = 0; i < everyType.size(); ++i)
        EXPECT_EQ(back.value(i), everyType[i].second) << platform::fieldTypeName(everyType[i].first).toStdString();
    back.next();
    for (int i = 0; i < everyType.size(); ++i)
        EXPECT_FALSE(back.value(i).isValid()) << "null kept in " << i;
}

TEST(MemTableXml, WritesTheDataPacketForm)
{
    MemTable t("boot");
    t.addField("SERVER_WINDOWS_ON", FieldType::SmallInt);
    t.addField("APP_FOLDER", FieldType::String, 500);
    t.addField("KWOTA", FieldType::Currency);
    t.addField("DT", FieldType::DateTime);
    t.addField("D", FieldType::Date);
    t.addField("CALC", FieldType::Integer);
    // The table is closed so the definitions can be replaced. Re-adding them with CALC marked
    // Calculated makes the writer leave CALC out of both FIELDS and ROW.
    t.close();
    auto defs = t.fieldDefs();
    defs.last().kind = platform::FieldKind::Calculated;
    t.clearFields();
    for (const auto& d : defs)
        t.addField(d);
    t.createDataSet();
    // The null APP_FOLDER gets no ROW attribute. SmallInt is written as i2 and String carries
    // WIDTH, while Currency becomes r8 with SUBTYPE Money. DateTime is written as
    // yyyymmddThh:mm:ss directly followed by three millisecond digits, Date as yyyymmdd, and the
    // text ends with a newline.
    t.appendRecord({1, QVariant(), 12.5, QDateTime(QDate(2022, 7, 6), QTime(14, 5)), QDate(2022, 7, 6), 7});
    const QString xml = QString::fromUtf8(t.saveToXml());
    EXPECT_EQ(xml, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                   "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                   "<FIELD attrname=\"SERVER_WINDOWS_ON\" fieldtype=\"i2\"/>"
                   "<FIELD attrname=\"APP_FOLDER\" fieldtype=\"string\" WIDTH=\"500\"/>"
                   "<FIELD attrname=\"KWOTA\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>"
                   "<FIELD attrname=\"DT\" fieldtype=\"dateTime\"/>"
                   "<FIELD attrname=\"D\" fieldtype=\"date\"/>"
                   "</FIELDS><PARAMS/></METADATA><ROWDATA>"
                   "<ROW SERVER_WINDOWS_ON=\"1\" KWOTA=\"12.5\" DT=\"20220706T14:05:00000\" D=\"20220706\"/>"
                   "</ROWDATA></DATAPACKET>\n");
}

TEST(MemTableXml, ReadsAHandWrittenBootFile)
{
    MemTable boot("boot");
    boot.loadFromFile(fixture("boot.xml"));
    // The fixture has 15 fields; field 0 is SmallInt and field 2 has width 20.
    EXPECT_EQ(boot.fieldCount(), 15);
    EXPECT_EQ(boot.fieldDefs()[0].type, FieldType::SmallInt);
    EXPECT_EQ(boot.fieldDefs()[2].size, 20);
    EXPECT_EQ(boot.fieldDefs()[14].name, "PATH_TO_FIREBIRD_GBAK");
    ASSERT_EQ(boot.recordCount(), 1);
    EXPECT_EQ(boot.asInteger("SERVER_WINDOWS_ON"), 0);
    EXPECT_EQ(boot.asInteger("SERVER_LINUX_ON"), 1);
    // Backslashes and the ampersand come back as plain characters.
    EXPECT_EQ(boot.asString("UNC_PATH_TO_USERS"), "\\\\srv\\dane");
    EXPECT_EQ(boot.asString("PATH_TO_TOLVIDAR_BI"), "\\\\srv\\dane\\RAPORT\\Księgowość & płace");
    EXPECT_TRUE(boot.isNull("PATH_TO_USERS_WINDOWS"));
    // No field named RowState exists after the load.
    EXPECT_FALSE(boot.hasField("RowState"));
}

TEST(MemTableXml, ReadsDateAndTimeFormsTolerantly)
{
    struct Case {
        const char* type;
        const char* text;
        QVariant expected;
    };
    // Each case gives a type code, attribute text and the expected value. Dates may have dashes or
    // not. "14:05:00000" is 0 seconds and 000 ms, and ".5" is 500 ms. A dateTime with only a date
    // gets midnight. Boolean text ignores case, and r8 accepts an exponent.
    const Case cases[] = {
        {"date", "20220706", QDate(2022, 7, 6)},
        {"date", "2022-07-06", QDate(2022, 7, 6)},
        {"dateTime", "20220706T14:05:00000", QDateTime(QDate(2022, 7, 6), QTime(14, 5))},
        {"dateTime", "20220706T14:05:07", QDateTime(QDate(2022, 7, 6), QTime(14, 5, 7))},
        {"dateTime", "2022-07-06T14:05:07.5", QDateTime(QDate(2022, 7, 6), QTime(14, 5, 7, 500))},
        {"dateTime", "20220706", QDateTime(QDate(2022, 7, 6), QTime(0, 0))},
        {"time", "14:05:00250", QTime(14, 5, 0, 250)},
        {"time", "14:05", QTime(14, 5)},
        {"boolean", "true", true},
        {"boolean", "FALSE", false},
        {"r8", "1.5E+20", 1.5e20},
    };
    for (const Case& c : cases) {
        // Each case is wrapped in a minimal packet with a single field V and one row.
        const QByteArray xml = QByteArray("<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                                          "<FIELD attrname=\"V\" fieldtype=\"")
                               + c.type + "\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW V=\"" + c.text
                               + "\"/></ROWDATA></DATAPACKET>";
        MemTable t;
        t.loadFromXml(xml);
        EXPECT_EQ(t.value("V"), c.expected) << c.type << " " << c.text;
    }
}

TEST(MemTableXml, BadFilesNameTheFileAndLeaveTheTable)
{
    testsupport::TempDir tmp;
    const QByteArray good = readAll(fixture("boot.xml"));
    ASSERT_FALSE(good.isEmpty());
    // Each file breaks loading in a different way: cut in half, non-XML text, another root
    // element, no METADATA, an unparsable SmallInt value, an unknown field type or zero bytes.
    // missing.xml is never written.
    writeFile(tmp.file("truncated.xml"), good.left(good.size() / 2));
    writeFile(tmp.file("text.xml"), "to nie jest XML");
    writeFile(tmp.file("other.xml"), "<?xml version=\"1.0\"?><html><body/></html>");
    writeFile(tmp.file("nofields.xml"), "<DATAPACKET Version=\"2.0\"><ROWDATA/></DATAPACKET>");
    writeFile(tmp.file("badvalue.xml"), QByteArray(good).replace("SERVER_LINUX_ON=\"1\"", "SERVER_LINUX_ON=\"x\""));
    writeFile(tmp.file("badtype.xml"), QByteArray(good).replace("fieldtype=\"i2\"", "fieldtype=\"nested\""));
    writeFile(tmp.file("empty.xml"), "");
    // Nested 200,000 deep: refused at once, where the element path used to be rebuilt at every level.
    writeFile(tmp.file("deep.xml"), "<DATAPACKET>" + QByteArray("<a>").repeated(200000)
                                        + QByteArray("</a>").repeated(200000) + "</DATAPACKET>");

    MemTable boot("boot");
    // The good state that every failed load must keep: 15 fields, one row, an index on SERVER_TYPE
    // and the cursor on that row.
    boot.loadFromXml(good);
    boot.setIndexFieldNames("SERVER_TYPE");
    for (const char* name : {"truncated.xml", "text.xml", "other.xml", "nofields.xml", "badvalue.xml", "badtype.xml",
                             "empty.xml", "missing.xml", "deep.xml"}) {
        try {
            boot.loadFromFile(tmp.file(name));
            ADD_FAILURE() << name << " was read";
        } catch (const MemTableError& e) {
            // The error message has to name the full path of the file that failed.
            EXPECT_TRUE(e.message().contains(tmp.file(name))) << e.what();
            if (QByteArray(name) == "deep.xml") {
                EXPECT_TRUE(e.message().contains("zagnieżdżone głębiej niż 32")) << e.what();
            }
        }
        EXPECT_EQ(boot.fieldCount(), 15) << name;
        EXPECT_EQ(boot.recordCount(), 1) << name;
        EXPECT_EQ(boot.asString("SERVER_TYPE"), "Linux") << name;
        EXPECT_EQ(boot.indexFieldNames(), "SERVER_TYPE");
    }
}

TEST(MemTableXml, FailedSaveKeepsTheOldFile)
{
    testsupport::TempDir tmp;
    const QString path = tmp.file("boot.xml");
    MemTable t("t");
    t.addField("A", FieldType::Integer);
    t.createDataSet();
    t.appendRecord({1});
    t.saveToFile(path);
    const QByteArray before = readAll(path);

    MemTable bad("bad");
    bad.addField("COUNT(*)", FieldType::Integer); // no XML attribute can carry this name
    bad.createDataSet();
    bad.appendRecord({3});
    EXPECT_THROW(bad.saveToFile(path), MemTableError);
    // The failed save left the earlier file byte for byte as it was.
    EXPECT_EQ(readAll(path), before);

    try {
        // Saving into folders that do not exist fails rather than creating them, and the error
        // names the file.
        t.saveToFile(tmp.file("no/such/folder/boot.xml"));
        FAIL() << "saved into a missing folder";
    } catch (const MemTableError& e) {
        EXPECT_TRUE(e.message().contains("boot.xml"));
    }
}
