/*
 * Formats a double by a display mask. The mask is split into at most three sections at semicolons
 * outside quotes. The chosen section is parsed into a list of tokens: digit placeholders, point,
 * runs of literal text and an exponent. FormatSection renders the value against those tokens.
 * FormatFloatMask picks the section by sign and zero, and hands negatives over as their magnitude.
 * It falls back to FormatFloatGeneral for an empty mask, NaN or infinity. Masks are split and
 * parsed again on every call, and nothing is cached between calls.
 */
#include "engine/generation/FormatMask.h"
#include <QLocale>
#include <QStringList>
#include <cmath>
#include <vector>

// The locale gives its separators as strings, and only their first character is used. When the
// locale gives no decimal point, '.' is used; when it gives no group separator, the struct's
// default character 0x00A0 is used.
TFormatSettings TFormatSettings::Current()
{
    const QLocale locale;
    TFormatSettings s;
    s.DecimalSeparator = locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().at(0);
    s.ThousandSeparator = locale.groupSeparator().isEmpty() ? QChar(0x00A0) : locale.groupSeparator().at(0);
    return s;
}

namespace {

// One piece of a mask section.
struct MaskToken {
    enum Kind { Digit0, DigitHash, Point, Literal, Exponent } kind;
    QString text; // literal text, or the exponent's sign marker and digit count
};

struct MaskSection {
    std::vector<MaskToken> tokens;
    // Set by a ',' anywhere before the point; the comma itself adds no token.
    bool thousands = false;
};

// Splits the mask at ';' outside quotes.
QStringList SplitSections(const QString& mask)
{
    QStringList sections;
    QString current;
    QChar quote;
    // Quote characters stay in the section text so that ParseSection can still find the literals,
    // and an unclosed quote swallows every later ';'. "0;" gives "0" and an empty section, and an
    // empty mask gives one empty section.
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

MaskSection ParseSection(const QString& text)
{
    MaskSection section;
    bool pointSeen = false;
    // Adjacent literal characters and quoted runs merge into one Literal token, so "a'b'c" becomes
    // the single token "abc".
    auto literal = [&section](const QString& s) {
        if (!section.tokens.empty() && section.tokens.back().kind == MaskToken::Literal)
            section.tokens.back().text += s;
        else
            section.tokens.push_back({MaskToken::Literal, s});
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = text.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? text.size() : end;
            literal(text.mid(i + 1, stop - i - 1));
            // An unclosed quote runs to the end of the section; i lands on the closing quote or
            // the end, so the loop's ++i steps past it.
            i = stop;
        } else if (c == QLatin1Char('0')) {
            section.tokens.push_back({MaskToken::Digit0, {}});
        } else if (c == QLatin1Char('#')) {
            section.tokens.push_back({MaskToken::DigitHash, {}});
        } else if (c == QLatin1Char('.')) {
            // Only the first point makes a token; later points are dropped, not kept as literals.
            if (!pointSeen)
                section.tokens.push_back({MaskToken::Point, {}});
            pointSeen = true;
        } else if (c == QLatin1Char(',')) {
            // A comma after the point is dropped and has no effect.
            if (!pointSeen)
                section.thousands = true;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < text.size()
                   && (text.at(i + 1) == QLatin1Char('+') || text.at(i + 1) == QLatin1Char('-'))) {
            // E or e is an exponent only when a sign follows; otherwise it is literal. The zeros
            // after the sign give the minimum exponent width, so "E+00" becomes the token text
            // "E+2", and i resumes at the first character after those zeros.
            qsizetype j = i + 2;
            int digits = 0;
            while (j < text.size() && text.at(j) == QLatin1Char('0')) {
                ++digits;
                ++j;
            }
            section.tokens.push_back({MaskToken::Exponent, QString(c) + text.at(i + 1) + QString::number(digits)});
            i = j - 1;
        } else {
            literal(QString(c));
        }
    }
    return section;
}

QString Group(const QString& digits, QChar separator)
{
    // A separator goes before each digit that has a multiple of three digits after it, so
    // "1234567" becomes 1, 234, 567 joined by the separator; an empty string stays empty.
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits.at(i);
    }
    return out;
}

