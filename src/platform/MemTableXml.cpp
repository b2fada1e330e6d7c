/*
 * Writes a MemTableData as a client-dataset XML packet and reads one back. Writing keeps only data
 * fields and describes each with fieldtype and SUBTYPE attributes. It then writes one empty ROW
 * element per row, with an attribute for each non-null value in the packet's own formats. Reading
 * streams the XML and tracks the upper-cased path of open elements. It builds fields from FIELD
 * elements and rows from ROW attributes matched to field names regardless of case. Bad structure,
 * duplicate or unsupported fields, over-deep nesting and unreadable values throw MemTableError
 * naming the source.
 */
#include "platform/MemTableXml.h"
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace platform {

namespace {

bool isNullValue(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// Field names become ROW attribute names, so a name must start with a letter or underscore and
// continue with letters, digits, '_', '.' or '-'. It also may not begin with "xml" in any case, so
// "2nd" or "A B" is refused.
bool isXmlName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_.\\-]*$"));
    return re.match(name).hasMatch() && !name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive);
}

// ---- writing ----

struct TypeAttrs {
    // This is the packet's fieldtype attribute. subType is the SUBTYPE attribute, left empty when
    // none is written.
    QString fieldType;
    QString subType;
};

// Currency shares r8 with Float, and the four bin.hex kinds share one fieldtype; only the subtype
// tells them apart, which readFieldDef maps back. String and Unknown are both written as "string".
TypeAttrs packetType(FieldType t)
{
    switch (t) {
    case FieldType::SmallInt: return {"i2", {}};
    case FieldType::Integer: return {"i4", {}};
    case FieldType::LargeInt: return {"i8", {}};
    case FieldType::Boolean: return {"boolean", {}};
    case FieldType::Float: return {"r8", {}};
    case FieldType::Currency: return {"r8", "Money"};
    case FieldType::FMTBcd: return {"fixedFMT", {}};
    case FieldType::Date: return {"date", {}};
    case FieldType::Time: return {"time", {}};
    case FieldType::DateTime: return {"dateTime", {}};
    case FieldType::WideString: return {"string.uni", {}};
    case FieldType::Memo: return {"bin.hex", "Text"};
    case FieldType::WideMemo: return {"bin.hex", "WideText"};
    case FieldType::Blob: return {"bin.hex", "Binary"};
    case FieldType::Graphic: return {"bin.hex", "Graphics"};
    case FieldType::String:
    case FieldType::Unknown: break;
    }
    return {"string", {}};
}

QString packetValue(FieldType t, const QVariant& v)
{
    switch (t) {
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FieldType::Float:
    case FieldType::Currency:
    // The shortest precision gives the fewest digits that read back to the same double, so 0.1 is
    // written as "0.1".
    case FieldType::FMTBcd: return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case FieldType::Date: return v.toDate().toString(QStringLiteral("yyyyMMdd"));
    // Milliseconds follow the seconds with no separator and always three digits, so 10:30:05
    // becomes "10:30:05000". readTime accepts this because its separator before milliseconds is
    // optional.
    case FieldType::Time: return v.toTime().toString(QStringLiteral("HH:mm:sszzz"));
    case FieldType::DateTime: return v.toDateTime().toString(QStringLiteral("yyyyMMddTHH:mm:sszzz"));
    case FieldType::Blob:
    case FieldType::Graphic: return QString::fromLatin1(v.toByteArray().toBase64());
    default: return valueToText(v);
    }
}

// A declared size wins. Otherwise the width is the longest value text over all rows and at least
// 1, so values "ab" and "abcd" give 4.
int stringWidth(const MemTableData& data, int field)
{
    const FieldDef& def = data.fields[field];
    if (def.size > 0)
        return def.size;
    int width = 1;
    for (const MemRow& row : data.rows)
        width = std::max(width, int(valueToText(row.value(field)).size()));
    return width;
}

// ---- reading ----

