/*
 * Reads the binary component stream in two stages. Parser turns the bytes into a tree of Node,
 * Prop and Value records. It checks the signature, the nesting depth and every length, and it cuts
 * long texts of widget components while recording their stored size. Builder then checks the whole
 * tree, creates the child components unowned and converts each property to its meta type. It
 * defers the root's writes, the component references and the collection replacements to Commit,
 * which inserts the components, resolves references by name and only then ends loading and calls
 * Loaded.
 */
#include "platform/stream/ComponentReader.h"
#include "platform/stream/ClassRegistry.h"
#include "platform/stream/Collection.h"
#include "platform/stream/Component.h"
#include "platform/stream/PublishedProperties.h"
#include "platform/stream/StreamError.h"
#include "platform/stream/StreamFormat.h"
#include "platform/data/RowCursor.h"
#include "platform/Win1250.h"
#include <QHash>
#include <QDateTime>
#include <QIODevice>
#include <QMetaEnum>
#include <QMetaObject>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <functional>
#include <utility>

using stream::ValueType;

namespace {

// DateFromDays subtracts this value, so a date of 25569.0 gives 0 ms after the Unix epoch and
// 25570.5 gives 1970-01-02 12:00 UTC.
constexpr double UnixEpochDays = 25569.0;

// Dynamic property of the root: the lines of the values held while it was read (a text cut at
// kMaxTextLength, a number a setter held), each naming the component, the value kept and the value
// the stream holds. The report takes them to tell the user.
const char* const kHeldValues = "tolvidarHeldValues";

// ---- parsing: bytes to a tree of plain values; touches no object -------------

struct Prop;

// One parsed value, where type selects the field that holds it: integer for the Int kinds, number
// for Double and Date, text for strings and identifiers, names for sets and for lists of texts
// only (textList), list for other lists and items for collections.
struct Value {
    ValueType type = ValueType::Null;
    qint64 integer = 0;
    double number = 0;
    QString text;      // strings, identifiers
    QByteArray bytes;  // binary
    QStringList names; // set members; the items of a list of strings (textList)
    bool textList = false;
    std::vector<Value> list;
    std::vector<std::vector<Prop>> items;
};

struct Prop {
    QString name;
    Value value;
    qsizetype offset = 0; // where the property starts in the stream
    // A text held when read: the characters (and for a list, the lines) the stream holds; -1 otherwise.
    qint64 storedChars = -1;
    qint64 storedLines = -1;
};

struct Node {
    qsizetype offset = 0; // where the component starts in the stream
    QString className;
    bool held = false; // its texts are held to kMaxTextLength
    QString name;
    std::vector<Prop> props;
    std::vector<Node> children;
};

// Reads the buffer depth first from a pointer it does not own. FPos only moves forward, and every
// read goes through Need, so a length running past the end throws EReadError instead of reading
// beyond FSize.
class Parser {
public:
    Parser(const char* data, qsizetype size) : FData(data), FSize(size) {}

    Node ParseStream()
    {
        // With fewer than four bytes, Need throws the truncation error before memcmp can read
        // anything.
        Need(4);
        if (std::memcmp(FData, stream::Signature, 4) != 0)
            throw EReadError(
                QStringLiteral("Nieprawidłowy format strumienia: to nie jest strumień składników (pozycja 0)"));
        FPos = 4;
        // The root is parsed at depth 0, its properties' values at 1 and its children at 1.
        return ParseComponent(0);
    }
    qsizetype Consumed() const { return FPos; }

private:
    [[noreturn]] void Truncated() const
    {
        throw EReadError(
            QStringLiteral("Błąd odczytu strumienia: strumień składników kończy się przedwcześnie (pozycja %1)")
                .arg(FSize));
    }
    void Need(qsizetype n) const
    {
        // A negative count is refused too. The check compares the bytes left rather than FPos + n,
        // so the sum cannot overflow.
        if (n < 0 || FSize - FPos < n)
            Truncated();
    }
    quint8 Byte()
    {
        Need(1);
        return static_cast<quint8>(FData[FPos++]);
    }
    template <class T>
    T Raw()
    {
        Need(sizeof(T));
        T v;
        // memcpy allows the bytes to sit at any alignment, and they are taken in the machine's own
        // byte order.
        std::memcpy(&v, FData + FPos, sizeof(T));
        FPos += sizeof(T);
        return v;
    }
    QString ShortString()
    {
        // The length is a single byte, so a short string holds at most 255 bytes of UTF-8.
        const qsizetype n = Byte();
        Need(n);
        const QString s = QString::fromUtf8(FData + FPos, n);
        FPos += n;
        return s;
    }
    QByteArray Block()
    {
        // A four-byte length prefix comes before the raw bytes.
        const qsizetype n = Raw<quint32>();
        Need(n);
        QByteArray b(FData + FPos, n);
        FPos += n;
        return b;
    }
    void CheckDepth(int depth) const
    {
        if (depth > stream::MaxDepth)
            throw EReadError(
                QStringLiteral("Nieprawidłowy format strumienia: zagnieżdżenie głębsze niż %1 poziomów (pozycja %2)")
                    .arg(stream::MaxDepth)
                    .arg(FPos));
    }
    // A zero byte ends a run of properties, children, list items or collection items. It is
    // consumed only when it is there.
    bool AtEndMarker()
    {
        Need(1);
        if (FData[FPos] != 0)
            return false;
        ++FPos;
        return true;
    }

    Node ParseComponent(int depth)
    {
        CheckDepth(depth);
        Node node;
        node.offset = FPos;
        // The class name comes first, and then the component's name, which may be empty.
        node.className = ShortString();
        if (node.className.isEmpty())
            throw EReadError(QStringLiteral("Nieprawidłowy format strumienia: składnik bez nazwy klasy (pozycja %1)")
                                 .arg(node.offset));
        node.name = ShortString();
        // Whether texts are held is decided from the class before any property is parsed, because
        // the cuts happen while parsing.
        node.held = HoldsTexts(node.className);
        node.props = ParseProps(depth, node.held);
        // After the zero byte that ends the properties, children follow until another zero byte.
        while (!AtEndMarker())
            node.children.push_back(ParseComponent(depth + 1));
        return node;
    }

