/*
 * Exercises platform::MemTable, an in-memory table with a single cursor. Fields are declared with
 * addField, createDataSet opens the table, and rows are then appended, walked, edited and posted.
 * The tests cover cursor bounds and how post, cancel, insert, moves and deletes leave the cursor.
 * They also check the Browse, Edit and Insert states, misuse raised as MemTableError, locate
 * options, index order, filters and change signals batched while controls are disabled. The rest
 * covers conversion of values to field types and taking the structure from a QSqlRecord.
 */
#include "platform/MemTable.h"
#include <QSignalSpy>
#include <QSqlField>
#include <QSqlRecord>
#include <gtest/gtest.h>

using platform::FieldType;
using platform::MemTable;
using platform::MemTableError;

namespace {

// Items table with rows (tag, caption, visible) appended in the given order.
std::unique_ptr<MemTable> itemTable(const QList<QVariantList>& rows)
{
    // The rows passed in fill these three fields by position: tag, caption (a string of width 50)
    // and visible.
    auto t = std::make_unique<MemTable>("items");
    t->addField("ITEM_TAG", FieldType::Integer);
    t->addField("ITEM_CAPTION", FieldType::String, 50);
    t->addField("ITEM_VISIBLE", FieldType::SmallInt);
    // createDataSet has to come after the field definitions and before any appendRecord; a table
    // that was never created throws on append.
    t->createDataSet();
    for (const QVariantList& r : rows)
        t->appendRecord(r);
    return t;
}

// The cursor is left past the last row, so callers that need a current row must move it again. The
// lower-case field name shows that lookups ignore case.
QList<int> tags(MemTable& t)
{
    QList<int> out;
    for (t.first(); !t.eof(); t.next())
        out << t.asInteger("item_tag");
    return out;
}

} // namespace

TEST(MemTable, CursorWalksRowsAndReportsBounds)
{
    auto t = itemTable({{1, "a", 1}, {2, "b", 0}, {3, "c", 1}});
    EXPECT_EQ(t->recordCount(), 3);
    EXPECT_EQ(tags(*t), (QList<int>{1, 2, 3}));
    EXPECT_TRUE(t->eof());
    // Walking past the end still leaves recNo on the last row, which is 2 with zero-based
    // numbering.
    EXPECT_EQ(t->recNo(), 2);
    EXPECT_TRUE(t->first());
    EXPECT_TRUE(t->bof());
    EXPECT_FALSE(t->prior());
    EXPECT_TRUE(t->moveTo(1));
    EXPECT_EQ(t->asString("ITEM_CAPTION"), "b");
    // Valid row numbers are 0 to recordCount minus 1, so moveTo(3) on three rows fails.
    EXPECT_FALSE(t->moveTo(3));
    EXPECT_TRUE(t->last());
    EXPECT_TRUE(t->prior());
    EXPECT_EQ(t->asInteger("ITEM_TAG"), 2);

    MemTable empty;
    empty.addField("A", FieldType::Integer);
    empty.createDataSet();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    // An empty table is at both bof and eof with recNo -1, and reading a field there gives null
    // instead of throwing.
    EXPECT_EQ(empty.recNo(), -1);
    EXPECT_FALSE(empty.first());
    EXPECT_TRUE(empty.isNull("A"));
}

TEST(MemTable, EditPostCancelInsertDelete)
{
    auto t = itemTable({{1, "a", 1}, {2, "b", 0}});
    t->moveTo(1);
    t->edit();
    EXPECT_EQ(t->state(), MemTable::State::Edit);
    t->setValue("item_caption", "B2");
    EXPECT_EQ(t->asString("ITEM_CAPTION"), "B2");
    // cancel brings back the value the row had before edit.
    t->cancel();
    EXPECT_EQ(t->asString("ITEM_CAPTION"), "b");

    t->edit();
    t->setValue("ITEM_VISIBLE", "1"); // text converted to the field's type
    t->post();
    EXPECT_EQ(t->value("ITEM_VISIBLE"), QVariant(1));

    t->first();
    t->insert(); // before the current row
    t->setValue("ITEM_TAG", 0);
    t->next(); // moving posts
    EXPECT_EQ(tags(*t), (QList<int>{0, 1, 2}));

    // A row that is appended and then cancelled is dropped, so the count stays at 3.
    t->append();
    t->setValue("ITEM_TAG", 9);
    t->cancel();
    EXPECT_EQ(t->recordCount(), 3);

    t->moveTo(1);
    t->deleteRecord();
    EXPECT_EQ(t->asInteger("ITEM_TAG"), 2); // the next row becomes current
    t->deleteRecord();
    EXPECT_EQ(t->asInteger("ITEM_TAG"), 0); // the last row removed: the one before it
    EXPECT_EQ(tags(*t), (QList<int>{0}));
}

