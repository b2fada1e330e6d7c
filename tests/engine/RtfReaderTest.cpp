// RTF read into a rich-text document: what text results, with its formatting marked.
#include "engine/text/QRRtfReader.h"
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>

namespace {

// A block's text with *bold*, /italic/, _underline_ and {#colour:text} marked, led by
// <c>, <r> or <j> for its alignment.
QString Markup(const QTextBlock& block)
{
    QString out;
    // Only the first matching flag is marked, tested in the order centre, right, justify; left or
    // unset alignment gives no prefix, so "lewo" in the alignment case appears bare.
    const Qt::Alignment a = block.blockFormat().alignment();
    if (a & Qt::AlignHCenter)
        out += QStringLiteral("<c>");
    else if (a & Qt::AlignRight)
        out += QStringLiteral("<r>");
    else if (a & Qt::AlignJustify)
        out += QStringLiteral("<j>");
    // A fragment is a run of one character format, so markers wrap the whole run and neighbouring
    // runs with different formats are marked separately.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        QString t = it.fragment().text();
        // Markers nest in a fixed order, bold innermost, then italic, underline and colour
        // outermost, which is why italic with underline dumps as "_/oba/_".
        if (f.fontWeight() >= QFont::Bold)
            t = QLatin1Char('*') + t + QLatin1Char('*');
        if (f.fontItalic())
            t = QLatin1Char('/') + t + QLatin1Char('/');
        if (f.fontUnderline())
            t = QLatin1Char('_') + t + QLatin1Char('_');
        // Colour is marked only when the format sets a foreground brush itself; the colour-table
        // case expects "\cf0" text unmarked, so the reader must leave it without one.
        if (f.hasProperty(QTextFormat::ForegroundBrush))
            t = QLatin1Char('{') + f.foreground().color().name() + QLatin1Char(':') + t + QLatin1Char('}');
        out += t;
    }
    return out;
}

// Paragraphs one a line; a table as [cell | cell] per row.
QString Dump(const QTextDocument& doc)
{
    QStringList lines;
    // Only the root frame's direct children are visited: a table frame is dumped row by row, and
    // any other child frame has no current block and is passed over.
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
            for (int r = 0; r < table->rows(); ++r) {
                QStringList cells;
                for (int c = 0; c < table->columns(); ++c) {
                    QStringList blocks;
                    // Cells a row never filled come back empty, which gives "[<c>a/<c>b |  | ]" in
                    // the ragged-rows case.
                    const QTextTableCell cell = table->cellAt(r, c);
                    for (auto b = cell.begin(); !b.atEnd(); ++b)
                        blocks << Markup(b.currentBlock());
                    cells << blocks.join(QLatin1Char('/'));
                }
                lines << QLatin1Char('[') + cells.join(QStringLiteral(" | ")) + QLatin1Char(']');
            }
        } else if (it.currentBlock().isValid()) {
            lines << Markup(it.currentBlock());
        }
    }
    // Empty leading and trailing blocks, such as the one a final \par leaves, are trimmed so the
    // expected texts need not show them.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    return lines.join(QLatin1Char('\n'));
}

// Reads with an empty base format and left alignment, so the markup shows only the formatting the
// RTF sets itself.
QString Read(const QString& rtf)
{
    QTextDocument doc;
    ReadRtf(rtf, doc, QTextCharFormat(), Qt::AlignLeft);
    return Dump(doc);
}

// what names the case in a failure, rtf is the UTF-8 input and text the expected Dump output.
struct RtfCase {
    const char* what;
    const char* rtf;
    const char* text;
};

