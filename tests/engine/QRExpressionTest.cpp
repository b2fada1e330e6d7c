/*
 * Tests the report expression engine. A TQRExpression is parsed from text against an environment
 * that resolves field names, and Value() then evaluates it. TestRecord turns a field into a
 * closure once, at parse time, and the closure reads the current record on every evaluation, so
 * tests can change values between UpdateAggregates calls and watch aggregates build up. Bad text
 * must throw EQRError from the constructor with an exact message, while out-of-range function
 * arguments throw only from Value(). QRValueToText and STR follow the default QLocale, which the
 * tests set and then restore.
 */
#include "engine/generation/QRExpression.h"
#include <QDate>
#include <QHash>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Fields of one current record: "Kwota", "Nazwa", "Ilosc" and "dok.Numer".
class TestRecord : public TQRExprEnvironment {
public:
    // Keys are lower case, with the lowered data set name and a dot in front when there is one, so
    // ResolveField ignores case and both "Kwota" and "dok.Numer" in expression text find a value.
    QHash<QString, QVariant> values{{"kwota", 12.5}, {"nazwa", "Śruba"}, {"ilosc", 4}, {"dok.numer", 7}};
    std::function<QVariant()> ResolveField(const QString& dataSet, const QString& name) override
    {
        // For example, data set "Dok" with name "Numer" gives the key "dok.numer", and an empty
        // data set gives just the lowered name.
        const QString key = (dataSet.isEmpty() ? QString() : dataSet.toLower() + ".") + name.toLower();
        // An unknown field fails while parsing, not while evaluating; the bad-text test expects
        // exactly this message for "Brak".
        if (!values.contains(key))
            throw EQRError(QStringLiteral("nie znaleziono pola \"%1\"").arg(name));
        // The closure captures the key, not the value, so later writes to values are seen on each
        // evaluation; it also captures this, so the record must outlive the expression.
        return [this, key] { return values.value(key); };
    }
};

// Parses and evaluates in one step with a fresh record, for expressions that need no aggregate
// updates.
QVariant Eval(const char* text)
{
    TestRecord record;
    TQRExpression expr(QString::fromUtf8(text), record);
    return expr.Value();
}

TEST(QRExpression, ArithmeticComparisonLogicAndFunctions)
{
    EXPECT_EQ(Eval("1 + 2 * 3").toDouble(), 7);
    EXPECT_EQ(Eval("(1 + 2) * 3").toDouble(), 9);
    // Unary minus is applied before the division: -12.5 / 2 = -6.25.
    EXPECT_EQ(Eval("-Kwota / 2").toDouble(), -6.25);
    EXPECT_EQ(Eval("Kwota * Ilosc").toDouble(), 50);
    EXPECT_EQ(Eval("dok.Numer + 1").toDouble(), 8);
    // Square brackets quote a field name, and + on text joins the two texts.
    EXPECT_EQ(Eval("[Nazwa] + ' M8'").toString(), QString::fromUtf8("Śruba M8"));
    // A doubled single quote inside a quoted text stands for one quote.
    EXPECT_EQ(Eval("'it''s'").toString(), QStringLiteral("it's"));
    EXPECT_TRUE(Eval("Kwota > 10 AND Ilosc <= 4").toBool());
    EXPECT_FALSE(Eval("NOT (Kwota >= 12.5) OR Nazwa <> 'Śruba'").toBool());
    EXPECT_TRUE(Eval("Nazwa = \"Śruba\"").toBool());
    EXPECT_EQ(Eval("IF(Ilosc > 3, 'dużo', 'mało')").toString(), QString::fromUtf8("dużo"));
    // COPY counts from 1: three characters of "Śruba" from position 2 give "rub", which UPPER
    // makes "RUB".
    EXPECT_EQ(Eval("UPPER(COPY(Nazwa, 2, 3))").toString(), QStringLiteral("RUB"));
    // INT(7.8) = 7 and FRAC(1.25) = 0.25, so the sum is 7.25.
    EXPECT_EQ(Eval("INT(7.8) + FRAC(1.25)").toDouble(), 7.25);
    EXPECT_TRUE(Eval("TRUE AND not FALSE").toBool());
    // Division by zero yields a null QVariant rather than an exception.
    EXPECT_TRUE(Eval("1 / 0").isNull());
}

