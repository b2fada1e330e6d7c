// The builder widget over a real SQLite database reached through the SQLite ODBC driver:
// the table and field lists, and what the user does on the canvas and the pages.
#include "DataSetFixture.h"
#include "OpenWatch.h"
#include "platform/data/ADOConnection.h"
#include "platform/data/DataSet.h"
#include "query/QueryCanvas.h"
#include "query/QueryDatabase.h"
#include "query/QueryGrids.h"
#include "query/VisualQuery.h"
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace query;

namespace {

// Turns a QString into a std::string so gtest prints failed values as text.
std::string S(const QString& s)
{
    return s.toStdString();
}

// Each test gets a fresh SQLite file in a temporary directory with three tables, one whose table
// and column names hold spaces and Polish letters, and a TatADODatabase on an ODBC connection to
// it.
class VisualQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        datatest::UseTestOdbcConfig();
        datatest::Exec(file,
                       {"CREATE TABLE ORDERS (ID INTEGER, CUSTOMER_ID INTEGER, AMOUNT DOUBLE, REGION VARCHAR(10))",
                        "CREATE TABLE CUSTOMERS (ID INTEGER, NAME VARCHAR(40), REGION VARCHAR(10))",
                        "CREATE TABLE \"Pozycje zamówień\" (ID INTEGER, ZAMOWIENIE INTEGER, \"Ilość sztuk\" INTEGER)"});
        connection.SetConnectionString(datatest::OdbcString(file));
        database.SetConnection(&connection);
    }
    // Closes the connection before the members, the temporary directory among them, are destroyed.
    void TearDown() override { connection.Close(); }

    // Press, release, double click and release, as a mouse sends them.
    static void DoubleClick(QWidget* w, QPoint at)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
        QTest::mouseDClick(w, Qt::LeftButton, {}, at);
        QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    }

    // The middle of a field's row in its box's list.
    static QPoint RowCentre(TQueryTableBox* box, const QString& field)
    {
        return box->Fields()->visualItemRect(box->FieldItem(field)).center();
    }

    // tmp must stay declared before file, whose initializer asks it for a path; database, declared
    // after connection, is destroyed before it.
    testsupport::TempDir tmp;
    QString file = tmp.file("builder.db");
    TADOConnection connection;
    TatADODatabase database;
};

TEST_F(VisualQueryTest, TablesAndFieldsOfTheDatabase)
{
    EXPECT_EQ(database.TableNames(), QStringList({"CUSTOMERS", "ORDERS", "Pozycje zamówień"}));
    EXPECT_EQ(database.FieldNames("Pozycje zamówień"), QStringList({"ID", "ZAMOWIENIE", "Ilość sztuk"}));
    // Names with a space or a non-ASCII letter are written quoted; a plain upper-case name is left
    // as it is.
    EXPECT_EQ(database.SQLTableName("Pozycje zamówień"), "\"Pozycje zamówień\"");
    EXPECT_EQ(database.SQLFieldName("Ilość sztuk"), "\"Ilość sztuk\"");
    EXPECT_EQ(database.SQLFieldName("NAME"), "NAME");

    // A database with no connection set throws on its first query.
    TatADODatabase none;
    EXPECT_THROW(none.TableNames(), EDatabaseError);
}