    // The texts of controls (widgets: what a page or the screen shows) are held.
    bool HoldsTexts(const QString& className)
    {
        // The answer is cached per class name, so each registered class is instantiated at most
        // once per parse just to ask whether it is a widget.
        const auto known = FHolds.constFind(className);
        if (known != FHolds.cend())
            return *known;
        bool holds = false;
        // A class that is not registered is treated as not holding texts.
        if (TClassRegistry::Instance().IsRegistered(className))
            holds = TClassRegistry::Instance().Create(className)->Object()->isWidgetType();
        FHolds.insert(className, holds);
        return holds;
    }

    std::vector<Prop> ParseProps(int depth, bool held = false)
    {
        std::vector<Prop> props;
        while (!AtEndMarker()) {
            Prop p;
            p.offset = FPos;
            p.name = ShortString();
            // Only properties directly on a held component get a Prop to record a cut. Collection
            // items are parsed with the default false and are never cut.
            p.value = ParseValue(depth + 1, held ? &p : nullptr);
            props.push_back(std::move(p));
        }
        return props;
    }

    // The UTF-16 length of UTF-8 bytes, without decoding them.
    static qint64 Utf16Length(const char* data, qsizetype size)
    {
        // Every byte that is not a continuation byte (10xxxxxx) counts one unit, and each lead
        // byte of 0xF0 or above counts one more for the second surrogate. For example, "a", "é"
        // and one four-byte character (1+2+4 bytes) give 1+1+2 = 4.
        qint64 n = 0;
        for (qsizetype i = 0; i < size; ++i) {
            const auto b = static_cast<quint8>(data[i]);
            n += (b & 0xC0) != 0x80;
            n += b >= 0xF0; // a surrogate pair
        }
        return n;
    }

    // At most `chars` characters of the next string of `size` bytes (decoding only what they
    // take, never ending inside a surrogate pair); the position moves past the whole string.
    QString TextPrefix(qsizetype size, qint64 chars)
    {
        // A character takes at most 3 bytes per UTF-16 unit.
        QString text = QString::fromUtf8(FData + FPos, qsizetype(std::min<qint64>(size, 3 * (chars + 1))));
        // Only 3*(chars+1) bytes at most are decoded. That is enough for one unit beyond chars, so
        // the size test below can tell whether anything must be dropped, while the whole string is
        // skipped either way.
        FPos += size;
        if (text.size() > chars) {
            qsizetype keep = qsizetype(chars);
            // If the cut would keep a lone high surrogate, one unit less is kept. With chars 5 and
            // a pair at units 4 and 5, keep drops to 4.
            if (keep > 0 && text.at(keep - 1).isHighSurrogate())
                --keep;
            text.truncate(keep);
        }
        return text;
    }

    // A text of a held component: longer than kMaxTextLength it is cut there and marked.
    QString HeldString(Prop& held)
    {
        const qsizetype n = Raw<quint32>();
        Need(n);
        // At most kMaxTextLength bytes can never decode to more UTF-16 units than that, so such a
        // string is decoded whole.
        if (n <= kMaxTextLength) {
            const QString text = QString::fromUtf8(FData + FPos, n);
            FPos += n;
            return text;
        }
        // A string that is long in bytes but short in characters is decoded in full, with no mark
        // and storedChars left at -1.
        const qint64 stored = Utf16Length(FData + FPos, n);
        if (stored <= kMaxTextLength)
            return TextPrefix(n, stored);
        // storedChars is set only when a cut happens. ApplyProps then reports the property through
        // HeldLine.
        held.storedChars = stored;
        return TextPrefix(n, kMaxTextLength) + kCutMark;
    }

    // A text in the code page (1 byte a character) or in UTF-16LE (2 bytes a unit) of `chars`
    // characters; of a held component cut at kMaxTextLength and marked.
    QString OtherText(qint64 chars, int unit, Prop* held)
    {
        // Both the character count and the byte count it implies must fit in what is left of the
        // buffer.
        Need(chars);
        Need(chars * unit);
        const bool cut = held && chars > kMaxTextLength;
        const qint64 keep = cut ? kMaxTextLength : chars;
        QString text;
        if (unit == 1) {
            // Only the kept bytes are converted from the code page. One byte is one character
            // there, so keep bytes give keep characters.
            text = platform::fromWin1250(QByteArray(FData + FPos, qsizetype(keep)));
        } else {
            text.resize(qsizetype(keep));
            for (qint64 i = 0; i < keep; ++i)
                text[qsizetype(i)] = QChar(static_cast<char16_t>(static_cast<quint8>(FData[FPos + 2 * i])
                                                                 | static_cast<quint8>(FData[FPos + 2 * i + 1]) << 8));
            // When a cut ends on a high surrogate, that surrogate is dropped so the kept text
            // holds no half pair.
            if (cut && !text.isEmpty() && text.back().isHighSurrogate())
                text.chop(1);
        }
        // The position moves past all the stored bytes, even when fewer were kept.
        FPos += qsizetype(chars * unit);
        if (cut) {
            held->storedChars = chars;
            text += kCutMark;
        }
        return text;
    }

    static bool IsOtherText(char tag)
    {
        return tag == static_cast<char>(ValueType::String) || tag == static_cast<char>(ValueType::LString)
               || tag == static_cast<char>(ValueType::WString);
    }

