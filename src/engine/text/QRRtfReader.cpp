/*
 * Reads RTF text into a QTextDocument through a cursor that appends at its end. Read scans the
 * characters: a brace opens a group holding a copy of its parent's state or closes it, a backslash
 * leads to a control word or symbol, and other characters go to the current destination (text,
 * font table, colour table or skipped). Text collects in a pending run that Flush writes with the
 * format of the current character state; \'hh bytes collect apart and are decoded in the code page
 * of the run's font before the next character is added. Table paragraphs are kept in rows of cells
 * and put into the document whole by EndTable. Reading stops at the close of the outermost group.
 */
#include "engine/text/QRRtfReader.h"
#include "platform/Win1250.h"
#include <QColor>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Word allows 63 columns; more cells in a row go into the last one.
constexpr int kMaxColumns = 63;
// Longer words are cut to one character more than this, so they match no word the reader knows.
constexpr int kMaxWordLength = 32;
// Digits past the tenth are read but ignored; the value is then clamped to the int range, so
// "\fs99999999999999" gives 2147483647.
constexpr int kMaxParamDigits = 10;
// Characters read between two calls of the caller's poll.
constexpr qsizetype kPollChars = 1 << 16;

// Where the characters of a group go; Skip drops everything, including nested groups, which
// inherit it.
enum class Dest { Text, FontTable, ColorTable, Skip };

// Compared whole to find out whether the last built format can be used again.
struct CharState {
    int font = -1;   // index into the font table; -1: the base font
    double size = 0; // points; 0: the base size
    bool bold = false, italic = false, underline = false, strike = false;
    int color = 0;      // colour table index; 0: the base colour
    int background = 0; // colour table index; 0: none
    bool operator==(const CharState&) const = default;
};

// Opening a group copies its parent's Group, so the formatting and destination a group sets end
// with its closing brace.
struct Group {
    Dest dest = Dest::Text;
    CharState chars;
    int uc = 1; // characters that stand in for a \uN
    // The root group takes the caller's alignment, and \pard returns to it.
    Qt::Alignment align;
    bool inTable = false;
};

struct FontEntry {
    QString name;
    int codePage = 0; // 0: the document's
};

// Maps a font's \fcharset to the code page its bytes are decoded in; 0 for any charset not listed,
// meaning the document's code page.
int CodePageOfCharset(int charset)
{
    switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0;
    }
}

// The codec name given to QStringDecoder; any code page not listed becomes "windows-" and its
// number, so 1252 gives "windows-1252".
QByteArray DecoderName(int codePage)
{
    switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 10000: return "macintosh";
    case 65001: return "UTF-8";
    default: return "windows-" + QByteArray::number(codePage);
    }
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The character a control word stands for, or a null character.
QChar CharacterWord(const QString& word)
{
    // Built once; a word not in the table gives a null QChar, which Word takes as "not a character
    // word".
    static const QHash<QString, QChar> characters = {
        {"line", QChar::LineSeparator}, {"tab", QChar('\t')},         {"emdash", QChar(0x2014)},
        {"endash", QChar(0x2013)},      {"bullet", QChar(0x2022)},    {"lquote", QChar(0x2018)},
        {"rquote", QChar(0x2019)},      {"ldblquote", QChar(0x201C)}, {"rdblquote", QChar(0x201D)},
    };
    return characters.value(word);
}