[[noreturn]] void packetError(const QString& source, const QString& detail)
{
    throw MemTableError(QStringLiteral("Plik %1 nie jest poprawnym plikiem danych XML: %2").arg(source, detail));
}

// Attribute names are matched ignoring case, and the first match wins. A missing attribute gives
// an empty text, which toInt reads as 0.
QString attr(const QXmlStreamAttributes& attrs, const char* name)
{
    for (const QXmlStreamAttribute& a : attrs)
        if (a.name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return a.value().toString();
    return {};
}

// Type and subtype are compared lower-cased. Each unsigned type moves up one size (ui1 to
// SmallInt, ui2 to Integer, ui4 to LargeInt) so that its largest values fit. Only the text "true",
// in any case, sets required.
FieldDef readFieldDef(const QXmlStreamAttributes& attrs, const QString& source)
{
    FieldDef def;
    def.name = attr(attrs, "attrname");
    if (def.name.isEmpty())
        packetError(source, QStringLiteral("pole bez nazwy"));
    const QString type = attr(attrs, "fieldtype").toLower();
    const QString subType = attr(attrs, "SUBTYPE").toLower();
    const int width = attr(attrs, "WIDTH").toInt();
    def.required = attr(attrs, "required").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    if (type == "i1" || type == "ui1" || type == "i2")
        def.type = FieldType::SmallInt;
    else if (type == "ui2" || type == "i4")
        def.type = FieldType::Integer;
    else if (type == "ui4" || type == "i8" || type == "ui8")
        def.type = FieldType::LargeInt;
    else if (type == "boolean")
        def.type = FieldType::Boolean;
    else if (type == "r4" || type == "r8")
        def.type = subType == "money" ? FieldType::Currency : FieldType::Float;
    else if (type == "fixed" || type == "fixedfmt") {
        def.type = FieldType::FMTBcd;
        def.size = attr(attrs, "DECIMALS").toInt();
    } else if (type == "date")
        def.type = FieldType::Date;
    else if (type == "time")
        def.type = FieldType::Time;
    else if (type == "datetime" || type == "sqldatetime")
        def.type = FieldType::DateTime;
    else if (type == "string") {
        def.type = FieldType::String;
        def.size = width;
    } else if (type == "string.uni") {
        def.type = FieldType::WideString;
        def.size = width / 2; // the packet gives the width of wide strings in bytes
    } else if (type == "bin.hex") {
        if (subType == "text")
            def.type = FieldType::Memo;
        else if (subType == "widetext")
            def.type = FieldType::WideMemo;
        else if (subType == "graphics")
            def.type = FieldType::Graphic;
        else
            def.type = FieldType::Blob;
    } else {
        // A fieldtype not listed above refuses the whole packet, naming the field and its type.
        packetError(source, QStringLiteral("pole %1 ma nieobsługiwany typ \"%2\"").arg(def.name, type));
    }
    return def;
}

// An eight-character text is the packet's compact date. Anything else is read from its first ten
// characters as ISO. A failure gives an invalid QDate.
QDate readDate(const QString& s)
{
    if (s.size() == 8)
        return QDate::fromString(s, QStringLiteral("yyyyMMdd"));
    return QDate::fromString(s.left(10), Qt::ISODate);
}

// Accepts a one- or two-digit hour with optional seconds and one to three millisecond digits,
// which may follow a '.' or ','. For example, "9:05" gives 09:05:00. Out-of-range parts, such as
// hour 25, give an invalid QTime.
QTime readTime(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,]?(\\d{1,3}))?)?$"));
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch())
        return {};
    const QString ms = m.captured(4);
    // Milliseconds are padded on the right, so "5" means 500 and "05" means 50.
    const int msec = ms.isEmpty() ? 0 : ms.leftJustified(3, '0').toInt();
    return QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), msec);
}

