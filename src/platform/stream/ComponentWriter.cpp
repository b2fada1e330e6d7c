/*
 * Turns a root component and the components it owns into the binary component stream, and builds
 * stream images that compare two states of a root cheaply. Writer first groups the owned
 * components under their parents with IndexChildren, then WriteComponentBlock writes each block
 * recursively. A block holds only the properties that differ from a fresh object of the same
 * class, each tagged with a ValueType through WriteValue and WriteVariant. In image mode, long
 * texts, lists and byte arrays are set aside or digested so that TStreamImage::Matches can compare
 * them by storage before content. Any value the stream cannot hold raises EStreamError.
 */
#include "platform/stream/ComponentWriter.h"
#include "platform/stream/ClassRegistry.h"
#include "platform/stream/Collection.h"
#include "platform/stream/Component.h"
#include "platform/stream/PublishedProperties.h"
#include "platform/stream/StreamError.h"
#include "platform/stream/StreamFormat.h"
#include "platform/stream/StreamImage.h"
#include <cmath>
#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QMetaEnum>
#include <QStringList>
#include <cstring>
#include <type_traits>
#include <unordered_map>

using stream::ValueType;

namespace {

// Days between 1899-12-30 and 1970-01-01.
constexpr double UnixEpochDays = 25569.0;

// Stand in an image for a long value held aside, and for the digest of one made for the read; no
// value of the stream starts with either.
constexpr char LongValueMark = '\xff';
constexpr char DigestMark = '\xfe';
// Texts up to this many characters are written into an image.
constexpr qsizetype ShortTextLength = 64;

// Reads the variant's payload in place as a T, with no conversion or copy; callers must first
// check that typeId() is T's type.
template <class T>
const T& Held(const QVariant& value)
{
    return *static_cast<const T*>(value.constData());
}

// For example, a 64-character text is written inline, while a 65-character one, any string list
// and any byte array goes into the image's long values.
bool IsLongValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString: return Held<QString>(value).size() > ShortTextLength;
    case QMetaType::QStringList:
    case QMetaType::QByteArray: return true;
    default: return false;
    }
}

// A value no component holds: made for this read (a series' points), so holding it would only keep
// its memory, and the next read never finds the same storage.
bool IsMadeForTheRead(const QVariant& value)
{
    switch (value.typeId()) {
    // isDetached means only this variant's copy uses the storage, so no component shares it.
    case QMetaType::QString: return Held<QString>(value).isDetached();
    case QMetaType::QStringList: return Held<QStringList>(value).isDetached();
    case QMetaType::QByteArray: return Held<QByteArray>(value).isDetached();
    default: return false;
    }
}

// The digest of a long value; read adds the characters or bytes it read.
QByteArray LongValueDigest(const QVariant& value, qint64& read)
{
    // Each text is hashed as its 8-byte length followed by its UTF-16 bytes, so ["ab","c"] and
    // ["a","bc"] give different digests.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto addText = [&](const QString& s) {
        const qint64 length = s.size();
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(&length), sizeof length));
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(s.constData()), s.size() * qsizetype(sizeof(QChar))));
        read += length;
    };
    switch (value.typeId()) {
    case QMetaType::QString: addText(Held<QString>(value)); break;
    case QMetaType::QStringList:
        for (const QString& s : Held<QStringList>(value))
            addText(s);
        break;
    // Only long values reach this function, so anything that is not a text or a list here is a
    // QByteArray.
    default: hash.addData(Held<QByteArray>(value)); read += Held<QByteArray>(value).size();
    }
    return hash.result();
}

class Writer {
public:
    // With longValues: an image's bytes, the long values appended there instead of written (or
    // their digests written, adding what they read to digested).
    Writer(TComponent& root, const TPropertySkip& skip, QList<QVariant>* longValues = nullptr,
           qint64* digested = nullptr)
        : FRoot(root), FSkip(skip), FLongValues(longValues), FDigested(digested)
    {
    }

    // IndexChildren must run before the blocks are written, because WriteComponentBlock looks each
    // component's children up in FChildren.
    QByteArray Write()
    {
        FOut.reserve(64 * 1024);
        FOut.append(stream::Signature, 4);
        IndexChildren();
        WriteComponentBlock(FRoot);
        return std::move(FOut);
    }

private:
    void IndexChildren()
    {
        // Root-owned components nest under the owned component (or root) they sit on;
        // the rest stand at the top level, in component order.
        for (TComponent* c : FRoot.Components()) {
            TComponent* parent = c->ParentComponent();
            // A parent that is neither root nor owned by root would never get a block of its own,
            // so its children would be lost; they are placed under root instead.
            if (parent != &FRoot && (!parent || parent->Owner() != &FRoot))
                parent = &FRoot;
            FChildren[parent].push_back(c);
        }
    }