// Destinations whose text is not part of what the document shows.
bool IsHiddenDestination(const QString& word)
{
    // A group starting with one of these words becomes Skip, so its text and all nested groups are
    // dropped.
    static const QSet<QString> hidden = {
        "stylesheet",
        "info",
        "pict",
        "header",
        "headerl",
        "headerr",
        "headerf",
        "footer",
        "footerl",
        "footerr",
        "footerf",
        "footnote",
        "object",
        "objdata",
        "fldinst",
        "xe",
        "tc",
        "txe",
        "rxe",
        "listtable",
        "listoverridetable",
        "revtbl",
        "rsidtbl",
        "generator",
        "themedata",
        "colorschememapping",
        "latentstyles",
        "datastore",
        "filetbl",
        "pgdsctbl",
        "author",
        "operator",
        "title",
        "subject",
        "keywords",
        "comment",
        "doccomm",
        "company",
        "bkmkstart",
        "bkmkend",
        "template",
        "nonshppict",
        "shp",
        "shpinst",
        "sp",
        "sn",
        "sv",
        "userprops",
        "xmlnstbl",
        "mmathPr",
        "ftnsep",
        "ftnsepc",
        "ftncn",
        "aftnsep",
        "aftnsepc",
        "aftncn",
        "annotation",
        "atnid",
        "atnauthor",
        "pn",
        "pntxta",
        "pntxtb",
        "buptim",
        "creatim",
        "revtim",
        "printim",
        "manager",
        "category",
        "hlinkbase",
        "private",
        "wgrffmtfilter",
    };
    return hidden.contains(word);
}

class RtfReader {
public:
    // The poll function is kept by reference and must outlive the reader; the cursor starts at the
    // end, so the RTF is added after what the document already holds.
    RtfReader(QTextDocument& document, const QTextCharFormat& base, Qt::Alignment alignment,
              const std::function<void()>& poll)
        : FCursor(&document), FBase(base), FBaseAlign(alignment), FPoll(poll)
    {
        FCursor.movePosition(QTextCursor::End);
    }

    // FText points at the caller's string only for the length of this call; anything before the
    // first brace is ignored.
    void Read(const QString& text)
    {
        FText = &text;
        const qsizetype n = text.size();
        qsizetype i = text.indexOf(QLatin1Char('{'));
        if (i < 0)
            return;
        // One edit: a cursor placed outside an edit lays out its block to find its x.
        FCursor.beginEditBlock();
        // The poll is called about every kPollChars characters, counted from the first brace.
        qsizetype nextPoll = i + kPollChars;
        while (i < n && !FDone) {
            if (i >= nextPoll) {
                Poll();
                nextPoll = i + kPollChars;
            }
            const QChar c = text.at(i);
            if (c == QLatin1Char('{')) {
                ++i;
                OpenGroup(i);
            } else if (c == QLatin1Char('}')) {
                ++i;
                CloseGroup();
            } else if (c == QLatin1Char('\\')) {
                i = ControlAt(i + 1);
            } else {
                // Bare line breaks in RTF source carry no meaning; a paragraph comes from \par or
                // a backslash before the break.
                if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
                    PutChar(c);
                ++i;
            }
        }
        // When the text ends with groups still open, the pending run and paragraph are finished as
        // if they had closed.
        if (!FGroups.empty()) {
            Flush();
            EndParagraph();
        }
        // A table still buffered at the end is put into the document here.
        EndTable();
        FCursor.endEditBlock();
    }

private:
    Group& State() { return FGroups.back(); }
    void Poll()
    {
        if (FPoll)
            FPoll();
    }

    // A group deeper than the limit is skipped to its closing brace.
    void OpenGroup(qsizetype& i)
    {
        // Text read so far is written first, since the new group may change its formatting.
        Flush();
        FSkipAfterUnicode = 0;
        // The first brace makes the root group, which takes the caller's alignment.
        if (FGroups.empty()) {
            Group root;
            root.align = FBaseAlign;
            FGroups.push_back(root);
            FGroupStart = true;
            return;
        }
        // A group beyond the depth limit is passed over by counting braces; a backslash skips the
        // character after it, so \{ and \} do not count.
        if (int(FGroups.size()) >= kMaxRtfDepth) {
            int depth = 1;
            const QString& s = *FText;
            qsizetype nextPoll = i + kPollChars;
            while (i < s.size() && depth > 0) {
                if (i >= nextPoll) {
                    Poll();
                    nextPoll = i + kPollChars;
                }
                const QChar c = s.at(i++);
                if (c == QLatin1Char('\\'))
                    ++i;
                else if (c == QLatin1Char('{'))
                    ++depth;
                else if (c == QLatin1Char('}'))
                    --depth;
            }
            return;
        }
        // The new group starts as a copy of its parent.
        FGroups.push_back(FGroups.back());
        FGroupStart = true;
    }

