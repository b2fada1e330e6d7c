#include "engine/generation/QRExpression.h"
#include <QDate>
#include <QHash>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Fields of one current record: "Kwota", "Nazwa", "Ilosc" and "dok.Numer".
class TestRecord : public TQRExprEnvironment {
public:
    QHash<QString, QVariant> values{{"kwota", 12.5}, {"nazwa", "Śruba"}, {"ilosc", 4}, {"dok.numer", 7}};
    std::function<QVariant()> ResolveField(const QString& dataSet, const QString& name) override
    {
        const QString key = (dataSet.isEmpty() ? QString() : dataSet.toLower() + ".") + name.toLower();
        if (!values.contains(key))
            throw EQRError(QStringLiteral("nie znaleziono pola \"%1\"").arg(name));
        return [this, key] { return values.value(key); };
    }
};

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
    EXPECT_EQ(Eval("-Kwota / 2").toDouble(), -6.25);
    EXPECT_EQ(Eval("Kwota * Ilosc").toDouble(), 50);
    EXPECT_EQ(Eval("dok.Numer + 1").toDouble(), 8);
    EXPECT_EQ(Eval("[Nazwa] + ' M8'").toString(), QString::fromUtf8("Śruba M8"));
    EXPECT_EQ(Eval("'it''s'").toString(), QStringLiteral("it's"));
    EXPECT_TRUE(Eval("Kwota > 10 AND Ilosc <= 4").toBool());
    EXPECT_FALSE(Eval("NOT (Kwota >= 12.5) OR Nazwa <> 'Śruba'").toBool());
    EXPECT_TRUE(Eval("Nazwa = \"Śruba\"").toBool());
    EXPECT_EQ(Eval("IF(Ilosc > 3, 'dużo', 'mało')").toString(), QString::fromUtf8("dużo"));
    EXPECT_EQ(Eval("UPPER(COPY(Nazwa, 2, 3))").toString(), QStringLiteral("RUB"));
    EXPECT_EQ(Eval("INT(7.8) + FRAC(1.25)").toDouble(), 7.25);
    EXPECT_TRUE(Eval("TRUE AND not FALSE").toBool());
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
    for (double k : {1.0, 5.0, 3.0}) {
        record.values["kwota"] = k;
        sum.UpdateAggregates();
        stats.UpdateAggregates();
    }
    EXPECT_EQ(sum.Value().toDouble(), 36);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(stats.Value().toString(), QStringLiteral("3/1/5/3"));
    sum.ResetAggregates();
    EXPECT_EQ(sum.Value().toDouble(), 0);
}

struct BadCase {
    const char* text;
    const char* cause;
};

TEST(QRExpression, BadTextThrowsTheCause)
{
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
    TQRExpression fine(QString(100, '(') + "Kwota" + QString("+1").repeated(100) + QString(100, ')'), record);
    EXPECT_EQ(fine.Value().toDouble(), 112.5);
}

TEST(QRExpression, ValuesTurnIntoText)
{
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    EXPECT_EQ(QRValueToText(1234.5, QStringLiteral("#,##0.00")), QString::fromUtf8("1\u00a0234,50"));
    EXPECT_EQ(QRValueToText(2.5, QString()), QStringLiteral("2,5"));
    EXPECT_EQ(QRValueToText(true, QString()), QStringLiteral("True"));
    EXPECT_EQ(QRValueToText(QDate(2024, 3, 5), QString()), QStringLiteral("2024-03-05"));
    EXPECT_EQ(QRValueToText(QVariant(), QString()), QString());
    QLocale::setDefault(QLocale::c());
}

} // namespace
