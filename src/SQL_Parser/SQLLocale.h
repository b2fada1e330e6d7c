// The locale facts the tokenizer asks for: the far-east flag, the primary
// language and the lead bytes of the multi-byte code page.
#pragma once
#include <memory>

namespace sqlparser {

class TgaSQLLocale {
public:
    static constexpr int LangJapanese = 17;

    virtual ~TgaSQLLocale() = default;
    virtual bool IsFarEast() const = 0;
    virtual int PrimaryLanguage() const = 0;
    virtual bool IsLeadByte(unsigned char byte) const = 0;

    // The locale in use; the system's unless one was set.
    static const TgaSQLLocale& Current();
    // Replaces the locale in use (none: back to the system's).
    static void SetCurrent(std::shared_ptr<const TgaSQLLocale> locale);
};

// The system locale, read from the process locale: Japanese, Chinese and
// Korean count as far-east with the lead bytes of their code pages.
class TgaSystemSQLLocale : public TgaSQLLocale {
public:
    TgaSystemSQLLocale();
    bool IsFarEast() const override { return FFarEast; }
    int PrimaryLanguage() const override { return FPrimaryLanguage; }
    bool IsLeadByte(unsigned char byte) const override;

private:
    bool FFarEast = false;
    int FPrimaryLanguage = 0;
    unsigned char FLeadLow[2] = {0, 0};
    unsigned char FLeadHigh[2] = {0, 0};
};

} // namespace sqlparser