    void CloseGroup()
    {
        Flush();
        FSkipAfterUnicode = 0;
        if (FGroups.empty())
            return;
        // A font table closing without a final semicolon still stores the last name.
        if (State().dest == Dest::FontTable) {
            FlushFontName();
            FFontEntry = -1;
        }
        // What follows the document's own group is not part of it.
        if (FGroups.size() == 1) {
            EndParagraph();
            EndTable();
            FDone = true;
        }
        FGroups.pop_back();
    }

    // Reads the control word or symbol after a backslash; returns the position after it.
    qsizetype ControlAt(qsizetype i)
    {
        const QString& s = *FText;
        if (i >= s.size())
            return i;
        const QChar c = s.at(i);
        // Whether this control comes right after an opening brace; only there, or after \*, is a
        // word taken as a destination.
        const bool groupStart = FGroupStart;
        FGroupStart = false;
        // A non-letter, or a non-ASCII letter, is a control symbol such as \' or \~.
        if (!c.isLetter() || c.unicode() > 127)
            return SymbolAt(i, groupStart);
        qsizetype j = i;
        while (j < s.size() && s.at(j).unicode() < 128 && s.at(j).isLetter())
            ++j;
        // Only ASCII letters form the word; the cut to kMaxWordLength + 1 keeps overlong words
        // from matching.
        const QString word = s.mid(i, std::min<qsizetype>(j - i, kMaxWordLength + 1));
        bool hasParam = false;
        bool negative = false;
        qint64 param = 0;
        // A minus counts only when a digit follows it, so "\b-" is the word b with no parameter,
        // followed by a minus.
        if (j < s.size() && s.at(j) == QLatin1Char('-') && j + 1 < s.size() && s.at(j + 1).isDigit()) {
            negative = true;
            ++j;
        }
        int digits = 0;
        while (j < s.size() && s.at(j).unicode() < 128 && s.at(j).isDigit()) {
            if (digits++ < kMaxParamDigits)
                param = param * 10 + s.at(j).digitValue();
            hasParam = true;
            ++j;
        }
        // One space after a control word is its delimiter and is not text.
        if (j < s.size() && s.at(j) == QLatin1Char(' '))
            ++j;
        const int value = int(std::clamp<qint64>(negative ? -param : param, -2147483647, 2147483647));
        // \binN skips the next N characters as raw data, clamped to what remains: "\bin4 abcd"
        // skips "abcd".
        if (word == QLatin1String("bin")) {
            // Binary data of that many characters.
            Flush();
            return j + std::clamp<qsizetype>(value, 0, s.size() - j);
        }
        Word(word, hasParam, value, groupStart);
        return j;
    }

    qsizetype SymbolAt(qsizetype i, bool groupStart)
    {
        const QString& s = *FText;
        const QChar c = s.at(i);
        switch (c.unicode()) {
        case '\\':
        case '{':
        // Escaped braces and backslash are literal text.
        case '}': PutChar(c); return i + 1;
        // Takes up to two hex digits; "\'4" takes one and "\'z" takes none and puts no byte. The
        // byte waits in FBytes until DecodeBytes.
        case '\'': {
            int value = 0;
            int got = 0;
            qsizetype j = i + 1;
            for (; got < 2 && j < s.size(); ++got, ++j) {
                const int d = HexDigit(s.at(j));
                if (d < 0)
                    break;
                value = value * 16 + d;
            }
            if (got > 0)
                PutByte(char(value));
            return j;
        }
        // Only "{\*" marks a destination; FGroupStart is set back so that the word after \* is
        // still seen at the start of its group.
        case '*':
            // An ignorable destination: skipped unless it is one that is shown.
            if (groupStart && FGroups.size() > 1)
                FStarPending = true;
            FGroupStart = groupStart;
            return i + 1;
        case '~': PutChar(QChar(0x00A0)); return i + 1;
        case '_': PutChar(QChar(0x2011)); return i + 1;
        case '\r':
        // A backslash before a line break is a paragraph break.
        case '\n': NewParagraph(); return i + 1;
        default: return i + 1; // \- optional hyphen, \: index entries and the like
        }
    }