TEST_F(VisualQueryTest, AddTablesTickFieldsAndJoinThem)
{
    TatVisualQuery w;
    w.resize(1200, 800);
    w.SetDatabase(&database);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The spy starts before any edit so that every change notice is counted.
    QSignalSpy changes(&w, &TatVisualQuery::MetaSQLChanged);
    ASSERT_EQ(w.TableList()->count(), 3);

    // ORDERS dropped from the table list onto the canvas, CUSTOMERS double-clicked in it.
    QMimeData mime;
    mime.setData(TableMimeType, "ORDERS");
    QDragEnterEvent enter(QPoint(60, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.Canvas(), &enter);
    // The drop is sent only once the canvas has accepted the drag entry.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(60, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.Canvas(), &drop);
    QListWidget* list = w.TableList();
    // A double click on the first list entry adds CUSTOMERS, the second table.
    DoubleClick(list->viewport(), list->visualItemRect(list->item(0)).center());
    ASSERT_EQ(w.MetaSQL().Tables.size(), 2);
    EXPECT_EQ(w.MetaSQL().Tables[0].Position, QPoint(40, 40));
    TQueryTableBox* orders = w.Canvas()->BoxOf("ORDERS");
    TQueryTableBox* customers = w.Canvas()->BoxOf("CUSTOMERS");
    ASSERT_TRUE(orders && customers);
    EXPECT_EQ(orders->Fields()->count(), 5); // "*" and the four fields

    // AMOUNT ticked by a double click on its row, NAME by its tick box.
    DoubleClick(orders->Fields()->viewport(), RowCentre(orders, "AMOUNT"));
    customers->FieldItem("NAME")->setCheckState(Qt::Checked);

    // CUSTOMER_ID dragged onto CUSTOMERS.ID.
    QWidget* from = orders->Fields()->viewport();
    const QPoint start = RowCentre(orders, "CUSTOMER_ID");
    // The target is mapped through global coordinates into the viewport where the drag starts, as
    // every mouse event goes to that widget.
    const QPoint target = from->mapFromGlobal(customers->Fields()->viewport()->mapToGlobal(RowCentre(customers, "ID")));
    QTest::mousePress(from, Qt::LeftButton, {}, start);
    QTest::mouseMove(from, start + QPoint(12, 3));
    QTest::mouseMove(from, target);
    QTest::mouseRelease(from, Qt::LeftButton, {}, target);

    const QString sql = "SELECT ORDERS.AMOUNT, CUSTOMERS.NAME\nFROM ORDERS\n"
                        "INNER JOIN CUSTOMERS ON ORDERS.CUSTOMER_ID = CUSTOMERS.ID";
    EXPECT_EQ(S(w.SQL()), S(sql));
    EXPECT_EQ(S(w.SQLView()->toPlainText()), S(sql));
    // Two tables, two ticks and the join each change the model, so at least five notices arrive.
    EXPECT_GE(changes.count(), 5);
    int join = -1, link = -1;
    // The midpoint between the CUSTOMER_ID anchor of ORDERS and the ID anchor of CUSTOMERS lies on
    // the drawn link; LinkAt fills in its join and link index.
    const QPoint mid = (orders->FieldAnchor("CUSTOMER_ID", true) + customers->FieldAnchor("ID", false)) / 2;
    EXPECT_TRUE(w.Canvas()->LinkAt(mid, join, link));
    w.SetJoinKind(join, jkLeftOuter);
    EXPECT_TRUE(w.SQL().contains("LEFT OUTER JOIN CUSTOMERS ON"));

    // The same table a second time is a self-join under an alias; its box goes with it.
    w.AddTable("ORDERS", QPoint(500, 40));
    ASSERT_TRUE(w.Canvas()->BoxOf("ORDERS_1"));
    w.RemoveTable("ORDERS_1");
    // Events are processed before the box is looked for again, so the canvas has caught up with
    // the removal.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.Canvas()->BoxOf("ORDERS_1"));
    EXPECT_TRUE(w.ParamGrid()->rowCount() == 0);

    // A condition from the WHERE page with a parameter, its value typed in the parameter page.
    TQueryConditionGrid* where = w.WhereGrid();
    QCoreApplication::processEvents();
    where->FieldBox()->setCurrentText("ORDERS.REGION");
    where->OperatorBox()->setCurrentText("=");
    where->ValueEdit()->setText(":region");
    // Return in the value field commits the condition; its :region adds a parameter row once
    // events run.
    QTest::keyClick(where->ValueEdit(), Qt::Key_Return);
    EXPECT_TRUE(w.SQL().endsWith("\nWHERE ORDERS.REGION = :region")) << S(w.SQL());
    QCoreApplication::processEvents();
    ASSERT_EQ(w.ParamGrid()->rowCount(), 1);
    // Column 1 of the parameter grid holds the value, which goes into the model's parameter.
    w.ParamGrid()->item(0, 1)->setText("NORTH");
    EXPECT_EQ(w.MetaSQL().Params, (QList<TSQLParam>{{"region", "region", "NORTH"}}));
    // The saved text loads back to the same model, value included.
    EXPECT_EQ(TatMetaSQL::LoadFromText(w.SaveToText()), w.MetaSQL());
}

TEST_F(VisualQueryTest, SqlPageKeepsTheTextOnASyntaxError)
{
    TatVisualQuery w;
    w.SetDatabase(&database);
    w.ImportSQL("SELECT p.\"Ilość sztuk\", p.ID FROM \"Pozycje zamówień\" p");
    // The imported SQL makes one box, found by its alias p, with only the selected fields ticked.
    EXPECT_EQ(w.Canvas()->Boxes().size(), 1u);
    TQueryTableBox* box = w.Canvas()->BoxOf("p");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->FieldItem("\"Ilość sztuk\"")->checkState(), Qt::Checked);
    EXPECT_EQ(box->FieldItem("ZAMOWIENIE")->checkState(), Qt::Unchecked);
    const TatMetaSQL before = w.MetaSQL();

    const QString typed = "SELECT ID\nFROM ORDERS +";
    w.SQLView()->setPlainText(typed);
    // The apply button is found by its caption.
    QPushButton* apply = w.findChild<QPushButton*>();
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == "Wczytaj SQL do kreatora")
            apply = b;
    QTest::mouseClick(apply, Qt::LeftButton);
    // The text with the error stays in place and the model is unchanged; the + is column 13 of row
    // 2, and the cursor moves to that row, block 1.
    EXPECT_EQ(w.SQLView()->toPlainText(), typed);
    EXPECT_EQ(w.MetaSQL(), before);
    EXPECT_TRUE(w.StatusLabel()->text().startsWith("Błąd składni SQL (wiersz 2, kolumna 13)"))
        << S(w.StatusLabel()->text());
    EXPECT_EQ(w.SQLView()->textCursor().blockNumber(), 1);

    w.SQLView()->setPlainText("select c.NAME, count(*) from CUSTOMERS c group by c.NAME");
    QTest::mouseClick(apply, Qt::LeftButton);
    // A valid text is replaced by its written form, and the error line hides.
    EXPECT_EQ(S(w.SQLView()->toPlainText()), "SELECT c.NAME, COUNT(*)\nFROM CUSTOMERS c\nGROUP BY c.NAME");
    EXPECT_TRUE(w.StatusLabel()->isHidden());
    QCoreApplication::processEvents();
    QTableWidget* fields = w.FieldGrid()->Table();
    ASSERT_EQ(fields->rowCount(), 2);
    EXPECT_EQ(fields->item(0, 4)->checkState(), Qt::Checked);
    // Column 1 of the second row, COUNT(*), sets its alias, which is quoted because it holds a
    // space and Polish letters.
    fields->item(1, 1)->setText("Liczba klientów");
    EXPECT_EQ(S(w.SQL()), "SELECT c.NAME, COUNT(*) AS \"Liczba klientów\"\nFROM CUSTOMERS c\nGROUP BY c.NAME");
}