TEST(QRExpression, AggregatesAccumulateOverUpdatesAndReset)
{
    TestRecord record;
    TQRExpression sum(QStringLiteral("SUM(Kwota * Ilosc)"), record);
    TQRExpression stats(
        QStringLiteral("STR(COUNT) + '/' + STR(MIN(Kwota)) + '/' + STR(MAX(Kwota)) + '/' + STR(AVERAGE(Kwota))"),
        record);
    EXPECT_TRUE(sum.HasAggregates());
    // Each pass sets Kwota and feeds one row to both expressions; Ilosc stays 4, so SUM gives (1 +
    // 5 + 3) * 4 = 36.
    for (double k : {1.0, 5.0, 3.0}) {
        record.values["kwota"] = k;
        sum.UpdateAggregates();
        stats.UpdateAggregates();
    }
    EXPECT_EQ(sum.Value().toDouble(), 36);
    // STR formats with the default locale, so the C locale fixes the expected text: count 3,
    // minimum 1, maximum 5, average 9 / 3 = 3.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(stats.Value().toString(), QStringLiteral("3/1/5/3"));
    // After a reset the sum starts again from 0, so no row counts until the next update.
    sum.ResetAggregates();
    EXPECT_EQ(sum.Value().toDouble(), 0);
}

struct BadCase {
    const char* text;
    const char* cause;
};

TEST(QRExpression, BadTextThrowsTheCause)
{
    // Every text must fail in the constructor. Positions in messages count from 1: "#" is the
    // seventh character of "Kwota # 2", and the opening quote of "'abc" is the first.
    const BadCase cases[] = {
        {"SUM(Kwota", "oczekiwano \")\" na końcu wyrażenia"},
        {"1 +", "nieoczekiwany koniec wyrażenia"},
        {"Kwota # 2", "nieoczekiwany znak \"#\" w pozycji 7"},
        {"Brak + 1", "nie znaleziono pola \"Brak\""},
        {"FOO(1)", "nieznana funkcja \"FOO\""},
        {"IF(1, 2)", "zła liczba argumentów funkcji \"IF\""},
        {"'abc", "niezamknięty tekst od pozycji 1"},
        {"SUM(SUM(Kwota))", "funkcja \"SUM\" wewnątrz innej funkcji sumującej"},
        {"", "wyrażenie jest puste"},
    };
    for (const BadCase& c : cases) {
        TestRecord record;
        try {
            TQRExpression expr(QString::fromUtf8(c.text), record);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const EQRError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.cause)) << c.text;
        }
    }
}

TEST(QRExpression, DeepNestingIsRefusedByTheParserAndModerateNestingEvaluates)
{
    const int n = 30000; // a 60 KB property of a report file
    // Five kinds of nesting, each 30000 deep: parentheses, NOT, unary minus, a chain of binary +,
    // and nested IF calls. Each must be refused by the parser with the depth message.
    const QString deep[] = {
        QString(n, '(') + "1" + QString(n, ')'),
        QString("NOT ").repeated(n) + "TRUE",
        QString("- ").repeated(n) + "1",
        "1" + QString("+1").repeated(n),
        "IF(" + QString("IF(TRUE, ").repeated(n) + "1" + QString(", 0)").repeated(n) + ", 0, 0)",
    };
    for (const QString& text : deep) {
        TestRecord record;
        try {
            TQRExpression expr(text, record);
            ADD_FAILURE() << "no error for " << text.left(20).toStdString();
        } catch (const EQRError& e) {
            EXPECT_TRUE(e.Message().startsWith("wyrażenie jest zagnieżdżone zbyt głęboko (ponad 400 poziomów)"))
                << e.Message().toStdString();
        }
    }
    TestRecord record;
    // A hundred parentheses and a hundred additions stay under the 400-level limit: 12.5 + 100 =
    // 112.5.
    TQRExpression fine(QString(100, '(') + "Kwota" + QString("+1").repeated(100) + QString(100, ')'), record);
    EXPECT_EQ(fine.Value().toDouble(), 112.5);
}