    void Word(const QString& word, bool hasParam, int value, bool groupStart)
    {
        Group& g = State();
        // The \* mark applies only to the word right after it, whatever that word is.
        const bool starred = FStarPending;
        FStarPending = false;
        // A skipped group reads no words, so nested groups stay skipped as well.
        if (g.dest == Dest::Skip)
            return;
        // "\b" and "\b1" turn a style on, "\b0" turns it off.
        const auto on = [&] { return !hasParam || value != 0; };
        // At a group start, fonttbl and colortbl choose a destination, and a starred word this
        // reader does not show is skipped.
        if (groupStart || starred) {
            if (word == QLatin1String("fonttbl")) {
                Flush();
                g.dest = Dest::FontTable;
                return;
            }
            if (word == QLatin1String("colortbl")) {
                Flush();
                g.dest = Dest::ColorTable;
                // A new colour table changes what each index means, so the cached format is
                // dropped with it.
                FColors.clear();
                FColor = QColor();
                FLastFormat.reset();
                return;
            }
            if (starred || IsHiddenDestination(word)) {
                Flush();
                g.dest = Dest::Skip;
                return;
            }
        } else if (IsHiddenDestination(word)) {
            Flush();
            g.dest = Dest::Skip;
            return;
        }
        if (g.dest == Dest::FontTable) {
            FontTableWord(word, value);
            return;
        }
        if (g.dest == Dest::ColorTable) {
            // Colour components are clamped to 0..255.
            if (word == QLatin1String("red"))
                FColor.setRed(std::clamp(value, 0, 255));
            else if (word == QLatin1String("green"))
                FColor.setGreen(std::clamp(value, 0, 255));
            else if (word == QLatin1String("blue"))
                FColor.setBlue(std::clamp(value, 0, 255));
            return;
        }
        if (word == QLatin1String("u")) {
            PutUnicode(value < 0 ? value + 65536 : value);
            FSkipAfterUnicode = g.uc;
            return;
        }
        // Any other control word ends the dropping of fallback characters.
        FSkipAfterUnicode = 0;
        CharState& ch = g.chars;
        // Formatting and structure.
        if (word == QLatin1String("par") || word == QLatin1String("sect") || word == QLatin1String("page")) {
            NewParagraph();
        } else if (const QChar c = CharacterWord(word); !c.isNull()) {
            PutChar(c);
        } else if (word == QLatin1String("uc")) {
            Flush();
            // Flush first so that pending fallback counts apply to text already read; the count is
            // kept within 0..10.
            g.uc = std::clamp(value, 0, 10);
        } else if (word == QLatin1String("ansicpg")) {
            FCodePage = value;
        } else if (word == QLatin1String("ansi")) {
            // \ansi gives 1252 only when no \ansicpg came before it.
            FCodePage = FCodePage ? FCodePage : 1252;
        } else if (word == QLatin1String("mac")) {
            FCodePage = 10000;
        } else if (word == QLatin1String("pc")) {
            FCodePage = 437;
        } else if (word == QLatin1String("pca")) {
            FCodePage = 850;
        } else if (word == QLatin1String("deff")) {
            FDefaultFont = value;
            FLastFormat.reset();
        } else if (word == QLatin1String("plain")) {
            Flush();
            ch = CharState();
            ch.font = FDefaultFont;
        } else if (word == QLatin1String("f")) {
            Flush();
            ch.font = value;
        } else if (word == QLatin1String("fs")) {
            Flush();
            // The value is in half-points: \fs24 gives 12 pt; it is capped at 3276 half-points
            // (1638 pt), and 0 or no value gives the base size.
            ch.size = hasParam && value > 0 ? std::min(value, 3276) / 2.0 : 0;
        } else if (word == QLatin1String("b")) {
            Flush();
            ch.bold = on();
        } else if (word == QLatin1String("i")) {
            Flush();
            ch.italic = on();
        } else if (word == QLatin1String("ul") || word == QLatin1String("uld") || word == QLatin1String("uldb")
                   || word == QLatin1String("uldash") || word == QLatin1String("ulw") || word == QLatin1String("ulth")
                   || word == QLatin1String("ulwave")) {
            Flush();
            ch.underline = on();
        } else if (word == QLatin1String("ulnone")) {
            Flush();
            ch.underline = false;
        } else if (word == QLatin1String("strike")) {
            Flush();
            ch.strike = on();
        } else if (word == QLatin1String("cf")) {
            Flush();
            // An index into the colour table; 0, or an index outside the table, keeps the base
            // colour.
            ch.color = value;
        } else if (word == QLatin1String("highlight") || word == QLatin1String("cb")
                   || word == QLatin1String("chcbpat")) {
            Flush();
            ch.background = value;
        } else if (word == QLatin1String("pard")) {
            Flush();
            g.align = FBaseAlign;
            g.inTable = false;
        } else if (word == QLatin1String("ql")) {
            g.align = Qt::AlignLeft;
        } else if (word == QLatin1String("qc")) {
            g.align = Qt::AlignHCenter;
        } else if (word == QLatin1String("qr")) {
            g.align = Qt::AlignRight;
        } else if (word == QLatin1String("qj")) {
            g.align = Qt::AlignJustify;
        } else if (word == QLatin1String("intbl")) {
            g.inTable = true;
        } else if (word == QLatin1String("trowd")) {
            FCellX.clear();
        } else if (word == QLatin1String("cellx")) {
            // Edges past kMaxColumns are ignored.
            if (FCellX.size() < kMaxColumns)
                FCellX.push_back(value);
        } else if (word.startsWith(QLatin1String("clbrdr")) || word.startsWith(QLatin1String("trbrdr"))) {
            // Any cell or row border word sets the flag, and nothing in the reader clears it
            // again.
            FBorders = true;
        } else if (word == QLatin1String("cell")) {
            EndCell();
        } else if (word == QLatin1String("row")) {
            EndRow();
        }
        // Anything else is a control word this reader does not use.
    }

