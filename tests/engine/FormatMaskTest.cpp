/*
 * Checks FormatFloatMask against a table of masks with settings passed in that use a comma for
 * decimals and a space for thousands. It also checks that, with no settings given, the
 * application's default locale is used.
 */
#include "engine/generation/FormatMask.h"
#include <QLocale>
#include <gtest/gtest.h>

namespace {

struct MaskCase {
    const char* mask;
    double value;
    const char* expected;
};

class FormatMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(FormatMask, FormatsByTheMask)
{
    TFormatSettings settings;
    settings.DecimalSeparator = QLatin1Char(',');
    settings.ThousandSeparator = QLatin1Char(' ');
    const MaskCase& c = GetParam();
    EXPECT_EQ(FormatFloatMask(QString::fromUtf8(c.mask), c.value, settings), QString::fromUtf8(c.expected))
        << c.mask << " " << c.value;
}

// The table covers several worked cases. 999.999 rounds to 1 000,00, carrying into the thousands.
// "#.##" drops the leading zero, giving ",5". A three-section mask uses its second section for
// negatives and its third for zero. An empty mask prints the shortest form.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatMask,
    ::testing::Values(MaskCase{"#,##0.00", 1234567.891, "1 234 567,89"}, MaskCase{"#,##0.00", 0.5, "0,50"},
                      MaskCase{"#,##0.00", -1234.5, "-1 234,50"}, MaskCase{"#,##0.00", 999.999, "1 000,00"},
                      MaskCase{"#.##", 0.5, ",5"}, MaskCase{"#.##", 12.0, "12"}, MaskCase{"0.0#", 3.14159, "3,14"},
                      MaskCase{"0.0#", 3.1, "3,1"}, MaskCase{"0000", 12, "0012"}, MaskCase{"###0", 12, "12"},
                      MaskCase{"0", 1234567, "1234567"}, MaskCase{"0", -0.4, "0"},
                      MaskCase{"#,##0.00 'zł'", 1500, "1 500,00 zł"}, MaskCase{"0.00;(0.00);'zero'", -2.5, "(2,50)"},
                      MaskCase{"0.00;(0.00);'zero'", 0, "zero"}, MaskCase{"0.00E+00", 12345, "1,23E+04"},
                      MaskCase{"", 2.5, "2,5"}, MaskCase{"", 100, "100"}));

TEST(FormatMaskSettings, CurrentFollowsTheApplicationLocale)
{
    // The default locale is saved first and restored at the end, so later tests keep their locale.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    // The Polish default puts a non-breaking space between thousands. The C locale gives a comma
    // there and a point for decimals.
    EXPECT_EQ(FormatFloatMask(QStringLiteral("#,##0.00"), 1234.5), QString::fromUtf8("1\u00a0234,50"));
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(FormatFloatMask(QStringLiteral("#,##0.00"), 1234.5), QStringLiteral("1,234.50"));
    QLocale::setDefault(saved);
}

} // namespace
