// The expression builder: the report's data to pick from, the check, and the dialog seam.
#include "OpenWatch.h"
#include "ReportFixture.h"
#include "engine/design/QRExprBuilder.h"
#include "platform/Dialogs.h"
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// The builder lists two data sources, the query first and the strings band second. With the query
// selected, both of its columns are listed.
TEST(ExprBuilder, PicksFromTheReportsDataAndChecksWhatWasWritten)
{
    testsupport::TempDir dir;
    const QString db = dir.file(QStringLiteral("builder.db"));
    ExecSql(db, {"CREATE TABLE T (ID INTEGER, \"NAZWA TOWARU\" VARCHAR(20))"});
    ReportBuilder b;
    TADOQuery* q = b.Query("qTowary", db, "SELECT * FROM T");
    // The query is opened before the builder is made, so its two columns are there to be listed.
    q->Open();
    auto* strings = b.Add<TQRStringsBand>("Linie", &b.Report());
    strings->SetItems({"a"});

    TQRExprBuilder builder(b.Report());
    ASSERT_EQ(builder.DataSets()->count(), 2);
    EXPECT_EQ(builder.DataSets()->item(0)->text(), QStringLiteral("qTowary"));
    EXPECT_EQ(builder.DataSets()->item(1)->text(), QStringLiteral("Linie"));
    ASSERT_EQ(builder.Fields()->count(), 2);
    EXPECT_TRUE(builder.Functions()->findItems(QStringLiteral("SUM"), Qt::MatchExactly).size() == 1);

    // Double clicks write names as expressions take them, functions with the cursor inside.
    emit builder.Functions()->itemDoubleClicked(builder.Functions()->findItems("UPPER", Qt::MatchExactly).front());
    emit builder.Fields()->itemDoubleClicked(builder.Fields()->item(1));
    EXPECT_EQ(builder.Expression(), QStringLiteral("UPPER(qTowary.[NAZWA TOWARU])"));
    // Check returns an empty string when the expression is valid.
    EXPECT_EQ(builder.Check(), QString());
    // Selecting the strings band switches the field list to its single Item field.
    builder.DataSets()->setCurrentRow(1);
    ASSERT_EQ(builder.Fields()->count(), 1);
    EXPECT_EQ(builder.Fields()->item(0)->text(), QStringLiteral("Item"));

    const struct {
        const char* expression;
        // The empty string in the first case means Check must find no error.
        const char* error; // nullptr: the parser's own message, whatever it says
    } checks[] = {
        {"Linie.Item + ' ' + STR(ID)", ""},
        {"qTowary.CENA", "nie znaleziono pola \"CENA\" w zbiorze danych \"qTowary\""},
        {"brak.ID", "nie znaleziono zbioru danych \"brak\""},
        {"ID +", nullptr},
        {"", "wyrażenie jest puste"},
    };
    for (const auto& c : checks) {
        builder.SetExpression(QString::fromUtf8(c.expression));
        const QString error = builder.Check();
        if (c.error)
            EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.expression;
        else
            EXPECT_FALSE(error.isEmpty()) << c.expression;
    }
    // OK does not take an expression that does not check; it says why.
    builder.SetExpression(QStringLiteral("qTowary.CENA"));
    // accept on a failing expression leaves result at 0 rather than Accepted and writes the reason
    // into the check text. A valid expression is then accepted.
    builder.accept();
    EXPECT_EQ(builder.result(), 0);
    EXPECT_TRUE(builder.CheckText().startsWith(QStringLiteral("Błąd: nie znaleziono pola")));
    builder.SetExpression(QStringLiteral("ID * 2"));
    builder.accept();
    EXPECT_EQ(builder.result(), int(QDialog::Accepted));
}

TEST(ExprBuilder, EditExpressionGoesThroughTheDialogSeam)
{
    ReportBuilder b;
    platform::ScriptedDialogs dialogs;
    // The script answers the first expression dialog with "SUM(X)" and cancels the second. The
    // first call returns true and writes back the answer; the cancelled call returns false and
    // leaves the expression as it was.
    dialogs.answerText(QStringLiteral("SUM(X)")).cancel();
    QString expression = QStringLiteral("X");
    EXPECT_TRUE(EditExpression(expression, b.Report()));
    EXPECT_EQ(expression, QStringLiteral("SUM(X)"));
    EXPECT_FALSE(EditExpression(expression, b.Report()));
    EXPECT_EQ(expression, QStringLiteral("SUM(X)"));
    ASSERT_EQ(dialogs.asked().size(), 2u);
    EXPECT_EQ(dialogs.asked()[0].kind, QStringLiteral("expression"));
    // The dialog opens with the current expression "X" as its text.
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("X"));
}

// Names that look like HTML, in the expression, the data set's fields and the data set named:
// "Sprawdź" shows them as written and opens nothing they name.
TEST(ExprBuilder, NamesThatLookLikeHtmlShowAsWrittenAndOpenNothing)
{
    // The watch supplies the names and records what is opened while it exists. opened() must be
    // empty at the end.
    testsupport::OpenWatch watch;
    const QStringList names = watch.texts();
    QStringList columns;
    // Each name becomes a quoted column identifier with its inner double quotes doubled, so the
    // table gets one INTEGER column per name.
    for (QString name : names)
        columns << QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\""))
                       + QStringLiteral("\" INTEGER");
    testsupport::TempDir dir;
    const QString db = dir.file(QStringLiteral("names.db"));
    ExecSql(db, {QStringLiteral("CREATE TABLE T (%1)").arg(columns.join(QStringLiteral(", ")))});
    ReportBuilder b;
    b.Query("qNazwy", db, "SELECT * FROM T")->Open();

    TQRExprBuilder builder(b.Report());
    builder.resize(640, 420);
    // The dialog is shown, and grabbed after every click, so the check text is rendered as the
    // user sees it before the markup check runs.
    builder.show();
    QPushButton* check = nullptr;
    for (QPushButton* button : builder.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Sprawdź"))
            check = button;
    ASSERT_TRUE(check);
    ASSERT_EQ(builder.Fields()->count(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        SCOPED_TRACE(name.toStdString());
        // The driver may report a column name differently from how it was written, so the valid
        // case uses the name as listed.
        const QString field = builder.Fields()->item(i)->text(); // as the driver names it
        const struct {
            QString expression;
            QString error; // what the message quotes; empty: none
        } cases[] = {
            {QStringLiteral("[%1].[X]").arg(name), name},                        // a data set
            {QStringLiteral("qNazwy.[%1Z]").arg(name), name + QLatin1Char('Z')}, // a field
            {QStringLiteral("'%1' +").arg(name), QStringLiteral("koniec")},      // a text
            {QStringLiteral("qNazwy.[%1] * 2").arg(field), QString()},           // a field of the data set
        };
        for (const auto& c : cases) {
            builder.SetExpression(c.expression);
            check->click();
            builder.grab();
            if (c.error.isEmpty())
                EXPECT_EQ(builder.CheckText(), QStringLiteral("Wyrażenie jest poprawne."));
            else
                EXPECT_TRUE(builder.CheckText().startsWith(QStringLiteral("Błąd: "))
                            && builder.CheckText().contains(c.error))
                    << builder.CheckText().toStdString();
            EXPECT_TRUE(testsupport::MarkupShown(names).isEmpty())
                << testsupport::MarkupShown(names).join(QLatin1Char('\n')).toStdString();
        }
    }
    EXPECT_TRUE(watch.opened().isEmpty()) << watch.opened().join(QLatin1Char(' ')).toStdString();
}

} // namespace