    // "\fN" starts entry N, creating it if needed; \fcharset sets the code page of the entry being
    // read.
    void FontTableWord(const QString& word, int value)
    {
        if (word == QLatin1String("f")) {
            FlushFontName();
            FFontEntry = value;
            FFonts[value];
        } else if (word == QLatin1String("fcharset") && FFonts.contains(FFontEntry)) {
            FFonts[FFontEntry].codePage = CodePageOfCharset(value);
        }
    }

    // False for a character read inside no group or standing in for the \uN before it.
    bool TakesCharacter()
    {
        FGroupStart = false;
        if (FGroups.empty())
            return false;
        if (FSkipAfterUnicode > 0) {
            --FSkipAfterUnicode;
            return false;
        }
        return true;
    }

    // Text: into the pending run, the font name or the colour table.
    void PutChar(QChar c)
    {
        // Pending bytes are decoded before the character is added, so bytes and characters keep
        // their order.
        if (!TakesCharacter())
            return;
        switch (State().dest) {
        case Dest::Skip: return;
        case Dest::FontTable:
            DecodeBytes(FFontName);
            // A semicolon ends a font name; names are capped at 256 characters, and text before
            // any \f is dropped.
            if (c == QLatin1Char(';'))
                FlushFontName();
            else if (FFontEntry >= 0 && FFontName.size() < 256)
                FFontName += c;
            return;
        case Dest::ColorTable:
            // A semicolon ends an entry; an entry with no components stays an invalid QColor,
            // which Format passes over, so "{\colortbl;\red255\green0\blue0;}" gives an empty
            // entry 0 and a red entry 1.
            if (c == QLatin1Char(';')) {
                FLastFormat.reset();
                FColors.push_back(FColor);
                FColor = QColor();
            }
            return;
        case Dest::Text:
            // Control characters below 32 are dropped, except tab.
            if (c.unicode() < 32 && c != QLatin1Char('\t') && c != QChar::LineSeparator)
                return;
            DecodeBytes(FPending);
            FPending += c;
            return;
        }
    }