TEST(MemTable, MisuseThrows)
{
    auto t = itemTable({{1, "a", 1}});
    EXPECT_THROW(t->setValue("ITEM_TAG", 5), MemTableError); // browse state
    EXPECT_THROW(t->value("NO_SUCH_FIELD"), MemTableError);
    t->edit();
    EXPECT_THROW(t->setValue("ITEM_VISIBLE", 70000), MemTableError); // out of small-integer range
    // Text that cannot be converted to Integer throws rather than being stored as null.
    EXPECT_THROW(t->setValue("ITEM_TAG", "abc"), MemTableError);
    t->cancel();
    EXPECT_THROW(t->addField("item_tag", FieldType::String), MemTableError); // duplicate ignoring case

    MemTable req("req");
    // The last member marks KEY as required, which is checked when the row is posted.
    req.addField({"KEY", FieldType::Integer, 0, platform::FieldKind::Data, true});
    req.createDataSet();
    req.append();
    try {
        req.post();
        FAIL() << "post without a required value";
    } catch (const MemTableError& e) {
        EXPECT_TRUE(e.message().contains("KEY"));
    }
    // A failed post keeps the Insert state and the pending row, so the missing value can still be
    // filled in and posted.
    EXPECT_EQ(req.state(), MemTable::State::Insert);
    req.setValue("KEY", 1);
    req.post();
    EXPECT_EQ(req.recordCount(), 1);

    // A default-constructed table that never had createDataSet called is closed, so append throws.
    MemTable closed;
    EXPECT_THROW(closed.append(), MemTableError);
}

TEST(MemTable, EditOnEmptyTableAppends)
{
    auto t = itemTable({});
    // edit on an empty table switches to Insert instead of failing, so the post adds the first
    // row.
    t->edit();
    EXPECT_EQ(t->state(), MemTable::State::Insert);
    t->post();
    EXPECT_EQ(t->recordCount(), 1);
}

TEST(MemTable, LocateByOneOrMoreFields)
{
    // The captions differ only in case and in Polish letters, so exact, case-insensitive and
    // prefix searches each pick a different row.
    auto t = itemTable({{1, "Zażółć", 1}, {2, "Gęślą", 0}, {3, "gęś", 1}, {4, "Gęślą", 1}});
    struct Case {
        QStringList fields;
        QVariantList values;
        int options;
        int tag;
    };
    // Each case gives fields, values, options and the expected tag, where 0 means not found.
    // Lower-case "gęślą" finds nothing exactly but finds tag 2 with CaseInsensitive. With
    // PartialKey, "Gęś" finds tag 2 as the first prefix match, while "gęś" finds tag 3 because
    // case counts. The text "3" matches Integer 3 after conversion. "abc" and a null value find
    // nothing rather than throwing.
    const Case cases[] = {
        {{"ITEM_TAG"}, {3}, 0, 3},
        {{"item_tag"}, {"3"}, 0, 3},
        {{"ITEM_CAPTION"}, {"gęślą"}, 0, 0},
        {{"ITEM_CAPTION"}, {"gęślą"}, MemTable::CaseInsensitive, 2},
        {{"ITEM_CAPTION"}, {"Gęś"}, MemTable::PartialKey, 2},
        {{"ITEM_CAPTION"}, {"gęś"}, MemTable::PartialKey, 3},
        {{"ITEM_CAPTION"}, {"ZAŻ"}, MemTable::PartialKey | MemTable::CaseInsensitive, 1},
        {{"ITEM_CAPTION", "ITEM_VISIBLE"}, {"Gęślą", 1}, 0, 4},
        {{"ITEM_TAG"}, {"abc"}, 0, 0},
        {{"ITEM_CAPTION"}, {QVariant()}, 0, 0},
    };
    for (const Case& c : cases) {
        // Every case starts on row 1 (tag 2), so the check below can show that a failed locate
        // leaves the cursor where it was.
        t->moveTo(1);
        const bool found = t->locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.tag != 0) << c.fields.join(';').toStdString() << " "
                                     << c.values.value(0).toString().toStdString();
        EXPECT_EQ(t->asInteger("ITEM_TAG"), found ? c.tag : 2) << "cursor stays when not found";
    }
}