// Returns an invalid QVariant whenever the text cannot be read, leaving the report to
// readDataPacket.
QVariant readValue(const FieldDef& def, const QString& text)
{
    const QString s = text.trimmed();
    switch (def.type) {
    case FieldType::Date: {
        const QDate d = readDate(s.section(QRegularExpression(QStringLiteral("[T ]")), 0, 0));
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Time: {
        // The time is taken from the text after the first 'T' when there is one, so a full
        // date-time also fills a Time field.
        const QTime t = readTime(s.contains('T') ? s.section('T', 1) : s);
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case FieldType::DateTime: {
        const int sep = s.indexOf(QRegularExpression(QStringLiteral("[T ]")));
        const QDate d = readDate(sep < 0 ? s : s.left(sep));
        // The text is split at the first 'T' or space. A date with no time part reads as midnight.
        const QTime t = sep < 0 ? QTime(0, 0) : readTime(s.mid(sep + 1));
        return d.isValid() && t.isValid() ? QVariant(QDateTime(d, t)) : QVariant();
    }
    case FieldType::Blob:
    case FieldType::Graphic: {
        // Decoding stops on any character outside Base64, so a damaged value gives null instead of
        // partial bytes.
        const auto decoded = QByteArray::fromBase64Encoding(s.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        return decoded ? QVariant(*decoded) : QVariant();
    }
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
    // Text fields keep the untrimmed text, so leading and trailing spaces survive a write and
    // read.
    case FieldType::WideMemo: return QVariant(text);
    // Numbers and booleans go through toFieldValue; "TRUE" and "FALSE" match toBoolean's words
    // once lower-cased. A conversion failure becomes an invalid value here.
    default: try { return toFieldValue(def, QVariant(s));
        } catch (const MemTableError&) {
            return {};
        }
    }
}

} // namespace

QByteArray writeDataPacket(const MemTableData& data)
{
    // Every field name is checked before any output, so a bad name throws before a partial packet
    // exists. Calculated and lookup fields are left out of both FIELDS and ROWDATA.
    QVector<int> fields;
    for (int i = 0; i < data.fields.size(); ++i) {
        const FieldDef& def = data.fields[i];
        if (def.kind != FieldKind::Data)
            continue;
        if (!isXmlName(def.name))
            throw MemTableError(QStringLiteral("Nazwy pola \"%1\" nie można zapisać w pliku XML").arg(def.name));
        fields.append(i);
    }
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    w.writeStartElement(QStringLiteral("METADATA"));
    w.writeStartElement(QStringLiteral("FIELDS"));
    for (int i : fields) {
        const FieldDef& def = data.fields[i];
        const TypeAttrs t = packetType(def.type);
        w.writeEmptyElement(QStringLiteral("FIELD"));
        w.writeAttribute(QStringLiteral("attrname"), def.name);
        w.writeAttribute(QStringLiteral("fieldtype"), t.fieldType);
        // An FMTBcd field writes its decimals with a fixed width of 32. WideString widths are
        // written in bytes, double the characters, matching the halving in readFieldDef. bin.hex
        // fields get no WIDTH.
        if (def.type == FieldType::FMTBcd) {
            w.writeAttribute(QStringLiteral("DECIMALS"), QString::number(def.size));
            w.writeAttribute(QStringLiteral("WIDTH"), QStringLiteral("32"));
        } else if (def.type == FieldType::WideString) {
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(2 * stringWidth(data, i)));
        } else if (t.fieldType == QLatin1String("string")) {
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(stringWidth(data, i)));
        }
        if (!t.subType.isEmpty())
            w.writeAttribute(QStringLiteral("SUBTYPE"), t.subType);
        if (def.required)
            w.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
    }
    w.writeEndElement(); // FIELDS
    w.writeEmptyElement(QStringLiteral("PARAMS"));
    w.writeEndElement(); // METADATA
    w.writeStartElement(QStringLiteral("ROWDATA"));
    for (const MemRow& row : data.rows) {
        w.writeEmptyElement(QStringLiteral("ROW"));
        for (int i : fields) {
            // QVector::value gives an invalid QVariant past the end, so a row shorter than the
            // fields writes its missing values as null.
            const QVariant& v = row.value(i);
            if (!isNullValue(v))
                w.writeAttribute(data.fields[i].name, packetValue(data.fields[i].type, v));
        }
    }
    w.writeEndElement(); // ROWDATA
    w.writeEndElement(); // DATAPACKET
    w.writeEndDocument();
    return out;
}