    // Bytes are kept for text and font names only; other destinations drop them.
    void PutByte(char byte)
    {
        if (!TakesCharacter())
            return;
        const Dest d = State().dest;
        if (d == Dest::Text || d == Dest::FontTable)
            FBytes += byte;
    }

    void PutUnicode(int code)
    {
        if (FGroups.empty() || State().dest != Dest::Text || code <= 0)
            return;
        DecodeBytes(FPending);
        FPending += QChar(char16_t(code));
    }

    // Decodes the pending \'hh bytes in the code page of the current font into `into`.
    void DecodeBytes(QString& into)
    {
        if (FBytes.isEmpty())
            return;
        // Code page: the charset of the run's font when it has one, else the document's, else
        // 1252; font names always use the document's.
        int codePage = FCodePage ? FCodePage : 1252;
        if (State().dest == Dest::Text) {
            const auto it = FFonts.constFind(State().chars.font);
            if (it != FFonts.cend() && it->codePage)
                codePage = it->codePage;
        }
        if (codePage == 1250) {
            // Code page 1250 is decoded by the platform's own table instead of a QStringDecoder.
            into += platform::fromWin1250(FBytes);
        } else {
            // One decoder per code page is made when first needed and kept; a codec QStringDecoder
            // does not know decodes as Latin-1.
            auto& decoder = FDecoders[codePage];
            if (!decoder)
                decoder = std::make_unique<QStringDecoder>(DecoderName(codePage).constData());
            into += decoder->isValid() ? decoder->decode(FBytes) : QString::fromLatin1(FBytes);
        }
        FBytes.clear();
    }

    void FlushFontName()
    {
        FLastFormat.reset();
        DecodeBytes(FFontName);
        // The first name given to an entry is kept; later names for the same number are ignored.
        if (FFontEntry >= 0 && FFonts.contains(FFontEntry) && FFonts[FFontEntry].name.isEmpty())
            FFonts[FFontEntry].name = FFontName.trimmed();
        FFontName.clear();
    }

    // The format of the current characters; runs of the same characters share one.
    QTextCharFormat Format()
    {
        // One format is cached, for the last character state; runs with the same state reuse it
        // without building it again.
        const CharState& ch = FGroups.back().chars;
        if (FLastFormat && FLastFormat->first == ch)
            return FLastFormat->second;
        QTextCharFormat f = FBase;
        // A group with no \f of its own uses the document's default font.
        const int font = ch.font >= 0 ? ch.font : FDefaultFont;
        if (const auto it = FFonts.constFind(font); it != FFonts.cend() && !it->name.isEmpty())
            f.setFontFamilies({it->name});
        if (ch.size > 0)
            f.setFontPointSize(ch.size);
        f.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(ch.italic);
        f.setFontUnderline(ch.underline);
        f.setFontStrikeOut(ch.strike);
        if (ch.color > 0 && ch.color < int(FColors.size()) && FColors[ch.color].isValid())
            f.setForeground(FColors[ch.color]);
        if (ch.background > 0 && ch.background < int(FColors.size()) && FColors[ch.background].isValid())
            f.setBackground(FColors[ch.background]);
        FLastFormat.emplace(ch, f);
        return f;
    }

