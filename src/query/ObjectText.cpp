/*
 * Reads and writes object text, the nested "object … end" form declared in the header. A private
 * reader walks a QString with one cursor, and each production function leaves that cursor just
 * past what it consumed. ReadObjectText runs the reader from the start and then requires that only
 * blanks remain. ObjectTextString quotes a value so that the reader's string rule gives it back
 * unchanged. The writer appends indented CR LF lines to one text, and its Begin and End calls must
 * be paired in nesting order.
 */
#include "query/ObjectText.h"
#include "query/MetaSQL.h"

namespace query {

// Linear scan that returns the first match, so a duplicated property name resolves to its earliest
// occurrence. The pointer aims into props and is valid only while that vector is left unchanged.
const TObjectTextValue* FindProp(const std::vector<TObjectTextProp>& props, const QString& name)
{
    for (const TObjectTextProp& p : props)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p.value;
    return nullptr;
}

const TObjectTextValue* TObjectTextNode::Prop(const QString& name) const
{
    return FindProp(props, name);
}

namespace {

// Recursive-descent reader. It keeps a reference to the text, so it must not outlive the string it
// was given. at is the index of the next unread character.
class TReader {
public:
    explicit TReader(const QString& text) : s(text) {}

    TObjectTextNode Object(int depth)
    {
        // Depth counts one for each nested object, property value and list element, so deep input
        // fails with a message instead of exhausting the stack.
        if (depth > MaxObjectTextDepth)
            Fail(QStringLiteral("zbyt głębokie zagnieżdżenie"));
        if (!Word(QLatin1String("object")) && !Word(QLatin1String("inherited")) && !Word(QLatin1String("inline")))
            Fail(QStringLiteral("oczekiwano \"object\""));
        TObjectTextNode node;
        // "object Name: TClass" stores both names; "object TClass" has no colon, so the single
        // name is taken as the class and node.name stays empty.
        QString first = Name();
        Blanks();
        if (Peek() == u':') {
            ++at;
            node.name = first;
            node.className = Name();
        } else {
            node.className = first;
        }
        for (;;) {
            Blanks();
            // Each keyword check needs a word boundary, so a property called "endDate" or
            // "objects" is read as a property and not as a keyword.
            if (Word(QLatin1String("end")))
                return node;
            if (LooksAtWord(QLatin1String("object")) || LooksAtWord(QLatin1String("inherited"))
                || LooksAtWord(QLatin1String("inline"))) {
                node.children.push_back(Object(depth + 1));
                continue;
            }
            node.props.push_back(Property(depth));
        }
    }

    void End()
    {
        Blanks();
        // Only trailing blanks may follow the outer "end"; anything else is reported at its
        // character position.
        if (at < s.size())
            Fail(QStringLiteral("tekst po końcu obiektu"));
    }

private:
    [[noreturn]] void Fail(const QString& reason) const
    {
        // The position is reported 1-based: a fault at index 0 is reported as character 1.
        throw EMetaSQLError(QStringLiteral("Błędna definicja kreatora zapytań (znak %1): %2").arg(at + 1).arg(reason));
    }

    // Returns a null QChar past the end. That value matches none of the tested characters, so each
    // caller fails or stops there instead of reading out of range.
    QChar Peek() const { return at < s.size() ? s.at(at) : QChar(); }

    void Blanks()
    {
        // Every code unit up to 0x20 counts as a blank, so tabs, CR and LF are all skipped.
        while (at < s.size() && s.at(at).unicode() <= 0x20)
            ++at;
    }

    static bool NameChar(QChar c, bool first)
    {
        const char16_t u = c.unicode();
        // A name starts with a letter or underscore and may go on with digits and dots, so
        // "Font.Name" is a single name.
        return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_'
               || (!first && ((u >= u'0' && u <= u'9') || u == u'.'));
    }

    QString Name()
    {
        Blanks();
        const qsizetype from = at;
        if (!NameChar(Peek(), true))
            Fail(QStringLiteral("oczekiwano nazwy"));
        while (at < s.size() && NameChar(s.at(at), false))
            ++at;
        return s.mid(from, at - from);
    }