QString FormatSection(const MaskSection& section, double value, const TFormatSettings& settings)
{
    // Placeholders before and after the point, and where the required integer digits start.
    int intPlaces = 0, minInt = 0, maxDec = 0, minDec = 0;
    bool afterPoint = false, zeroSeen = false;
    const MaskToken* exponent = nullptr;
    // minInt counts every integer placeholder from the first '0' on, and minDec is the position of
    // the last '0' after the point. For "#,##0.0#" that gives intPlaces 4, minInt 1, maxDec 2 and
    // minDec 1.
    for (const MaskToken& t : section.tokens) {
        if (t.kind == MaskToken::Point) {
            afterPoint = true;
        } else if (t.kind == MaskToken::Exponent) {
            exponent = &t;
            break;
        } else if (t.kind == MaskToken::Digit0 || t.kind == MaskToken::DigitHash) {
            if (afterPoint) {
                ++maxDec;
                if (t.kind == MaskToken::Digit0)
                    minDec = maxDec;
            } else {
                ++intPlaces;
                if (t.kind == MaskToken::Digit0)
                    zeroSeen = true;
                if (zeroSeen)
                    ++minInt;
            }
        }
    }

    int exp = 0;
    if (exponent && value != 0) {
        // The exponent leaves intPlaces integer digits, or puts the first digit after the point
        // when there is no integer placeholder. 12345 with "0.00E+00" gives exp 4 and value
        // 1.2345; with ".00E+00" it gives exp 5 and value 0.12345. Zero keeps exp 0, since
        // log10(0) is not finite.
        exp = static_cast<int>(std::floor(std::log10(value))) - (intPlaces > 0 ? intPlaces - 1 : -1);
        value /= std::pow(10.0, exp);
        // Rounding may carry into one more integer digit.
        if (std::round(value * std::pow(10.0, maxDec)) / std::pow(10.0, maxDec)
            >= std::pow(10.0, intPlaces > 0 ? intPlaces : 0)) {
            // For example, 9.996 with two decimals rounds to 10.00, which reaches 10^1; it becomes
            // 0.9996 with exp one higher and prints as 1.00.
            value /= 10;
            ++exp;
        }
    }

    // QString::number always writes '.', which is why the split looks for it; the settings'
    // separator is put in later.
    const QString fixed = QString::number(value, 'f', maxDec);
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    QString intDigits = point < 0 ? fixed : fixed.left(point);
    QString decDigits = point < 0 ? QString() : fixed.mid(point + 1);
    // Trailing zeros are chopped only down to minDec: with "0.0#", 1.5 prints 1.5 and 1 prints
    // 1.0.
    while (decDigits.size() > minDec && decDigits.endsWith(QLatin1Char('0')))
        decDigits.chop(1);
    // A lone zero is cleared so that '#' places stay blank, and minInt restores as many leading
    // zeros as the '0' places ask for. With '.' as the separator, 0.5 with "#.##" gives ".5" and
    // with "0.##" gives "0.5".
    if (intDigits == QLatin1String("0"))
        intDigits.clear();
    while (intDigits.size() < minInt)
        intDigits.prepend(QLatin1Char('0'));
    // Grouping runs after the padding, so the separators count as characters in the placement
    // below.
    if (section.thousands)
        intDigits = Group(intDigits, settings.ThousandSeparator);

    // Integer digits fill the placeholders from the right; the first placeholder takes the rest.
    QString out;
    qsizetype remaining = intDigits.size();
    int placesLeft = intPlaces;
    std::vector<QString> intParts;
    afterPoint = false;
    int decUsed = 0;
    for (const MaskToken& t : section.tokens) {
        if (t.kind == MaskToken::Exponent) {
            // The mask's own E or e is printed. A '+' marker shows a sign for every non-negative
            // exponent, while '-' shows a sign only for negative ones. The digits are zero-padded
            // to the counted width, so exp 4 with "E+00" gives "E+04".
            const QString sign = exp < 0 ? QStringLiteral("-")
                                         : (t.text.at(1) == QLatin1Char('+') ? QStringLiteral("+") : QString());
            out += t.text.at(0) + sign
                   + QString::number(std::abs(exp)).rightJustified(t.text.mid(2).toInt(), QLatin1Char('0'));
            continue;
        }
        if (t.kind == MaskToken::Point) {
            afterPoint = true;
            // No separator is written when every decimal digit was chopped, so 2 with "0.##"
            // prints "2" rather than "2.".
            if (!decDigits.isEmpty())
                out += settings.DecimalSeparator;
            continue;
        }
        if (t.kind == MaskToken::Literal) {
            out += t.text;
            continue;
        }
        if (afterPoint) {
            // A placeholder past the remaining decimal digits prints nothing.
            if (decUsed < decDigits.size())
                out += decDigits.at(decUsed);
            ++decUsed;
            continue;
        }
        // An integer placeholder: the leftmost takes every digit beyond the remaining places.
        if (placesLeft == intPlaces) {
            // With "#0", 12345 makes the first placeholder take 5 - 1 = 4 digits, "1234", and the
            // last prints "5"; with 5, the first takes none.
            const qsizetype take = std::max<qsizetype>(0, remaining - (placesLeft - 1));
            out += intDigits.left(take);
            remaining -= take;
        } else if (remaining > 0 && remaining >= placesLeft) {
            out += intDigits.at(intDigits.size() - remaining);
            --remaining;
        }
        --placesLeft;
    }
    if (intPlaces == 0 && !intDigits.isEmpty()) {
        // No integer placeholder: the digits go before the first decimal part or the end.
        out.prepend(intDigits);
    }
    return out;
}

} // namespace

QString FormatFloatGeneral(double value, const TFormatSettings& settings)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Up to 15 significant digits in 'g' form; a large magnitude such as 1e20 comes out as
    // "1e+20", which is uppercased here to "1E+20".
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        text = text.toUpper();
    }
    text.replace(QLatin1Char('.'), settings.DecimalSeparator);
    return text;
}

QString FormatFloatMask(const QString& mask, double value, const TFormatSettings& settings)
{
    if (mask.isEmpty() || std::isnan(value) || std::isinf(value))
        return FormatFloatGeneral(value, settings);
    const QStringList sections = SplitSections(mask);
    const MaskSection positive = ParseSection(sections.at(0));
    // Zero uses the third section only when one is present and non-empty; otherwise it goes
    // through the positive section.
    if (value == 0 && sections.size() > 2 && !sections.at(2).isEmpty())
        return FormatSection(ParseSection(sections.at(2)), 0, settings);
    if (value < 0) {
        // The negative section gets the magnitude and no sign is added, so any minus must be a
        // literal in that section.
        if (sections.size() > 1 && !sections.at(1).isEmpty())
            return FormatSection(ParseSection(sections.at(1)), -value, settings);
        const QString text = FormatSection(positive, -value, settings);
        // A value that rounds to zero shows no sign.
        bool anyDigit = false;
        for (const QChar c : text)
            if (c.isDigit() && c != QLatin1Char('0'))
                anyDigit = true;
        return anyDigit ? QStringLiteral("-") + text : text;
    }
    return FormatSection(positive, value, settings);
}

QString FormatFloatMask(const QString& mask, double value)
{
    // The locale's separators are read again on each call.
    return FormatFloatMask(mask, value, TFormatSettings::Current());
}