// A number of the text that a function takes as a whole number is checked: a count of 60 digits (a
// finding of the expression fuzz target) or NaN is a clear error, not a conversion the language leaves undefined.
TEST(QRExpression, AWholeNumberArgumentOutOfRangeIsAClearError)
{
    // Fifty-nine fives and a 3, a 60-digit number far outside int.
    const QString sixtyDigits = QString(59, '5') + "3";
    // Each case gives COPY a start or count outside int or not a number at all: 60 digits, the
    // same negated, 2147483648 (one past INT_MAX), NaN from SQRT(-1), and 1e300 * 1e300, which
    // overflows to infinity.
    const QString bad[] = {
        "UPPER(COPY(Nazwa, Ilosc, " + sixtyDigits + "))",
        "COPY(Nazwa, -" + sixtyDigits + ", 2)",
        "COPY(Nazwa, 1, 2147483648)",
        "COPY(Nazwa, SQRT(-1), 2)",
        "COPY(Nazwa, 1, 1" + QString(300, '0') + " * 1" + QString(300, '0') + ")", // infinity
    };
    for (const QString& text : bad) {
        TestRecord record;
        // These texts parse without error; the range check happens only in Value(), so the
        // constructor stays outside the try.
        TQRExpression expr(text, record);
        try {
            expr.Value();
            ADD_FAILURE() << "no error for " << text.toStdString();
        } catch (const EQRError& e) {
            EXPECT_TRUE(e.Message().startsWith(
                "argument funkcji \"COPY\" nie jest liczbą całkowitą z zakresu od -2147483648 do 2147483647: "))
                << e.Message().toStdString();
        }
    }
    // the fuzz target's finding as it was found
    TestRecord record;
    // Lower-case keys, so that the field names N and Z5 in the finding resolve.
    record.values["n"] = 12.5;
    record.values["z5"] = "Z5";
    TQRExpression finding("UPPER(COPY(N,Z5, 555555555555555555555555555555555555555555555555555555555553))", record);
    EXPECT_THROW(finding.Value(), EQRError);
    // The int limits themselves are accepted: a start of -2147483648 with the largest count
    // returns the whole text.
    EXPECT_EQ(Eval("COPY(Nazwa, -2147483648, 2147483647)").toString(), QString::fromUtf8("Śruba"));
    // Fractional arguments are truncated: 2.9 becomes 2, and two characters from position 2 give
    // "ru".
    EXPECT_EQ(Eval("COPY(Nazwa, 2.9, 2.9)").toString(), QStringLiteral("ru"));
}

// A message quotes at most a few hundred characters of the user's text.
TEST(QRExpression, AnErrorQuotesALongTextShortened)
{
    const QString longName = QString(60000, 'A');
    // Three texts whose errors quote them: "1" followed by 30000 ".1" pairs, an unknown function
    // with a 60000-letter name, and a 60000-letter name straight after 1.
    const QString texts[] = {"1" + QString(".1").repeated(30000), "1 + " + longName + "(2)", "1 " + longName};
    // A quote is cut to 300 characters and followed by an ellipsis (U+2026): "1" plus 149 ".1"
    // pairs is 299 characters, and one more "." makes 300.
    const QString quoted[] = {"1" + QString(".1").repeated(149) + "." + QChar(0x2026),
                              QString(300, 'A') + QChar(0x2026), QString(300, 'A') + QChar(0x2026)};
    for (int i = 0; i < 3; ++i) {
        TestRecord record;
        try {
            TQRExpression expr(texts[i], record);
            ADD_FAILURE() << "no error";
        } catch (const EQRError& e) {
            EXPECT_LT(e.Message().size(), 400) << e.Message().left(80).toStdString();
            EXPECT_TRUE(e.Message().contains(quoted[i])) << e.Message().left(80).toStdString();
        }
    }
}

TEST(QRExpression, ValuesTurnIntoText)
{
    // The Polish locale groups digits with a no-break space and uses a comma for decimals, as the
    // expected texts show; the C locale is restored at the end so that later tests get stable
    // formatting.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    EXPECT_EQ(QRValueToText(1234.5, QStringLiteral("#,##0.00")), QString::fromUtf8("1\u00a0234,50"));
    EXPECT_EQ(QRValueToText(2.5, QString()), QStringLiteral("2,5"));
    // A boolean gives "True", a date its ISO form, and a null QVariant an empty string.
    EXPECT_EQ(QRValueToText(true, QString()), QStringLiteral("True"));
    EXPECT_EQ(QRValueToText(QDate(2024, 3, 5), QString()), QStringLiteral("2024-03-05"));
    EXPECT_EQ(QRValueToText(QVariant(), QString()), QString());
    QLocale::setDefault(QLocale::c());
}

} // namespace