TEST(RtfReader, InputsAndTheTextTheyGive)
{
    const RtfCase cases[] = {
        {"Polish text in the document's code page",
         R"({\rtf1\ansi\ansicpg1250\deff0{\fonttbl{\f0\fswiss\fcharset238 Arial;}}\f0\fs20 Za\'bf\'f3\'b3\'e6 g\'ea\'9cl\'b9 ja\'9f\'f1\par})",
         "Zażółć gęślą jaźń"},
        {"font code page over the document's",
         R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}{\f1\fcharset238 Arial CE;}}\f0 \'e9 \f1 \'b9})", "é ą"},
        {"Unicode with stand-in characters", R"({\rtf1\uc1 \u321?\u243?d\u378?{\uc2 \u-10179??\u-8704??}})", "Łódź😀"},
        {"bold run", R"({\rtf1 zwykły {\b gruby} i \b dalej\b0  koniec})", "zwykły *gruby* i *dalej* koniec"},
        {"italic and underline", R"({\rtf1 {\i kursywa} {\ul podkreślenie\ulnone} {\i\ul oba}})",
         "/kursywa/ _podkreślenie_ _/oba/_"},
        {"colour table",
         R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;}\cf1 czerwony \cf2 niebieski\cf0  zwykły})",
         "{#ff0000:czerwony }{#0000ff:niebieski} zwykły"},
        {"unknown control words and destinations",
         R"({\rtf1\foo\bar12 tekst{\*\nieznany ukryty}{\mojeslowo  widoczny}\zzz-5 !})", "tekst widoczny!"},
        {"hidden destinations",
         R"({\rtf1{\info{\title Tytuł}{\author Ktoś}}{\*\generator Riched20;}{\pict\wmetafile8 0a0b0c}{\stylesheet{\s0 Normal;}}treść{\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})",
         "treśćlink"},
        {"broken nesting: extra closing brace", R"({\rtf1 a{\b b}}} c)", "a*b*"},
        {"broken nesting: groups left open", R"({\rtf1 a{\b b{\i c)", "a*b*/*c*/"},
        {"text before the document", R"(śmieci {\rtf1 dobre})", "dobre"},
        {"alignment", R"({\rtf1\qc środek\par\pard\qr prawo\par\pard\qj pełny\par\pard lewo})",
         "<c>środek\n<r>prawo\n<j>pełny\nlewo"},
        {"escapes, line break and tab", R"({\rtf1 \{x\} a\\b\~c\line d\tab e})", "{x} a\\b\u00a0c\u2028d\te"},
        {"table of plain cells",
         R"({\rtf1\trowd\cellx1000\cellx2000\intbl A\cell {\b B}\cell\row\trowd\cellx1000\cellx2000\intbl C\cell D\cell\row\pard po tabeli})",
         "[A | *B*]\n[C | D]\npo tabeli"},
        {"table at the end, ragged rows",
         R"({\rtf1\trowd\cellx900\intbl\qc a\par b\cell\row\intbl c\cell d\cell e\cell\row})",
         "[<c>a/<c>b |  | ]\n[<c>c | <c>d | <c>e]"},
        {"binary data skipped", R"({\rtf1 x{\*\blipuid 00}\bin3 abcy})", "xy"},
        {"overlong control word and number",
         R"({\rtf1 \abcdefghijklmnopqrstuvwxyzabcdefghijklmn a\fs99999999999999 b})", "ab"},
    };
    // Each case reads into a fresh document, so no state carries from one case to the next.
    for (const RtfCase& c : cases)
        EXPECT_EQ(Read(QString::fromUtf8(c.rtf)).toStdString(), c.text) << c.what;
}

TEST(RtfReader, FontsSizesAndTheBaseFormat)
{
    QTextDocument doc;
    QTextCharFormat base;
    base.setFontFamilies({QStringLiteral("Courier")});
    base.setFontPointSize(9);
    base.setForeground(QColor(Qt::darkGreen));
    // \deff1 makes Arial the font for text that names none; \fs counts half-points, so \fs30 gives
    // 15 pt; \plain returns to the base format and \f9 is not in the table.
    ReadRtf(QStringLiteral(
                R"({\rtf1\deff1{\fonttbl{\f0 Times New Roman;}{\f1 Arial;}}bez{\f0\fs30 duży}{\plain\f9 brak}})"),
            doc, base, Qt::AlignRight);
    const QTextBlock block = doc.firstBlock();
    // The RTF sets no alignment, so the one passed to ReadRtf reaches the block.
    EXPECT_EQ(block.blockFormat().alignment(), Qt::AlignRight);
    QStringList runs;
    // Each run is recorded as text, family, size and colour; every run expects the base's dark
    // green, since the RTF has no colour table.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        runs << QStringLiteral("%1 %2 %3 %4")
                    .arg(it.fragment().text(), f.fontFamilies().toStringList().join(QLatin1Char(',')))
                    .arg(f.fontPointSize())
                    .arg(f.foreground().color().name());
    }
    // \deff gives the font where the text names none; an unknown font keeps the base family.
    EXPECT_EQ(runs, QStringList({"bez Arial 9 #008000", "duży Times New Roman 15 #008000", "brak Courier 9 #008000"}));
}

TEST(RtfReader, GroupsBeyondTheDepthLimitAreSkippedWhole)
{
    QString deep = QStringLiteral("{\\rtf1 a");
    // Each of the 300 opened groups holds one x, and all are closed again, so the braces balance
    // and " b" must still be read.
    for (int i = 0; i < 300; ++i)
        deep += QStringLiteral("{x");
    for (int i = 0; i < 300; ++i)
        deep += QLatin1Char('}');
    deep += QStringLiteral(" b}");
    // The outer \rtf1 group takes one level, so only kMaxRtfDepth - 1 of the x groups are read;
    // with a limit of 4 the result would be "axxx b".
    EXPECT_EQ(Read(deep), QStringLiteral("a") + QString(kMaxRtfDepth - 1, QLatin1Char('x')) + QStringLiteral(" b"));
}

} // namespace