// Tables and fields named like HTML: the canvas, its tool tips and the status line show the names
// as written and open nothing they name.
TEST_F(VisualQueryTest, NamesThatLookLikeHtmlShowAsWrittenAndOpenNothing)
{
    testsupport::OpenWatch watch;
    QStringList names = watch.texts();
    names.replaceInStrings(QStringLiteral("\""), QStringLiteral("'")); // <img src='…'>: a name SQL quotes as it is
    const auto quoted = [](const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); };
    for (const QString& name : names)
        datatest::Exec(file, {QStringLiteral("CREATE TABLE %1 (ID INTEGER, %1 INTEGER)").arg(quoted(name))});
    TatVisualQuery w;
    w.resize(1200, 800);
    w.SetDatabase(&database);
    w.show();
    QPushButton* apply = nullptr;
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == "Wczytaj SQL do kreatora")
            apply = b;
    ASSERT_TRUE(apply);
    for (const QString& name : names) {
        SCOPED_TRACE(S(name));
        // Each name goes through a query the builder reads and one cut short after WHERE, which it
        // refuses.
        const struct {
            QString sql;
            bool read; // the builder takes it (else the status line says why)
        } cases[] = {
            {QStringLiteral("SELECT t.ID, t.%1 FROM %1 t").arg(quoted(name)), true},
            {QStringLiteral("SELECT %1 FROM ORDERS WHERE").arg(quoted(name)), false},
        };
        for (const auto& c : cases) {
            w.SQLView()->setPlainText(c.sql);
            QTest::mouseClick(apply, Qt::LeftButton);
            QCoreApplication::processEvents();
            // grab paints the widget, so what the canvas and labels show is rendered before the
            // checks.
            w.grab();
            if (c.read) {
                ASSERT_EQ(w.Canvas()->Boxes().size(), 1u) << S(w.StatusLabel()->text());
                TQueryTableBox* box = w.Canvas()->Boxes().front();
                auto* caption = box->Header()->findChild<QLabel*>();
                ASSERT_TRUE(caption);
                EXPECT_TRUE(caption->text().startsWith(name)) << S(caption->text());
                // A tool tip request on the caption makes its tip show as well.
                QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), caption->mapToGlobal(QPoint(2, 2)));
                QCoreApplication::sendEvent(caption, &tip);
                QCoreApplication::processEvents();
                EXPECT_NE(box->FieldItem(quoted(name)), nullptr);
            } else {
                EXPECT_FALSE(w.StatusLabel()->isHidden());
                EXPECT_FALSE(w.StatusLabel()->text().isEmpty());
            }
            // After each case, none of the names may show as markup anywhere.
            EXPECT_TRUE(testsupport::MarkupShown(names).isEmpty())
                << S(testsupport::MarkupShown(names).join(QLatin1Char('\n')));
        }
    }
    // No name may have been opened during the whole test.
    EXPECT_TRUE(watch.opened().isEmpty()) << S(watch.opened().join(QLatin1Char(' ')));
}

} // namespace