    void Byte(ValueType t) { FOut.append(static_cast<char>(t)); }
    template <class T>
    void Raw(T v)
    {
        char bytes[sizeof(T)];
        // Values are copied in the machine's own byte order.
        std::memcpy(bytes, &v, sizeof(T)); // the build targets little-endian machines
        FOut.append(bytes, sizeof(T));
    }
    void ShortString(const QString& s)
    {
        const QByteArray utf8 = s.toUtf8();
        // The length must fit in one byte, so a name longer than 255 UTF-8 bytes throws, quoting
        // its first 40 characters.
        if (utf8.size() > 255)
            throw EStreamError(QStringLiteral("Name too long for a component stream: %1").arg(s.left(40)));
        FOut.append(static_cast<char>(utf8.size()));
        FOut.append(utf8);
    }
    void LongString(const QString& s)
    {
        const QByteArray utf8 = s.toUtf8();
        Byte(ValueType::Utf8String);
        // A long text is the marker, a 4-byte length and then the UTF-8 bytes, so its size is
        // limited only by uint32.
        Raw<std::uint32_t>(static_cast<std::uint32_t>(utf8.size()));
        FOut.append(utf8);
    }
    void Integer(qint64 v)
    {
        // The smallest width that holds the value is chosen: 100 becomes Int8, 200 or -129 becomes
        // Int16, and 70000 becomes Int32.
        if (v >= -128 && v <= 127) {
            Byte(ValueType::Int8);
            Raw<qint8>(static_cast<qint8>(v));
        } else if (v >= -32768 && v <= 32767) {
            Byte(ValueType::Int16);
            Raw<qint16>(static_cast<qint16>(v));
        } else if (v >= INT32_MIN && v <= INT32_MAX) {
            Byte(ValueType::Int32);
            Raw<qint32>(static_cast<qint32>(v));
        } else {
            Byte(ValueType::Int64);
            Raw<qint64>(v);
        }
    }
    void Double(double v)
    {
        Byte(ValueType::Double);
        Raw<double>(v);
    }

    // A block is the class name, the name, the properties, a zero byte, the child blocks and a
    // second zero byte; a component with no children therefore ends in two zeros.
    void WriteComponentBlock(TComponent& c)
    {
        ShortString(c.ClassName());
        ShortString(c.Name());
        WriteProperties(*c.Object(), Prototype(c), QString(), true);
        FOut.append('\0');
        const auto it = FChildren.find(&c);
        if (it != FChildren.end())
            for (TComponent* child : it->second)
                WriteComponentBlock(*child);
        FOut.append('\0');
    }

    // Keeps one default object per class name. An unregistered class is stored as null, so the
    // registry is asked only once for it and its properties are all written without comparison.
    const QObject* Prototype(TComponent& c)
    {
        const QString cls = c.ClassName();
        auto it = FPrototypes.find(cls);
        if (it == FPrototypes.end()) {
            std::unique_ptr<TComponent> proto;
            if (TClassRegistry::Instance().IsRegistered(cls))
                proto = TClassRegistry::Instance().Create(cls);
            it = FPrototypes.emplace(cls, std::move(proto)).first;
        }
        return it->second ? it->second->Object() : nullptr;
    }

    static bool IsObjectProperty(const QMetaProperty& p)
    {
        return p.metaType().flags().testFlag(QMetaType::PointerToQObject);
    }

    void WriteProperties(const QObject& obj, const QObject* proto, const QString& prefix, bool isComponent = false)
    {
        for (const QMetaProperty& p : PublishedProperties(obj.metaObject())) {
            // A component's Name is skipped here because the block header already carries it;
            // nested objects and collection items are called with isComponent false and keep
            // theirs.
            if (!p.isStored() || !p.isReadable() || (isComponent && qstrcmp(p.name(), "Name") == 0))
                continue;
            if (FSkip && FSkip(obj, p.name()))
                continue;
            const QVariant value = p.read(&obj);
            const QString name = prefix + QString::fromLatin1(p.name());
            if (IsObjectProperty(p)) {
                // Object properties are handled before the writability check, so a read-only
                // property that holds a sub-object or collection still has its contents written.
                WriteObjectProperty(name, value.value<QObject*>(), proto ? p.read(proto).value<QObject*>() : nullptr);
                continue;
            }
            if (!p.isWritable())
                continue;
            // A value equal to the prototype's is left out, and the reader's new object is
            // expected to hold that value already.
            if (proto && p.read(proto) == value)
                continue;
            ShortString(name);
            WriteValue(p, value);
        }
    }