    // Writes the pending run of text with the current formatting: into the document, or into
    // the table being read, which goes into the document whole once it ends (a table grown
    // row by row in the document costs time with the square of its rows).
    void Flush()
    {
        if (FGroups.empty())
            return;
        // Outside text, pending bytes belong to no run and are dropped.
        if (State().dest == Dest::Text)
            DecodeBytes(FPending);
        else
            FBytes.clear();
        if (FPending.isEmpty())
            return;
        if (State().inTable) {
            // A table run goes to the last paragraph of the current cell.
            CurrentCell().paragraphs.back().runs.push_back({FPending, Format()});
        } else {
            // Text outside the table ends a buffered table first, so the table stays above that
            // text.
            EndTable();
            FCursor.insertText(FPending, Format());
        }
        FPending.clear();
    }

    struct Run {
        QString text;
        QTextCharFormat format;
    };
    struct Paragraph {
        std::vector<Run> runs;
        Qt::Alignment align;
    };
    struct Cell {
        // A cell starts with one empty paragraph, so a run always has a paragraph to go to.
        std::vector<Paragraph> paragraphs = std::vector<Paragraph>(1);
    };
    using Row = std::vector<Cell>;

    // The cell that text of a table paragraph goes to; starts the table or a row when needed.
    Cell& CurrentCell()
    {
        // The first row fixes the table's cell edges and borders; later row definitions do not
        // change them.
        if (FRows.empty() || !FRowOpen) {
            if (FRows.empty()) {
                FTableCellX = FCellX;
                FTableBorders = FBorders;
            }
            FRows.emplace_back();
            FRowOpen = true;
            FColumn = 0;
        }
        Row& row = FRows.back();
        // Cells past the last column all go into the last one.
        const int column = std::min(FColumn, kMaxColumns - 1);
        while (int(row.size()) <= column)
            row.emplace_back();
        return row[column];
    }

    // Puts the table that was read into the document, its cells filled.
    void EndTable()
    {
        if (FRows.empty())
            return;
        // Columns: the most of the first row's cell edges, the widest row, and 1.
        size_t columns = std::max<size_t>(1, FTableCellX.size());
        for (const Row& row : FRows)
            columns = std::max(columns, row.size());
        QTextTableFormat format;
        format.setBorder(FTableBorders ? 1 : 0);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setCellSpacing(0);
        format.setCellPadding(2);
        QList<QTextLength> widths;
        int left = 0;
        // Cell edges are in twips, and 15 twips make one 96-dpi pixel: edges 1440 and 2880 give
        // widths 96 and 96. A width never falls below 1/15 pixel.
        for (int x : FTableCellX) {
            widths << QTextLength(QTextLength::FixedLength, std::max(1, x - left) / 15.0);
            left = std::max(left, x);
        }
        // The widths are used only when there is one for each column.
        if (!widths.isEmpty() && size_t(widths.size()) == columns)
            format.setColumnWidthConstraints(widths);
        QTextTable* table = FCursor.insertTable(int(FRows.size()), int(columns), format);
        for (size_t r = 0; r < FRows.size(); ++r)
            for (size_t c = 0; c < FRows[r].size(); ++c) {
                // A row shorter than the table leaves its last cells empty.
                QTextCursor cursor = table->cellAt(int(r), int(c)).firstCursorPosition();
                bool first = true;
                for (const Paragraph& paragraph : FRows[r][c].paragraphs) {
                    if (!first)
                        cursor.insertBlock();
                    first = false;
                    QTextBlockFormat block = cursor.blockFormat();
                    block.setAlignment(paragraph.align);
                    cursor.setBlockFormat(block);
                    for (const Run& run : paragraph.runs)
                        cursor.insertText(run.text, run.format);
                }
            }
        // The cursor moves to the block after the table, so the text that follows goes below it.
        FCursor = table->lastCursorPosition();
        FCursor.movePosition(QTextCursor::NextBlock);
        FRows.clear();
        FRowOpen = false;
    }