    bool LooksAtWord(QLatin1String word) const
    {
        // Case-insensitive and never moves the cursor, so Object can test for a nested object
        // before deciding how to read what follows.
        if (s.size() - at < word.size() || QStringView(s).mid(at, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        return at + word.size() >= s.size() || !NameChar(s.at(at + word.size()), false);
    }

    bool Word(QLatin1String word)
    {
        Blanks();
        if (!LooksAtWord(word))
            return false;
        at += word.size();
        return true;
    }

    // The property's value is read one level deeper than the property itself.
    TObjectTextProp Property(int depth)
    {
        TObjectTextProp p;
        p.name = Name();
        Blanks();
        if (Peek() != u'=')
            Fail(QStringLiteral("oczekiwano \"=\""));
        ++at;
        p.value = Value(depth + 1);
        return p;
    }

    TObjectTextValue Value(int depth)
    {
        if (depth > MaxObjectTextDepth)
            Fail(QStringLiteral("zbyt głębokie zagnieżdżenie"));
        Blanks();
        TObjectTextValue v;
        const QChar c = Peek();
        if (c == u'\'' || c == u'#') {
            v.kind = TObjectTextValue::String;
            v.text = StringValue();
        } else if (c == u'-' || c == u'+' || c == u'$' || (c >= u'0' && c <= u'9')) {
            v.kind = TObjectTextValue::Number;
            const qsizetype from = at++;
            while (at < s.size()
                   && (s.at(at).isLetterOrNumber() || s.at(at) == u'.'
                       || ((s.at(at) == u'-' || s.at(at) == u'+') && (s.at(at - 1) == u'E' || s.at(at - 1) == u'e'))))
                ++at;
            v.text = s.mid(from, at - from);
        } else if (c == u'<') {
            ++at;
            v.kind = TObjectTextValue::Items;
            // Each "item" holds properties up to its own "end", and ">" closes the whole
            // collection, so "<>" gives an empty Items value.
            for (;;) {
                Blanks();
                if (Peek() == u'>') {
                    ++at;
                    break;
                }
                if (!Word(QLatin1String("item")))
                    Fail(QStringLiteral("oczekiwano \"item\""));
                std::vector<TObjectTextProp> props;
                while (!Word(QLatin1String("end")))
                    props.push_back(Property(depth));
                v.items.push_back(std::move(props));
            }
        } else if (c == u'(' || c == u'[') {
            // Both bracket styles give a List. Commas are skipped wherever they appear, so
            // "(1,,2)" reads as two elements.
            const QChar close = c == u'(' ? u')' : u']';
            ++at;
            v.kind = TObjectTextValue::List;
            for (;;) {
                Blanks();
                if (Peek() == close) {
                    ++at;
                    break;
                }
                if (Peek() == u',') {
                    ++at;
                    continue;
                }
                // The end-of-text check must come before reading an element; otherwise Value would
                // report a generic missing-value error instead of an unclosed list.
                if (at >= s.size())
                    Fail(QStringLiteral("niezamknięta lista"));
                v.list.push_back(Value(depth + 1));
            }
        } else if (NameChar(c, true)) {
            v.kind = TObjectTextValue::Ident;
            v.text = Name();
        } else {
            Fail(QStringLiteral("oczekiwano wartości"));
        }
        return v;
    }

    // 'text', #code and their runs, joined by "+" across lines.
    QString StringValue()
    {
        QString out;
        for (;;) {
            const QChar c = Peek();
            if (c == u'\'') {
                ++at;
                for (;;) {
                    if (at >= s.size())
                        Fail(QStringLiteral("niezamknięty napis"));
                    const QChar ch = s.at(at++);
                    // Inside quotes, a doubled apostrophe stands for one apostrophe: 'it''s' reads
                    // as it's.
                    if (ch == u'\'') {
                        if (Peek() != u'\'')
                            break;
                        ++at;
                    }
                    out += ch;
                }
            } else if (c == u'#') {
                ++at;
                const bool hex = Peek() == u'$';
                if (hex)
                    ++at;
                const qsizetype from = at;
                // At most 8 digits, decimal or hex after "$". A value above 0xFFFF fails, so each
                // #code gives exactly one UTF-16 unit.
                while (at < s.size() && at - from < 8
                       && (hex ? isxdigit(s.at(at).toLatin1()) != 0 : (s.at(at) >= u'0' && s.at(at) <= u'9')))
                    ++at;
                bool ok = false;
                const uint code = s.mid(from, at - from).toUInt(&ok, hex ? 16 : 10);
                if (!ok || code > 0xFFFF)
                    Fail(QStringLiteral("błędny kod znaku"));
                out += QChar(char16_t(code));
            } else {
                // "+" joins the next piece, possibly on the next line.
                const qsizetype mark = at;
                Blanks();
                if (Peek() == u'+') {
                    ++at;
                    Blanks();
                    if (Peek() == u'\'' || Peek() == u'#')
                        continue;
                    Fail(QStringLiteral("oczekiwano napisu po \"+\""));
                }
                // When no "+" follows, the cursor goes back to the end of the last piece, so the
                // blanks it skipped while looking stay for the caller to read.
                at = mark;
                return out;
            }
        }
    }

    const QString& s;
    qsizetype at = 0;
};

} // namespace

TObjectTextNode ReadObjectText(const QString& text)
{
    TReader reader(text);
    TObjectTextNode node = reader.Object(0);
    reader.End();
    return node;
}

QString ObjectTextString(const QString& value)
{
    QString out;
    bool open = false;
    // Printable ASCII other than "~" is collected into quoted runs, and each other character
    // becomes "#" followed by its decimal code. For "a\nb" the output is 'a'#10'b'.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        // The last character of a forbidden run is written as a #code instead of plain text. For
        // "xendend", the final "d" at index 6 closes the quoted run, so "endend" never appears as
        // one unbroken run of text.
        const bool breaksRun = (c == u'd' && i >= 5 && QStringView(value).mid(i - 5, 6) == u"endend")
                               || (c == u':' && i >= 8 && QStringView(value).mid(i - 8, 9) == u"MetaSql1:");
        if (c >= 0x20 && c < 0x7F && c != u'~' && !breaksRun) {
            if (!open)
                out += u'\'';
            open = true;
            out += QChar(c);
            if (c == u'\'')
                out += u'\'';
        } else {
            if (open)
                out += u'\'';
            open = false;
            out += u'#' + QString::number(c);
        }
    }
    if (open)
        out += u'\'';
    // An empty value still gives a readable string, "''".
    return out.isEmpty() ? QStringLiteral("''") : out;
}

void TObjectTextWriter::Line(const QString& text)
{
    // Two blanks of indent per level; FIndent is changed only by the Begin and End calls.
    FText += QString(FIndent * 2, u' ') + text + QStringLiteral("\r\n");
}

void TObjectTextWriter::BeginObject(const QString& name, const QString& className)
{
    // Mirrors the reader: without a name, only the class is written after "object".
    Line(QStringLiteral("object ") + (name.isEmpty() ? className : name + QStringLiteral(": ") + className));
    ++FIndent;
}

void TObjectTextWriter::EndObject()
{
    --FIndent;
    Line(QStringLiteral("end"));
}

void TObjectTextWriter::Ident(const QString& name, const QString& value)
{
    Line(name + QStringLiteral(" = ") + value);
}

void TObjectTextWriter::String(const QString& name, const QString& value)
{
    Line(name + QStringLiteral(" = ") + ObjectTextString(value));
}

void TObjectTextWriter::Integer(const QString& name, long long value)
{
    Line(name + QStringLiteral(" = ") + QString::number(value));
}

void TObjectTextWriter::BeginItems(const QString& name)
{
    // A collection opens with "name = <" and nothing after it on the line, so EndItems can close
    // it by rewriting the end of the text.
    Line(name + QStringLiteral(" = <"));
    FItemsOpen = true;
    ++FIndent;
}

void TObjectTextWriter::BeginItem()
{
    FItemsOpen = false;
    Line(QStringLiteral("item"));
    ++FIndent;
}

void TObjectTextWriter::EndItem()
{
    --FIndent;
    Line(QStringLiteral("end"));
}

void TObjectTextWriter::EndItems()
{
    // Leaves the indent at the level of the collection's own name line, matching BeginItems.
    --FIndent;
    // "end>" closes the last item; an empty collection is "<>".
    FText.chop(2);
    // The chop removes only the CR LF of the last line. After items, "end" becomes "end>"; with no
    // items, "name = <" becomes "name = <>".
    FText += QStringLiteral(">\r\n");
    FItemsOpen = false;
}

} // namespace query
