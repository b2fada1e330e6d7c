// Snapshots of data sets: written from an open data set, read back into a data set that has no
// database, and refused whole when damaged.
#include "DataSetFixture.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DataSnapshot.h"
#include <gtest/gtest.h>

using namespace datatest;

namespace {

// Each test starts with a new database file in its own temporary directory and with source open on
// table T. T's three rows hold every column kind, then a NULL text with all other columns NULL,
// then an empty text with I = -1.
class DataSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseTestOdbcConfig();
        Exec(db, {"CREATE TABLE T (S VARCHAR(20), I INTEGER, B BIGINT, F DOUBLE, D DATE, TM TIME, TS TIMESTAMP, "
                  "M TEXT, BL BLOB, BO BIT)",
                  "INSERT INTO T VALUES ('Zażółć', 7, 9000000000, 2.5, '2024-02-29', '23:59:59', "
                  "'2024-05-01 10:00:00.123', 'długi tekst', X'00FF', 1)",
                  "INSERT INTO T (S) VALUES (NULL)", "INSERT INTO T (S, I) VALUES ('', -1)"});
        source.SetConnectionString(OdbcString(db));
        source.SetTableName("T");
        source.Open();
    }
    // Every row of a data set: its values.
    static QList<QList<QVariant>> Rows(TDataSet& ds)
    {
        QList<QList<QVariant>> rows;
        // Walking the rows moves the data set's cursor and leaves it at Eof; an empty data set
        // gives an empty list.
        for (ds.First(); !ds.Eof(); ds.Next()) {
            QList<QVariant> row;
            for (int i = 0; i < ds.FieldCount(); ++i)
                row << ds.FieldValue(i);
            rows << row;
        }
        return rows;
    }
    // tmp is declared before db because members are initialised in declaration order and db's
    // initialiser calls tmp.file; source, declared last, is destroyed first.
    testsupport::TempDir tmp;
    QString db = tmp.file("snap.db");
    TADOTable source;
};

} // namespace

TEST_F(DataSnapshotTest, ADataSetOnItsSnapshotHasTheFieldsAndRowsOfTheOriginal)
{
    const QByteArray bytes = TDataSnapshot::Write(source);
    TADOTable copy;
    copy.LoadFromSnapshot(TDataSnapshot::Read(bytes));
    ASSERT_TRUE(copy.Active());
    ASSERT_EQ(copy.FieldCount(), source.FieldCount());
    for (int i = 0; i < copy.FieldCount(); ++i) {
        EXPECT_EQ(copy.Fields(i)->FieldName(), source.Fields(i)->FieldName());
        EXPECT_EQ(copy.Fields(i)->DataType(), source.Fields(i)->DataType());
    }
    const QList<QList<QVariant>> original = Rows(source);
    const QList<QList<QVariant>> back = Rows(copy);
    ASSERT_EQ(back.size(), 3);
    for (int r = 0; r < back.size(); ++r)
        for (int i = 0; i < copy.FieldCount(); ++i) {
            // Nullness is compared apart from the text because the NULL S of the second row and
            // the empty S of the third both give an empty toString.
            EXPECT_EQ(back[r][i].isNull(), original[r][i].isNull()) << r << " " << i;
            if (!original[r][i].isNull()) {
                EXPECT_EQ(back[r][i].toString(), original[r][i].toString()) << r << " " << i;
            }
        }
    EXPECT_EQ(back[0][7].toString(), "długi tekst");
    // The length 2 is given because the literal starts with a zero byte, which would otherwise end
    // the array at once.
    EXPECT_EQ(back[0][8].toByteArray(), QByteArray("\x00\xff", 2));
    // Filtered, closed and opened again: still the snapshot; a connection string ends it.
    copy.SetFilter("I = 7");
    copy.SetFiltered(true);
    // Only the first row has I = 7; the other two hold NULL and -1.
    EXPECT_EQ(copy.RecordCount(), 1);
    copy.Close();
    copy.Open();
    EXPECT_EQ(copy.RecordCount(), 1);
    copy.Close();
    copy.SetConnectionString(OdbcString(db));
    EXPECT_FALSE(copy.HasSnapshot());
}

TEST_F(DataSnapshotTest, ADamagedSnapshotIsRefusedWhole)
{
    const QByteArray bytes = TDataSnapshot::Write(source);
    ASSERT_NO_THROW(TDataSnapshot::Read(bytes));
    // Every proper prefix, from no bytes at all to one byte short, must be refused.
    for (qsizetype n = 0; n < bytes.size(); ++n)
        EXPECT_THROW(TDataSnapshot::Read(bytes.left(n)), ESnapshotError) << n;
    const auto changed = [&](qsizetype at, QByteArray with) {
        QByteArray b = bytes;
        b.replace(at, with.size(), with);
        return b;
    };
    const qsizetype firstRow = bytes.indexOf(QByteArray("\x01\x01", 2)); // the row marker, the first value's kind
    // changed overwrites bytes in place, so the first five cases keep the snapshot's length and
    // differ only in content, while the last one adds a byte after a whole snapshot.
    for (const QByteArray& damaged :
         {changed(0, "X"), changed(6, "\x02"), changed(7, "\xff\xff\xff\x7f"), changed(firstRow + 1, "\x09"),
          changed(firstRow + 2, "\xff\xff\xff\xff"), bytes + "x"})
        EXPECT_THROW(TDataSnapshot::Read(damaged), ESnapshotError);
}