    // An 80-bit float: 64-bit mantissa with its leading bit, 15-bit exponent, sign.
    double Extended()
    {
        // The mantissa carries an explicit integer bit, so the value is mantissa * 2^(exponent -
        // 16383 - 63). For 1.0 the mantissa is 0x8000000000000000 and the exponent 16383, giving
        // 2^63 * 2^-63.
        const auto mantissa = Raw<quint64>();
        const auto top = Raw<quint16>();
        const int exponent = top & 0x7FFF;
        // With the top exponent, shifting out the integer bit leaves the fraction: zero means
        // infinity and anything else means NaN.
        double v = exponent == 0x7FFF ? (mantissa << 1 ? std::numeric_limits<double>::quiet_NaN()
                                                       : std::numeric_limits<double>::infinity())
                                      : std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
        // The sign bit is taken from the top word after the magnitude is built.
        return top & 0x8000 ? -v : v;
    }

    // A list's items; a list of strings only is kept as one string list. Of a held component
    // the lines are kept up to kMaxTextLength characters, line breaks counted, as the list's
    // joined text would be cut: the last line kept is cut and marked, the rest is skipped.
    void ParseList(Value& v, int depth, Prop* held)
    {
        // The list starts as a list of texts and stays one while each item is a string kind. The
        // first item of any other kind turns it into a general list.
        v.textList = true;
        qint64 kept = 0, chars = 0, lines = 0;
        bool cut = false;
        while (!AtEndMarker()) {
            // Code-page and UTF-16 lines go through ParseValue with a scratch Prop. That Prop
            // reports the line's stored length if OtherText had to cut the line itself.
            if (v.textList && IsOtherText(FData[FPos])) {
                Prop line;
                const QString text = ParseValue(depth + 1, held ? &line : nullptr).text;
                const qint64 length = line.storedChars >= 0 ? line.storedChars : text.size();
                // Every line after the first counts one character for its line break, as the
                // joined text would.
                const qint64 breaks = lines > 0 ? 1 : 0;
                ++lines;
                chars += breaks + length;
                // With a limit of 10, the lines "aaaa" and "bbbbbb" count 4 and then 1+6. The
                // total 11 is over the limit, so room is 10-4-1 = 5 and the second line is kept as
                // "bbbbb" plus the mark.
                if (!held || (!cut && kept + breaks + length <= kMaxTextLength)) {
                    v.names.append(text);
                    kept += breaks + length;
                } else if (!cut) {
                    cut = true;
                    // room is negative only when the kept text already fills the limit and a break
                    // is due. In that case the mark goes on the last kept line instead.
                    const qint64 room = kMaxTextLength - kept - breaks;
                    if (room >= 0)
                        v.names.append(text.left(qsizetype(room)) + kCutMark);
                    else if (!v.names.isEmpty())
                        v.names.last() += kCutMark;
                }
                continue;
            }
            // Any item that is not a string ends the text list. The lines kept so far become
            // Utf8String items, and parsing continues as a general list whose items are never cut.
            if (!v.textList || FData[FPos] != static_cast<char>(ValueType::Utf8String)) {
                if (v.textList) {
                    for (const QString& line : std::as_const(v.names)) {
                        Value item;
                        item.type = ValueType::Utf8String;
                        item.text = line;
                        v.list.push_back(std::move(item));
                    }
                    v.names.clear();
                    v.textList = false;
                }
                v.list.push_back(ParseValue(depth + 1));
                continue;
            }
            // UTF-8 lines are read here directly rather than through ParseValue, so a skipped line
            // is never decoded.
            ++FPos;
            const qsizetype n = Raw<quint32>();
            Need(n);
            // Lengths are counted only for held components. Otherwise every line is kept and
            // length stays 0.
            const qint64 length = held ? Utf16Length(FData + FPos, n) : 0;
            const qint64 breaks = lines > 0 ? 1 : 0;
            ++lines;
            chars += breaks + length;
            if (!held || (!cut && kept + breaks + length <= kMaxTextLength)) {
                v.names.append(QString::fromUtf8(FData + FPos, n));
                FPos += n;
                kept += breaks + length;
                continue;
            }
            if (!cut) {
                cut = true;
                const qint64 room = kMaxTextLength - kept - breaks;
                if (room >= 0) {
                    // TextPrefix also moves past the whole line, which is why this path does not
                    // reach the skip below.
                    v.names.append(TextPrefix(n, room) + kCutMark); // moves past the line
                    continue;
                }
                if (!v.names.isEmpty())
                    v.names.last() += kCutMark;
            }
            // Lines after the cut, and a line that had no room, are skipped undecoded but still
            // count towards chars and lines.
            FPos += n;
        }
        // storedLines is set only for a cut list. HeldLine uses it to tell a list from a single
        // text.
        if (cut && held) {
            held->storedChars = chars;
            held->storedLines = lines;
        }
    }