TEST(MemTable, IndexOrderIsStableAndFollowsEdits)
{
    auto t = itemTable({{3, "b", 1}, {1, "B", 0}, {2, "a", 1}, {4, QVariant(), 0}, {5, "a", 0}});
    // The rows (3 b, 1 B, 2 a, 4 null, 5 a) sort as tags 4, 2, 5, 1, 3.
    t->setIndexFieldNames("ITEM_CAPTION");
    EXPECT_EQ(tags(*t),
              (QList<int>{4, 2, 5, 1, 3})); // null first; ignoring case, then capitals first; ties keep insertion order
    // Index names are separated by semicolons and matched ignoring case. The visible-0 rows (tags
    // 1, 4, 5) come first by tag, then the visible-1 rows (tags 2, 3).
    t->setIndexFieldNames("item_visible;ITEM_TAG");
    EXPECT_EQ(tags(*t), (QList<int>{1, 4, 5, 2, 3}));
    t->locate({"ITEM_TAG"}, {1});
    t->edit();
    t->setValue("ITEM_VISIBLE", 1);
    // Posting visible 1 for tag 1 moves it into the second group. The order becomes 4, 5, 1, 2, 3,
    // so the row it followed is now at recNo 2.
    t->post();
    EXPECT_EQ(t->asInteger("ITEM_TAG"), 1) << "the cursor follows the posted row";
    EXPECT_EQ(t->recNo(), 2);
    // An empty list of index names goes back to insertion order.
    t->setIndexFieldNames("");
    EXPECT_EQ(tags(*t), (QList<int>{3, 1, 2, 4, 5}));
    EXPECT_THROW(t->setIndexFieldNames("NOPE"), MemTableError);
}

TEST(MemTable, FilterHidesRowsAndCounts)
{
    auto t = itemTable({{1, "a", 1}, {2, "b", 0}, {3, "c", 1}, {4, "d", 0}});
    // The filter receives the table itself and reads the row being tested through it.
    t->setFilter([](const MemTable& m) { return m.asInteger("ITEM_VISIBLE") == 1; });
    EXPECT_EQ(t->recordCount(), 4) << "not filtered yet";
    t->setFiltered(true);
    EXPECT_EQ(t->recordCount(), 2);
    EXPECT_EQ(tags(*t), (QList<int>{1, 3}));
    EXPECT_FALSE(t->locate({"ITEM_TAG"}, {2}));
    t->first();
    t->edit();
    t->setValue("ITEM_VISIBLE", 0);
    // Posting a change that fails the filter hides the row at once, and the cursor moves on to the
    // next visible row, tag 3.
    t->post();
    EXPECT_EQ(t->recordCount(), 1);
    EXPECT_EQ(t->asInteger("ITEM_TAG"), 3);
    t->append();
    t->setValue("ITEM_TAG", 5);
    t->setValue("ITEM_VISIBLE", 1);
    // A new row that passes the filter shows in the filtered view as soon as it is posted.
    t->post();
    EXPECT_EQ(tags(*t), (QList<int>{3, 5}));
    t->setFiltered(false);
    // Turning the filter off counts every row again, including the one hidden by the edit.
    EXPECT_EQ(t->recordCount(), 5);
}