    void WriteObjectProperty(const QString& name, QObject* value, const QObject* protoValue)
    {
        if (!value)
            return;
        // A reference is written by name only, so a component without a name cannot be referred to
        // and the property is left out.
        if (TComponent* ref = AsComponent(value)) {
            if (ref->Name().isEmpty())
                return;
            ShortString(name);
            Byte(ValueType::Ident);
            ShortString(ref->Name());
            return;
        }
        if (auto* collection = qobject_cast<TCollection*>(value)) {
            if (collection->Count() == 0)
                return;
            ShortString(name);
            Byte(ValueType::Collection);
            // Each item is List, its properties compared against no prototype, and a zero byte;
            // Null closes the collection.
            for (int i = 0; i < collection->Count(); ++i) {
                Byte(ValueType::List);
                WriteProperties(*collection->Item(i), nullptr, QString());
                FOut.append('\0');
            }
            Byte(ValueType::Null);
            return;
        }
        // A plain sub-object writes its properties flattened under a dotted prefix, such as
        // Font.Size, compared against the prototype's sub-object.
        WriteProperties(*value, protoValue, name + QLatin1Char('.'));
    }

    void WriteValue(const QMetaProperty& p, const QVariant& value)
    {
        if (p.isEnumType()) {
            const QMetaEnum e = p.enumerator();
            const int v = value.toInt();
            if (p.isFlagType()) {
                Byte(ValueType::Set);
                // Every nonzero key whose bits are all set is named. With A=1 and B=2, the value 3
                // writes A and B, and a key of 0 is never written.
                for (int i = 0; i < e.keyCount(); ++i)
                    if (e.value(i) != 0 && (v & e.value(i)) == e.value(i))
                        ShortString(QString::fromLatin1(e.key(i)));
                FOut.append('\0');
            } else {
                // A plain enum is written by its key name; a value with no key throws rather than
                // writing a name the reader could not map back.
                const char* key = e.valueToKey(v);
                if (!key)
                    throw EStreamError(QStringLiteral("Value %1 of property %2 is not a %3")
                                           .arg(v)
                                           .arg(QString::fromLatin1(p.name()), QString::fromLatin1(e.name())));
                Byte(ValueType::Ident);
                ShortString(QString::fromLatin1(key));
            }
            return;
        }
        WriteVariant(value, p.name());
    }

    void WriteVariant(const QVariant& value, const char* propertyName)
    {
        if (FLongValues && IsLongValue(value)) {
            // The stream gets either the digest mark, a type byte and the 32-byte SHA-256 digest,
            // or only the long-value mark, with the value itself appended to the image's list in
            // stream order.
            if (IsMadeForTheRead(value)) {
                FOut.append(DigestMark);
                FOut.append(static_cast<char>(value.typeId()));
                FOut.append(LongValueDigest(value, *FDigested));
            } else {
                FOut.append(LongValueMark);
                FLongValues->append(value);
            }
            return;
        }
        switch (value.typeId()) {
        case QMetaType::UnknownType: Byte(ValueType::Null); return;
        case QMetaType::Bool: Byte(value.toBool() ? ValueType::True : ValueType::False); return;
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong: Integer(value.toLongLong()); return;
        case QMetaType::Float:
        case QMetaType::Double:
            // a stream the reader refuses is never written
            if (!std::isfinite(value.toDouble()))
                throw EStreamError(QStringLiteral("Wartość %1 właściwości %2 nie jest poprawną liczbą")
                                       .arg(value.toDouble())
                                       .arg(QString::fromLatin1(propertyName)));
            Double(value.toDouble());
            return;
        case QMetaType::QString: LongString(value.toString()); return;
        case QMetaType::QStringList:
            Byte(ValueType::List);
            for (const QString& s : value.toStringList())
                LongString(s);
            Byte(ValueType::Null);
            return;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            Byte(ValueType::Binary);
            Raw<std::uint32_t>(static_cast<std::uint32_t>(bytes.size()));
            FOut.append(bytes);
            return;
        }
        case QMetaType::QDate:
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            Byte(ValueType::Date);
            QDateTime utc = dt;
            utc = utc.toUTC();
            // Stored as days since 1899-12-30 in UTC, with the time as a fraction; 1970-01-02
            // 00:00 UTC gives 86400000 ms, which is 25569 + 1 = 25570.0.
            Raw<double>(UnixEpochDays + static_cast<double>(utc.toMSecsSinceEpoch()) / 86400000.0);
            return;
        }
        // A variant stored inside a variant is unwrapped and written as the value it holds.
        case QMetaType::QVariant: WriteVariant(value.value<QVariant>(), propertyName); return;
        default:
            // Any other type that converts to text is stored as text, except variant lists, which
            // throw.
            if (value.canConvert<QString>() && value.typeId() != QMetaType::QVariantList) {
                LongString(value.toString());
                return;
            }
            throw EStreamError(QStringLiteral("Property %1 has a type the component stream cannot hold (%2)")
                                   .arg(QString::fromLatin1(propertyName), QString::fromLatin1(value.typeName())));
        }
    }

    TComponent& FRoot;
    const TPropertySkip& FSkip;
    QList<QVariant>* FLongValues;
    qint64* FDigested;
    QByteArray FOut;
    // Parent to children in component order, filled by IndexChildren.
    std::unordered_map<const TComponent*, std::vector<TComponent*>> FChildren;
    std::unordered_map<QString, std::unique_ptr<TComponent>> FPrototypes;
};