    Value ParseValue(int depth, Prop* held = nullptr)
    {
        // Depth grows with each nested value, so deeply nested lists or collections reach MaxDepth
        // and throw instead of recursing further.
        CheckDepth(depth);
        Value v;
        const quint8 tag = Byte();
        // The tag is cast unchecked. The default branch rejects any tag it does not know.
        v.type = static_cast<ValueType>(tag);
        switch (v.type) {
        case ValueType::Null:
        case ValueType::Nil:
        case ValueType::False:
        case ValueType::True: break;
        case ValueType::Int8: v.integer = Raw<qint8>(); break;
        case ValueType::Int16: v.integer = Raw<qint16>(); break;
        case ValueType::Int32: v.integer = Raw<qint32>(); break;
        case ValueType::Int64: v.integer = Raw<qint64>(); break;
        case ValueType::Double:
        case ValueType::Date: v.number = Raw<double>(); break;
        case ValueType::Ident: v.text = ShortString(); break;
        // The other standard values are read as the ones this program writes.
        case ValueType::String:
            // The character count of a short string is a single byte.
            v.text = OtherText(Byte(), 1, held);
            // It is stored as Utf8String, so the builder only ever sees one kind of text.
            v.type = ValueType::Utf8String;
            break;
        case ValueType::LString:
            v.text = OtherText(Raw<quint32>(), 1, held);
            v.type = ValueType::Utf8String;
            break;
        case ValueType::WString:
            v.text = OtherText(Raw<quint32>(), 2, held);
            v.type = ValueType::Utf8String;
            break;
        case ValueType::Extended:
            v.number = Extended();
            v.type = ValueType::Double;
            break;
        case ValueType::Single:
            v.number = Raw<float>();
            v.type = ValueType::Double;
            break;
        case ValueType::Currency:
            // Currency is a fixed-point integer in ten-thousandths, so 12345 gives 1.2345.
            v.number = static_cast<double>(Raw<qint64>()) / 10000.0;
            v.type = ValueType::Double;
            break;
        case ValueType::Utf8String:
            // Only texts of held components go through HeldString. Everything else is decoded
            // whole.
            if (held) {
                v.text = HeldString(*held);
                break;
            }
            {
                const qsizetype n = Raw<quint32>();
                Need(n);
                v.text = QString::fromUtf8(FData + FPos, n);
                FPos += n;
            }
            break;
        case ValueType::Binary: v.bytes = Block(); break;
        case ValueType::Set:
            // Members are short strings up to an empty one, which ends the set.
            for (QString s = ShortString(); !s.isEmpty(); s = ShortString())
                v.names.append(s);
            break;
        case ValueType::List: ParseList(v, depth, held); break;
        case ValueType::Collection:
            while (!AtEndMarker()) {
                // Each collection item must open with the List tag. Its properties then run up to
                // their own zero byte.
                if (Byte() != static_cast<quint8>(ValueType::List))
                    throw EReadError(
                        QStringLiteral("Nieprawidłowy format strumienia: błędny element kolekcji (pozycja %1)")
                            .arg(FPos - 1));
                v.items.push_back(ParseProps(depth + 1));
            }
            break;
        default:
            throw EReadError(QStringLiteral("Nieprawidłowy format strumienia: nieznany typ wartości %1 (pozycja %2)")
                                 .arg(tag)
                                 .arg(FPos - 1));
        }
        return v;
    }

