/*
 * Keeps one process-wide locale that the tokenizer queries through Current. It is built from the
 * system language the first time it is needed, unless SetCurrent has installed another. The system
 * variant records a far-east flag, a primary-language number and up to two lead-byte ranges, which
 * IsLeadByte tests.
 */
#include "SQL_Parser/SQLLocale.h"
#include <QLocale>

namespace sqlparser {

namespace {
std::shared_ptr<const TgaSQLLocale>& CurrentLocale()
{
    // A function-local static, so one shared pointer serves the whole process. A reference
    // returned by Current stays valid only while this pointer, or another owner, keeps the object.
    static std::shared_ptr<const TgaSQLLocale> current;
    return current;
}

// Primary language identifiers of the far-east languages.
constexpr int LangChinese = 4;
constexpr int LangKorean = 18;
} // namespace

const TgaSQLLocale& TgaSQLLocale::Current()
{
    auto& current = CurrentLocale();
    // The pointer is also empty after SetCurrent(nullptr), so the next call rebuilds the system
    // locale.
    if (!current)
        current = std::make_shared<TgaSystemSQLLocale>();
    return *current;
}

void TgaSQLLocale::SetCurrent(std::shared_ptr<const TgaSQLLocale> locale)
{
    CurrentLocale() = std::move(locale);
}

TgaSystemSQLLocale::TgaSystemSQLLocale()
{
    switch (QLocale::system().language()) {
    case QLocale::Japanese:
        FFarEast = true;
        FPrimaryLanguage = LangJapanese;
        FLeadLow[0] = 0x81, FLeadHigh[0] = 0x9F;
        FLeadLow[1] = 0xE0, FLeadHigh[1] = 0xFC;
        break;
    case QLocale::Chinese:
        FFarEast = true;
        FPrimaryLanguage = LangChinese;
        FLeadLow[0] = 0x81, FLeadHigh[0] = 0xFE;
        break;
    case QLocale::Korean:
        FFarEast = true;
        FPrimaryLanguage = LangKorean;
        FLeadLow[0] = 0x81, FLeadHigh[0] = 0xFE;
        break;
    default: break;
    }
}

bool TgaSystemSQLLocale::IsLeadByte(unsigned char byte) const
{
    for (int i = 0; i < 2; ++i) {
        // A range whose low bound is zero is unused. Chinese and Korean fill only the first range.
        // For Japanese, 0xE5 falls in the second range and gives true, while 0xA0 falls between
        // the two ranges and gives false.
        if (FLeadLow[i] != 0 && byte >= FLeadLow[i] && byte <= FLeadHigh[i])
            return true;
    }
    return false;
}

} // namespace sqlparser