    // Sets the alignment of the paragraph being read.
    void EndParagraph()
    {
        if (FGroups.empty())
            return;
        // In a table, the alignment goes to the current cell's last paragraph, and only while a
        // row is open.
        if (State().inTable) {
            if (FRowOpen)
                CurrentCell().paragraphs.back().align = State().align;
            return;
        }
        EndTable();
        QTextBlockFormat block = FCursor.blockFormat();
        // The block format is written only when the alignment differs.
        if (block.alignment() != State().align) {
            block.setAlignment(State().align);
            FCursor.setBlockFormat(block);
        }
    }

    // Outside a table a new block is inserted; inside, the current cell gets a new paragraph.
    void NewParagraph()
    {
        if (FGroups.empty() || State().dest != Dest::Text)
            return;
        Flush();
        EndParagraph();
        if (State().inTable)
            CurrentCell().paragraphs.emplace_back();
        else
            FCursor.insertBlock();
    }

    void EndCell()
    {
        if (State().dest != Dest::Text)
            return;
        Flush();
        // \cell puts the group into table mode even without \intbl; CurrentCell makes sure an
        // empty cell is still counted.
        State().inTable = true;
        CurrentCell();
        EndParagraph();
        ++FColumn;
    }

    void EndRow()
    {
        if (State().dest != Dest::Text)
            return;
        Flush();
        // The next table text opens a new row at column 0.
        FRowOpen = false;
        FColumn = 0;
    }

    const QString* FText = nullptr;
    QTextCursor FCursor;
    QTextCharFormat FBase;
    Qt::Alignment FBaseAlign;
    // A reference to the caller's function, which has to outlive Read.
    const std::function<void()>& FPoll;
    std::vector<Group> FGroups;
    // Set when the outermost group closes; Read then ignores the rest of the text.
    bool FDone = false;
    // True right after an opening brace until a character or control word is read.
    bool FGroupStart = false;
    bool FStarPending = false;
    int FSkipAfterUnicode = 0;
    QString FPending;
    QByteArray FBytes;
    // 0 until \ansicpg, \ansi, \mac, \pc or \pca; DecodeBytes then uses 1252.
    int FCodePage = 0;
    int FDefaultFont = -1;
    QHash<int, FontEntry> FFonts;
    // The font number whose name is being read in the font table; -1 before any \f.
    int FFontEntry = -1;
    QString FFontName;
    std::vector<QColor> FColors;
    QColor FColor;
    std::optional<std::pair<CharState, QTextCharFormat>>
        FLastFormat; // cleared when a table or the default font changes
    // Decoders by code page, made on first use.
    std::map<int, std::unique_ptr<QStringDecoder>> FDecoders;
    // Tables: the row definition being read, and the table being read.
    std::vector<int> FCellX;
    bool FBorders = false;
    std::vector<Row> FRows;
    // The cell edges of the buffered table, taken from the row definition in force at its first
    // row.
    std::vector<int> FTableCellX;
    bool FTableBorders = false;
    // The column the next table text goes to.
    int FColumn = 0;
    // False after \row, so the next table text starts a new row.
    bool FRowOpen = false;
};

} // namespace

// True when the text, after leading whitespace, starts with "{\rtf": "  {\rtf1 ..." is RTF.
bool IsRtfText(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return QStringView(text).mid(i, 5) == QLatin1String("{\\rtf");
}

void ReadRtf(const QString& rtf, QTextDocument& document, const QTextCharFormat& base, Qt::Alignment alignment,
             const std::function<void()>& poll)
{
    // The reader adds to the end of `document` and is done when Read returns.
    RtfReader(document, base, alignment, poll).Read(rtf);
}