    const char* FData;
    qsizetype FSize;
    qsizetype FPos = 0;
    QHash<QString, bool> FHolds;
};

// ---- building: values to objects -------------------------------------------

// A property whose value does not fit; ApplyProps adds where the property stands.
class EPropertyError : public EReadError {
public:
    using EReadError::EReadError;
};

// Throws EPropertyError, which ApplyProps catches to add the component's name and the stream
// position.
[[noreturn]] void BadValue(const QString& prop, const QString& why)
{
    throw EPropertyError(QStringLiteral("Błąd odczytu właściwości %1: %2").arg(prop, why));
}

bool IsInteger(ValueType t)
{
    return t == ValueType::Int8 || t == ValueType::Int16 || t == ValueType::Int32 || t == ValueType::Int64;
}

// These are the integer meta types Convert range-checks. NoteHeldNumber uses them to pick the
// values it reads back after a write.
bool IsIntegerType(int type)
{
    return type == QMetaType::Int || type == QMetaType::Short || type == QMetaType::UShort || type == QMetaType::UInt
           || type == QMetaType::LongLong || type == QMetaType::Long;
}

bool IsObjectProperty(const QMetaProperty& p)
{
    // True for properties typed as a pointer to a QObject class. Here that covers component
    // references, collections and nested value objects.
    return p.metaType().flags().testFlag(QMetaType::PointerToQObject);
}

QDateTime DateFromDays(double days, const QString& prop)
{
    const double msecs = (days - UnixEpochDays) * 86400000.0;
    // The bound sits just below the qint64 limit, so qRound64 cannot overflow.
    if (!(std::fabs(msecs) < 9.2e18)) // also false for NaN
        BadValue(prop, QStringLiteral("data jest poza zakresem"));
    return QDateTime::fromMSecsSinceEpoch(qRound64(msecs), Qt::UTC);
}

// Used for QVariant-typed properties. Integers in int range become int and larger ones qint64,
// while sets, lists, identifiers, nil and collections are refused.
QVariant VariantOf(const Value& v, const QString& prop)
{
    if (IsInteger(v.type)) {
        if (v.integer >= INT32_MIN && v.integer <= INT32_MAX)
            return QVariant(static_cast<int>(v.integer));
        return QVariant(v.integer);
    }
    switch (v.type) {
    case ValueType::Null: return QVariant();
    case ValueType::False: return QVariant(false);
    case ValueType::True: return QVariant(true);
    case ValueType::Double: return QVariant(v.number);
    case ValueType::Date: return QVariant(DateFromDays(v.number, prop));
    case ValueType::Utf8String: return QVariant(v.text);
    case ValueType::Binary: return QVariant(v.bytes);
    default: BadValue(prop, QStringLiteral("nieoczekiwany rodzaj wartości"));
    }
}

// The value converted to the property's type; throws when it does not fit.
QVariant Convert(const QMetaProperty& p, const Value& v, const QString& prop)
{
    // An enum property expects an identifier and a flag property expects a set. Each name must be
    // a key of the property's enumerator, passed as Latin-1.
    if (p.isEnumType()) {
        const QMetaEnum e = p.enumerator();
        if (p.isFlagType()) {
            if (v.type != ValueType::Set)
                BadValue(prop, QStringLiteral("oczekiwano zbioru"));
            int flags = 0;
            for (const QString& n : v.names) {
                bool ok = false;
                // Flags are ORed together, so an empty set gives 0 and a repeated member changes
                // nothing.
                const int f = e.keyToValue(n.toLatin1().constData(), &ok);
                if (!ok)
                    BadValue(prop, QStringLiteral("'%1' nie należy do %2").arg(n, QString::fromLatin1(e.name())));
                flags |= f;
            }
            return QVariant(flags);
        }
        if (v.type != ValueType::Ident)
            BadValue(prop, QStringLiteral("oczekiwano identyfikatora"));
        bool ok = false;
        const int value = e.keyToValue(v.text.toLatin1().constData(), &ok);
        if (!ok)
            BadValue(prop, QStringLiteral("'%1' nie jest wartością %2").arg(v.text, QString::fromLatin1(e.name())));
        // The variant is made with the property's own meta type, so writing it matches the enum
        // type. The int is copied straight into its storage when the sizes agree.
        QVariant out(p.metaType());
        // Enumerations are stored as int-sized values.
        if (p.metaType().sizeOf() == sizeof(int))
            std::memcpy(out.data(), &value, sizeof(int));
        else
            out = QVariant(value);
        return out;
    }
    const int type = p.metaType().id();
    switch (type) {
    case QMetaType::Bool:
        if (v.type != ValueType::True && v.type != ValueType::False)
            BadValue(prop, QStringLiteral("oczekiwano wartości logicznej"));
        return QVariant(v.type == ValueType::True);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long: {
        if (!IsInteger(v.type))
            BadValue(prop, QStringLiteral("oczekiwano liczby całkowitej"));
        QVariant out(v.integer);
        // The value is converted to the property's type and read back, and any change means it is
        // out of range. For example, 70000 into a short or -1 into a uint does not survive the
        // round trip.
        if (!out.convert(p.metaType()) || out.toLongLong() != v.integer)
            BadValue(prop, QStringLiteral("wartość %1 jest poza zakresem").arg(v.integer));
        return out;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // An integer stream value is also accepted for a floating-point property.
        if (IsInteger(v.type))
            return QVariant(static_cast<double>(v.integer));
        if (v.type != ValueType::Double)
            BadValue(prop, QStringLiteral("oczekiwano liczby"));
        if (!std::isfinite(v.number))
            BadValue(prop, QStringLiteral("wartość %1 nie jest liczbą").arg(v.number));
        // A finite double beyond float's range is refused for Float properties.
        if (type == QMetaType::Float && std::fabs(v.number) > std::numeric_limits<float>::max())
            BadValue(prop, QStringLiteral("wartość %1 jest poza zakresem").arg(v.number));
        return QVariant(v.number);
    case QMetaType::QString:
        if (v.type != ValueType::Utf8String)
            BadValue(prop, QStringLiteral("oczekiwano tekstu"));
        return QVariant(v.text);
    case QMetaType::QStringList: {
        if (v.type != ValueType::List)
            BadValue(prop, QStringLiteral("oczekiwano listy"));
        // A list parsed as texts only is taken as it is. A general list must still contain nothing
        // but texts.
        if (v.textList)
            return QVariant(v.names);
        QStringList list;
        for (const Value& item : v.list) {
            if (item.type != ValueType::Utf8String)
                BadValue(prop, QStringLiteral("oczekiwano listy tekstów"));
            list.append(item.text);
        }
        return QVariant(list);
    }
    case QMetaType::QByteArray:
        if (v.type != ValueType::Binary)
            BadValue(prop, QStringLiteral("oczekiwano danych binarnych"));
        return QVariant(v.bytes);
    case QMetaType::QDateTime:
        if (v.type != ValueType::Date)
            BadValue(prop, QStringLiteral("oczekiwano daty"));
        return QVariant(DateFromDays(v.number, prop));
    case QMetaType::QVariant: return VariantOf(v, prop);
    default:
        // Any other type is tried as a conversion from text through QVariant::convert, and it is
        // refused when that fails or the value is not a text.
        if (v.type == ValueType::Utf8String) {
            QVariant out(v.text);
            if (out.convert(p.metaType()))
                return out;
        }
        BadValue(prop, QStringLiteral("nie można odczytać właściwości typu %1").arg(QString::fromLatin1(p.typeName())));
    }
}

// Builds components from a parsed Node tree. New components wait in FCreated, while root writes,
// reference fixups and collection replacements wait for Commit. Until Commit only new objects are
// touched, so a throw before it leaves the root unchanged and the destructor frees what was made.
class Builder {
public:
    explicit Builder(TComponent* scope, std::vector<TMissingReference>* missing = nullptr, bool resetRoot = false)
        : FScope(scope), FMissing(missing), FResetRoot(resetRoot)
    {
    }

    ~Builder()
    {
        // Objects still here were not committed: free them (nested ones first).
        while (!FCreated.empty())
            FCreated.pop_back();
    }

    // Reads node into the existing root; all or nothing.
    void ReadInto(const Node& node, TComponent& root)
    {
        // The stream's root class must equal the root's stream class name exactly.
        if (node.className != root.ClassName())
            throw EReadError(
                QStringLiteral("Nieprawidłowy format strumienia: strumień zawiera %1, a nie %2 (pozycja %3)")
                    .arg(node.className, root.ClassName())
                    .arg(node.offset));
        // Classes and names of the whole tree are checked before anything is created, so a bad
        // entry deep down fails with no objects built.
        CheckClasses(node);
        CheckNames(node, root);
        FRoot = &root;
        // Root properties are converted now and written only at commit.
        ApplyProps(*root.Object(), node.props, true, node.name);
        // Children are created depth first. Each one is recorded with the component it sits on,
        // which for top-level children is the root.
        for (const Node& child : node.children)
            Create(child, &root);
        Commit(node);
    }

private:
    // A reference property waiting for its target by name until every new component exists.
    struct Fixup {
        QObject* target;
        QMetaProperty prop;
        QString name;
    };
    // A new component held here until Commit, together with the component it will sit on.
    struct Created {
        std::unique_ptr<TComponent> component;
        TComponent* parent;
    };

    void CheckClasses(const Node& node) const
    {
        for (const Node& child : node.children) {
            // Only registration is checked for children, because the root's class was already
            // matched in ReadInto.
            if (!TClassRegistry::Instance().IsRegistered(child.className))
                throw EClassNotFound(
                    QStringLiteral("Nie znaleziono klasy %1 (pozycja %2)").arg(child.className).arg(child.offset));
            CheckClasses(child);
        }
    }

    // Each node's name must be an identifier or empty. Each child's name must be unique in the
    // whole tree and unused among the root's current components, ignoring case. Names are checked
    // flat across depths because every new component ends up owned by the root.
    void CheckNames(const Node& node, const TComponent& root)
    {
        if (!node.name.isEmpty() && !TComponent::IsValidIdent(node.name))
            throw EReadError(
                QStringLiteral("Nieprawidłowa nazwa składnika '%1' (pozycja %2)").arg(node.name).arg(node.offset));
        for (const Node& child : node.children) {
            if (!child.name.isEmpty()) {
                const QString key = child.name.toUpper();
                if (FNames.contains(key) || root.FindComponent(child.name))
                    throw EReadError(QStringLiteral("Składnik o nazwie %1 już istnieje (pozycja %2)")
                                         .arg(child.name)
                                         .arg(child.offset));
                FNames.insert(key);
            }
            CheckNames(child, root);
        }
    }

    void Create(const Node& node, TComponent* parent)
    {
        // Create throws EClassNotFound for an unknown class, which CheckClasses has already ruled
        // out.
        std::unique_ptr<TComponent> c = TClassRegistry::Instance().Create(node.className);
        TComponent* raw = c.get();
        // New components stay in loading state while their properties are set, and Commit clears
        // it.
        raw->SetComponentState(csLoading, true);
        // The name is set on the QObject directly, because the component has no owner yet and
        // there is no index to update.
        raw->Object()->setObjectName(node.name);
        // A parent is pushed before its children. Commit therefore inserts parents first, and the
        // destructor pops and frees children first.
        FCreated.push_back({std::move(c), parent});
        // Properties of a new component are written at once, because a throw only affects objects
        // that FCreated will free.
        ApplyProps(*raw->Object(), node.props, false, node.name);
        for (const Node& child : node.children)
            Create(child, raw);
    }

    // Gives obj the values of proto for every published property, nested objects included;
    // references and collections end empty as in a new object.
    static void ResetTo(QObject& obj, const QObject& proto, bool isComponent)
    {
        // For components the Name property is skipped, and properties that are not stored or not
        // readable are left alone.
        for (const QMetaProperty& p : PublishedProperties(obj.metaObject())) {
            if (!p.isStored() || !p.isReadable() || (isComponent && qstrcmp(p.name(), "Name") == 0))
                continue;
            if (IsObjectProperty(p)) {
                QObject* value = p.read(&obj).value<QObject*>();
                QObject* protoValue = p.read(&proto).value<QObject*>();
                // Collections are emptied, and nested value objects are reset recursively against
                // the prototype's. A reference takes the prototype's value only when that value is
                // null or a component.
                if (auto* collection = qobject_cast<TCollection*>(value))
                    collection->Clear();
                else if (value && !AsComponent(value) && protoValue)
                    ResetTo(*value, *protoValue, false);
                else if (p.isWritable() && value != protoValue && (!protoValue || AsComponent(protoValue)))
                    p.write(&obj, QVariant(p.metaType(), &protoValue));
                continue;
            }
            // A plain property is written only when it differs from the prototype's value.
            if (p.isWritable() && p.read(&obj) != p.read(&proto))
                p.write(&obj, p.read(&proto));
        }
    }

    // The order matters. First come the optional reset and the deferred root writes. Then the
    // created components join the root, and only after that, with every name present, are
    // references resolved. Loading ends last, followed by Loaded, root first.
    void Commit(const Node& node)
    {
        // Used by ReadRootComponentWhole. The root is reset to a fresh instance's values, so
        // properties the stream leaves out go back to their defaults.
        if (FResetRoot && TClassRegistry::Instance().IsRegistered(FRoot->ClassName()))
            if (const std::unique_ptr<TComponent> proto = TClassRegistry::Instance().Create(FRoot->ClassName()))
                ResetTo(*FRoot->Object(), *proto->Object(), true);
        FRoot->SetComponentState(csLoading, true);
        FRoot->Object()->setObjectName(node.name);
        for (auto& write : FDeferred)
            write();
        std::vector<TComponent*> loaded{FRoot};
        for (Created& c : FCreated) {
            // Ownership passes from the unique_ptr to the root's list, and the root frees owned
            // components in its destructor.
            TComponent* raw = c.component.release();
            FRoot->InsertComponent(raw);
            // The visual parent is set after the component joins the root. It only takes effect
            // for widgets placed on a widget.
            raw->SetParentComponent(c.parent);
            loaded.push_back(raw);
        }
        // The entries now hold only released pointers, so the destructor has nothing left to free.
        FCreated.clear();
        for (const Fixup& f : FFixups)
            Resolve(f);
        // Lines are appended to any already stored on the root, so they accumulate over repeated
        // reads.
        if (!FHeld.isEmpty())
            FRoot->Object()->setProperty(kHeldValues, FRoot->Object()->property(kHeldValues).toStringList() + FHeld);
        // Loading is cleared on every component before any Loaded runs, so each Loaded sees all of
        // them out of the loading state.
        for (TComponent* c : loaded)
            c->SetComponentState(csLoading, false);
        for (TComponent* c : loaded)
            c->Loaded();
    }

    // Looks for the name among the root's components, then at the root itself, then at the scope
    // component and its components, all ignoring case. The first match wins.
    void Resolve(const Fixup& f) const
    {
        TComponent* found = FRoot->FindComponent(f.name);
        if (!found && FRoot->Name().compare(f.name, Qt::CaseInsensitive) == 0)
            found = FRoot;
        if (!found && FScope)
            found = FScope->Name().compare(f.name, Qt::CaseInsensitive) == 0 ? FScope : FScope->FindComponent(f.name);
        const QMetaObject* wanted = f.prop.metaType().metaObject();
        if (!found) {
            // a reference to a component that is not there stays empty
            if (FMissing) {
                const TComponent* owner = AsComponent(f.target);
                FMissing->push_back({owner ? owner->Name() : f.target->objectName(), QString::fromLatin1(f.prop.name()),
                                     f.name, wanted});
            }
            return;
        }
        QObject* obj = found->Object();
        // A found component of an unsuitable class is left unwritten and is not reported as
        // missing.
        if (wanted && !obj->metaObject()->inherits(wanted))
            return;
        // The pointer is wrapped as a QVariant of the property's exact pointer type so the write
        // accepts it.
        f.prop.write(f.target, QVariant(f.prop.metaType(), &obj));
    }

    // Finds the object and property that a dotted name addresses below base.
    std::pair<QObject*, QMetaProperty> Locate(QObject& base, const QString& name) const
    {
        // For "Font.Size", Font must be a QObject property holding an object that is not a
        // component, and Size is then looked up on that object.
        QObject* target = &base;
        const QStringList parts = name.split(QLatin1Char('.'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QMetaProperty p = FindPublishedProperty(target->metaObject(), parts[i]);
            if (!p.isValid())
                BadValue(name, QStringLiteral("właściwość %1 nie istnieje w %2")
                                   .arg(parts[i], QString::fromLatin1(target->metaObject()->className())));
            if (i + 1 == parts.size())
                return {target, p};
            QObject* sub = IsObjectProperty(p) ? p.read(target).value<QObject*>() : nullptr;
            // A reference to another component cannot be walked through, because its properties
            // belong to that component.
            if (!sub || AsComponent(sub))
                BadValue(name, QStringLiteral("%1 nie ma własnych właściwości").arg(parts[i]));
            target = sub;
        }
        BadValue(name, QStringLiteral("pusta nazwa właściwości"));
    }

    // Each property error is rethrown with its stream position and, when known, the component's
    // name. Other exceptions pass through unchanged.
    void ApplyProps(QObject& base, const std::vector<Prop>& props, bool deferred, const QString& component = {})
    {
        for (const Prop& prop : props) {
            try {
                ApplyProp(base, prop, deferred, component);
            } catch (const EPropertyError& e) {
                if (component.isEmpty())
                    throw EReadError(QStringLiteral("%1 (pozycja %2)").arg(e.Message()).arg(prop.offset));
                throw EReadError(
                    QStringLiteral("%1 (składnik %2, pozycja %3)").arg(e.Message(), component).arg(prop.offset));
            }
            // Each cut property adds one line to FHeld, and Commit stores the lines on the root.
            if (prop.storedChars >= 0)
                FHeld << HeldLine(component, prop);
        }
    }

    static QString HeldLine(const QString& component, const Prop& prop)
    {
        // What was kept, the cut mark left out.
        qint64 kept = prop.value.text.size();
        // For a list, kept is the joined length: the line lengths plus one break between
        // neighbours. For "ab" and "cd" with the mark, that is 2+1+2 plus the mark, and the mark
        // is taken off below to give 5.
        if (prop.value.textList) {
            kept = std::max<qint64>(0, prop.value.names.size() - 1);
            for (const QString& line : prop.value.names)
                kept += line.size();
        }
        // The mark was appended once, so its length is subtracted once.
        kept -= kCutMark.size();
        if (prop.storedLines < 0)
            return QStringLiteral("%1, %2: pierwsze %3 znaków i znak obcięcia %4 zamiast %5 znaków")
                .arg(component, prop.name)
                .arg(kept)
                .arg(kCutMark)
                .arg(prop.storedChars);
        return QStringLiteral(
                   "%1, %2: pierwsze %3 wierszy (%4 znaków) i znak obcięcia %5 zamiast %6 wierszy (%7 znaków)")
            .arg(component, prop.name)
            .arg(prop.value.names.size())
            .arg(kept)
            .arg(kCutMark)
            .arg(prop.storedLines)
            .arg(prop.storedChars);
    }

    // A number of a control's value object (Font.Size, Pen.Width) that its setter held: noted
    // with the value the stream holds.
    void NoteHeldNumber(const QString& component, const QString& name, const QObject& target, const QMetaProperty& p,
                        const QVariant& value)
    {
        // Only integer properties reached through a dotted name on a named component are checked.
        // Reading back after the write shows whether the setter kept a different number: if it
        // stores 1 when 0 is written, the line reads 1 instead of 0.
        if (component.isEmpty() || !name.contains(QLatin1Char('.')) || !IsIntegerType(p.metaType().id()))
            return;
        const QVariant kept = p.read(&target);
        if (kept.toLongLong() != value.toLongLong())
            FHeld << QStringLiteral("%1, %2: %3 zamiast %4")
                         .arg(component, name)
                         .arg(kept.toLongLong())
                         .arg(value.toLongLong());
    }

    void ApplyProp(QObject& base, const Prop& prop, bool deferred, const QString& component)
    {
        auto [target, p] = Locate(base, prop.name);
        if (IsObjectProperty(p)) {
            ApplyObjectValue(target, p, prop, deferred);
            return;
        }
        if (!p.isWritable())
            BadValue(prop.name, QStringLiteral("właściwość jest tylko do odczytu"));
        QVariant value = Convert(p, prop.value, prop.name);
        if (deferred) {
            // Target, property, value and names are captured by copy, and this is captured so that
            // NoteHeldNumber can add to FHeld during Commit.
            FDeferred.push_back([this, target = target, p = p, value, name = prop.name, component] {
                p.write(target, value);
                NoteHeldNumber(component, name, *target, p, value);
            });
        } else if (!p.write(target, value)) {
            BadValue(prop.name, QStringLiteral("wartość została odrzucona"));
        } else {
            NoteHeldNumber(component, prop.name, *target, p, value);
        }
    }

    void ApplyObjectValue(QObject* target, const QMetaProperty& p, const Prop& prop, bool deferred)
    {
        // An identifier names a component, which is resolved only after every new component
        // exists.
        if (prop.value.type == ValueType::Ident) {
            FFixups.push_back({target, p, prop.value.text});
            return;
        }
        // Nil clears the reference, written as a null pointer of the property's type.
        if (prop.value.type == ValueType::Nil) {
            QObject* none = nullptr;
            const QVariant value(p.metaType(), &none);
            if (deferred)
                FDeferred.push_back([target, p, value] { p.write(target, value); });
            else
                p.write(target, value);
            return;
        }
        // Any other value must be a collection, and the property must hold a TCollection.
        auto* collection = qobject_cast<TCollection*>(p.read(target).value<QObject*>());
        if (prop.value.type != ValueType::Collection || !collection)
            BadValue(prop.name, QStringLiteral("oczekiwano nazwy składnika"));
        // Items are built into a separate vector first, so a failing item leaves the collection
        // untouched. The shared_ptr lets the deferred lambda's copy own the items.
        auto items = std::make_shared<std::vector<std::unique_ptr<QObject>>>();
        for (const std::vector<Prop>& itemProps : prop.value.items) {
            items->push_back(collection->NewItem());
            ApplyProps(*items->back(), itemProps, false);
        }
        // The whole content is replaced: existing items are cleared before the new ones are moved
        // in.
        auto commit = [collection, items] {
            collection->Clear();
            for (auto& item : *items)
                collection->AppendItem(std::move(item));
            items->clear();
        };
        if (deferred)
            FDeferred.push_back(commit);
        else
            commit();
    }

    // Searched after the root when references are resolved, and may be null.
    TComponent* FScope;
    // Collects references left empty, and may be null.
    std::vector<TMissingReference>* FMissing;
    bool FResetRoot;
    TComponent* FRoot = nullptr;
    // Upper-cased names of all children seen in CheckNames.
    QSet<QString> FNames;
    std::vector<Created> FCreated;
    // Run by Commit in the order the properties were read.
    std::vector<std::function<void()>> FDeferred;
    std::vector<Fixup> FFixups;
    QStringList FHeld;
};

} // namespace

namespace {

// Everything from the current position is read. start records where the stream began, so SkipTo
// can move to just past it.
QByteArray ReadRest(QIODevice& device, qint64& start)
{
    if (!device.isOpen() || !device.isReadable())
        throw EReadError(QStringLiteral("Błąd odczytu strumienia: urządzenie nie jest otwarte do odczytu"));
    start = device.pos();
    return device.readAll();
}

void SkipTo(QIODevice& device, qint64 start, qsizetype consumed)
{
    // A sequential device cannot seek, so it stays wherever readAll left it.
    if (!device.isSequential())
        device.seek(start + consumed);
}

// consumed reports how many bytes the root component took, the signature included.
Node Parse(const QByteArray& bytes, qsizetype* consumed = nullptr)
{
    Parser parser(bytes.constData(), bytes.size());
    Node node = parser.ParseStream();
    if (consumed)
        *consumed = parser.Consumed();
    return node;
}

// Leaves out the components of the limit's kind beyond its most, with what they hold; counts them all.
void Hold(Node& node, TReadLimit& limit, bool counting = false)
{
    // Children whose registered class inherits limit.kind are counted depth first. Once found
    // passes most, that child and its whole subtree are dropped, and the nodes below it are still
    // counted. With most 2 and three matching siblings, the third is left out and found ends at 3.
    std::vector<Node> kept;
    for (Node& child : node.children) {
        const QMetaObject* type = TClassRegistry::Instance().MetaObjectOf(child.className);
        // A class that is not registered has no meta object and is never counted.
        const bool counted = type && type->inherits(limit.kind);
        limit.found += counted;
        const bool beyond = counting || (counted && limit.found > limit.most);
        Hold(child, limit, beyond);
        if (!beyond)
            kept.push_back(std::move(child));
    }
    node.children = std::move(kept);
}

std::unique_ptr<TComponent> ReadNew(const Node& node, TComponent* scope,
                                    std::vector<TMissingReference>* missing = nullptr)
{
    // The unique_ptr owns the new root, so it is freed if ReadInto throws.
    std::unique_ptr<TComponent> root = TClassRegistry::Instance().Create(node.className);
    // The Builder is a temporary, destroyed once ReadInto returns or throws.
    Builder(scope, missing).ReadInto(node, *root);
    return root;
}

} // namespace

void ReadRootComponent(const QByteArray& bytes, TComponent& root, TReadLimit* limit)
{
    Node node = Parse(bytes);
    // Hold trims the parsed tree before building, so components left out are never created.
    if (limit)
        Hold(node, *limit);
    // Without a scope, references resolve only to the root and its components.
    Builder(nullptr).ReadInto(node, root);
}

void ReadRootComponentWhole(const QByteArray& bytes, TComponent& root)
{
    // Applies no limit, and Commit resets the root to a new instance's values before the stream's
    // values are written.
    Builder(nullptr, nullptr, true).ReadInto(Parse(bytes), root);
}

void ReadRootComponent(QIODevice& device, TComponent& root, TReadLimit* limit)
{
    qint64 start = 0;
    qsizetype consumed = 0;
    Node node = Parse(ReadRest(device, start), &consumed);
    // The device is moved past the parsed stream before building, even if building then throws.
    SkipTo(device, start, consumed);
    if (limit)
        Hold(node, *limit);
    Builder(nullptr).ReadInto(node, root);
}

std::unique_ptr<TComponent> ReadComponent(QIODevice& device, TComponent* scope, std::vector<TMissingReference>* missing)
{
    qint64 start = 0;
    qsizetype consumed = 0;
    const Node node = Parse(ReadRest(device, start), &consumed);
    SkipTo(device, start, consumed);
    // References not found in the new tree are looked up in scope, and those still unresolved are
    // added to missing.
    return ReadNew(node, scope, missing);
}

std::unique_ptr<TComponent> ReadComponentFromBytes(const QByteArray& bytes, TComponent* scope)
{
    return ReadNew(Parse(bytes), scope);
}