// The same text, list or bytes: the same storage, else the same content, whose length is added to
// compared.
template <class T>
bool SameStorageOrContent(const T& a, const T& b, qint64& compared)
{
    // Equal sizes sharing one storage match without adding to compared, so a value held since the
    // last match costs nothing. A list compares its elements one by one, so only texts and bytes
    // add their lengths.
    if (a.size() != b.size())
        return false;
    if (a.constData() == b.constData())
        return true;
    if constexpr (std::is_same_v<T, QStringList>) {
        for (qsizetype i = 0; i < a.size(); ++i)
            if (!SameStorageOrContent(a[i], b[i], compared))
                return false;
        return true;
    } else {
        compared += a.size();
        return a == b;
    }
}

bool SameLongValue(const QVariant& a, const QVariant& b, qint64& compared)
{
    if (a.typeId() != b.typeId())
        return false;
    switch (a.typeId()) {
    case QMetaType::QString: return SameStorageOrContent(Held<QString>(a), Held<QString>(b), compared);
    case QMetaType::QStringList: return SameStorageOrContent(Held<QStringList>(a), Held<QStringList>(b), compared);
    case QMetaType::QByteArray: return SameStorageOrContent(Held<QByteArray>(a), Held<QByteArray>(b), compared);
    default: return false;
    }
}

} // namespace

TStreamImage TStreamImage::Take(TComponent& root, const TPropertySkip& skip)
{
    TStreamImage image;
    image.FBytes = Writer(root, skip, &image.FLong, &image.FDigested).Write();
    // The digesting done while taking the image counts as work already done on it.
    image.FCompared = image.FDigested;
    return image;
}

bool TStreamImage::Matches(const TStreamImage& now)
{
    // This call is not const: it adds to FCompared and takes over now's long values as each one
    // matches.
    FCompared += now.FDigested;
    // The bytes include every digest and every long-value mark, so long values reach the loop only
    // when all other values, their positions and all digests are already equal.
    if (FBytes != now.FBytes || FLong.size() != now.FLong.size())
        return false;
    for (qsizetype i = 0; i < FLong.size(); ++i) {
        if (!SameLongValue(FLong[i], now.FLong[i], FCompared))
            return false;
        // Held as now holds it: the next comparison finds the same storage.
        FLong[i] = now.FLong[i];
    }
    return true;
}

QByteArray WriteComponentToBytes(TComponent& root)
{
    // An empty skip writes every stored property.
    return Writer(root, {}).Write();
}

QByteArray WriteComponentToBytes(TComponent& root, const TPropertySkip& skip)
{
    return Writer(root, skip).Write();
}

void WriteComponent(QIODevice& device, TComponent& root)
{
    const QByteArray bytes = WriteComponentToBytes(root);
    // A partial write counts as a failure and throws, quoting the device's error text.
    if (device.write(bytes) != bytes.size())
        throw EStreamError(QStringLiteral("Błąd zapisu strumienia: %1").arg(device.errorString()));
}