MemTableData readDataPacket(const QByteArray& xml, const QString& sourceName)
{
    // A blank source name is replaced so that error messages still name something.
    const QString source = sourceName.isEmpty() ? QStringLiteral("(XML)") : sourceName;
    MemTableData data;
    QXmlStreamReader r(xml);
    bool seenFields = false;
    // Elements open from the root; a packet nests four deep, so anything far deeper is refused
    // before it costs time or memory.
    constexpr int kMaxDepth = 32;
    // Element names are stored upper-cased, so packet paths match regardless of case.
    QStringList path;
    QString where;
    QHash<QString, int> fieldIndex; // upper-cased name -> field
    // Gives -1 for a name that is not a field.
    const auto findField = [&](QStringView name) { return fieldIndex.value(name.toString().toUpper(), -1); };
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString el = r.name().toString().toUpper();
            // The path is empty only when the root opens, so this check applies to the root
            // element alone.
            if (path.isEmpty() && el != "DATAPACKET")
                packetError(source, QStringLiteral("brak elementu DATAPACKET"));
            // The depth is checked before appending, so the element that would be the 33rd open
            // one is refused.
            if (path.size() >= kMaxDepth)
                packetError(source, QStringLiteral("elementy zagnieżdżone głębiej niż %1 poziomy (wiersz %2)")
                                        .arg(kMaxDepth)
                                        .arg(r.lineNumber()));
            path.append(el);
            where = path.join('/');
            // An empty FIELDS element still counts, so a packet with no fields is accepted.
            if (where == "DATAPACKET/METADATA/FIELDS") {
                seenFields = true;
            } else if (where == "DATAPACKET/METADATA/FIELDS/FIELD") {
                const FieldDef def = readFieldDef(r.attributes(), source);
                // Duplicates are found regardless of case, so "Name" and "NAME" clash.
                if (findField(def.name) >= 0)
                    packetError(source, QStringLiteral("pole %1 występuje dwa razy").arg(def.name));
                fieldIndex.insert(def.name.toUpper(), int(data.fields.size()));
                data.fields.append(def);
            } else if (where == "DATAPACKET/ROWDATA/ROW") {
                // A row holds one slot per field read so far. Fields with no attribute keep an
                // invalid value, which means null.
                MemRow row(data.fields.size());
                for (const QXmlStreamAttribute& a : r.attributes()) {
                    const int f = findField(a.name());
                    if (f < 0)
                        continue; // RowState and other bookkeeping attributes
                    // Text fields keep an empty attribute as an empty text.
                    if (a.value().trimmed().isEmpty() && !isStringType(data.fields[f].type))
                        continue; // an empty number or date is a null
                    row[f] = readValue(data.fields[f], a.value().toString());
                    // readValue always gives a valid value for text fields, so only typed fields
                    // can fail here.
                    if (!row[f].isValid())
                        packetError(source, QStringLiteral("błędna wartość \"%1\" pola %2 (wiersz %3)")
                                                .arg(a.value().toString(), data.fields[f].name)
                                                .arg(r.lineNumber()));
                }
                data.rows.push_back(std::move(row));
            }
        } else if (r.isEndElement()) {
            path.removeLast();
        }
    }
    // The reader reports atEnd once an error occurs, so malformed XML ends the loop and is
    // reported here with its line.
    if (r.hasError())
        packetError(source, QStringLiteral("%1 (wiersz %2)").arg(r.errorString()).arg(r.lineNumber()));
    // A packet without a FIELDS element is refused even when it has rows.
    if (!seenFields)
        packetError(source, QStringLiteral("brak opisu pól (METADATA/FIELDS)"));
    return data;
}

} // namespace platform