TEST(MemTable, DisabledControlsSendOneChangeAtTheEnd)
{
    auto t = itemTable({});
    QSignalSpy data(t.get(), &MemTable::dataChanged);
    QSignalSpy current(t.get(), &MemTable::currentChanged);
    // The calls nest: after two disableControls it takes two enableControls before signals are
    // sent again.
    t->disableControls();
    t->disableControls();
    for (int i = 0; i < 10; ++i)
        t->appendRecord({i, "x", 1});
    t->first();
    t->next();
    t->enableControls();
    // After one enableControls the table is still disabled and no signal has gone out.
    EXPECT_TRUE(t->controlsDisabled());
    EXPECT_EQ(data.count(), 0);
    t->enableControls();
    EXPECT_FALSE(t->controlsDisabled());
    // Ten appends and two moves made while disabled collapse into one dataChanged, and the moves
    // send no currentChanged.
    EXPECT_EQ(data.count(), 1);
    EXPECT_EQ(current.count(), 0);
    t->next();
    EXPECT_EQ(current.count(), 1);
    t->enableControls(); // unbalanced: nothing happens
    EXPECT_EQ(data.count(), 1);
}

TEST(MemTable, ValuesConvertToFieldTypes)
{
    MemTable t;
    t.addField("S", FieldType::String, 10);
    t.addField("I", FieldType::Integer);
    t.addField("B", FieldType::Boolean);
    t.addField("F", FieldType::Float);
    t.addField("D", FieldType::Date);
    t.addField("DT", FieldType::DateTime);
    t.createDataSet();
    // Each value is given in another form and converted to its field. The double 12.5 becomes the
    // text "12.5" and an empty string for Integer becomes null. "1" becomes true, and "1,5" with a
    // comma reads as 1.5. ISO date and date-time texts are parsed.
    t.appendRecord({12.5, "", "1", "1,5", "2022-07-06", "2022-07-06 14:05:00"});
    EXPECT_EQ(t.value("S"), QVariant("12.5"));
    EXPECT_TRUE(t.isNull("I"));
    // A null field reads as 0 through asInteger.
    EXPECT_EQ(t.asInteger("I"), 0);
    EXPECT_TRUE(t.asBoolean("B"));
    EXPECT_EQ(t.asString("B"), "True");
    EXPECT_DOUBLE_EQ(t.asFloat("F"), 1.5);
    EXPECT_EQ(t.value("D"), QVariant(QDate(2022, 7, 6)));
    EXPECT_EQ(t.value("DT").toDateTime(), QDateTime(QDate(2022, 7, 6), QTime(14, 5)));
    EXPECT_EQ(t.asString("DT"), "2022-07-06 14:05:00");
}

TEST(MemTable, StructureFromQueryRecordAndCopies)
{
    QSqlRecord rec;
    QSqlField key("KLUCZ", QMetaType(QMetaType::Int));
    key.setRequiredStatus(QSqlField::Required);
    rec.append(key);
    QSqlField name("NAZWA", QMetaType(QMetaType::QString));
    name.setLength(40);
    rec.append(name);
    rec.append(QSqlField("CENA", QMetaType(QMetaType::Double)));
    rec.append(QSqlField("KIEDY", QMetaType(QMetaType::QDateTime)));
    MemTable t("t");
    // Types follow each QSqlField's meta type: Int to Integer, QString to String with its length
    // as size, Double to Float and QDateTime to DateTime. Required status becomes required.
    t.setStructureFrom(rec);
    ASSERT_EQ(t.fieldCount(), 4);
    EXPECT_EQ(t.fieldDefs()[0].type, FieldType::Integer);
    EXPECT_TRUE(t.fieldDefs()[0].required);
    EXPECT_EQ(t.fieldDefs()[1].type, FieldType::String);
    EXPECT_EQ(t.fieldDefs()[1].size, 40);
    EXPECT_EQ(t.fieldDefs()[2].type, FieldType::Float);
    EXPECT_EQ(t.fieldDefs()[3].type, FieldType::DateTime);
    EXPECT_EQ(platform::fieldTypeName(FieldType::FMTBcd), "FMTBcd");

    t.createDataSet();
    // Three values are given for four fields, and the row is still accepted.
    t.appendRecord({1, "x", 2.5});
    MemTable copy("copy");
    // The copy gets the source's structure and rows but keeps its own name.
    copy.copyFrom(t);
    EXPECT_EQ(copy.recordCount(), 1);
    EXPECT_EQ(copy.asString("NAZWA"), "x");
    EXPECT_EQ(copy.name(), "copy");
}
