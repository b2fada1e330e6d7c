/*
 * Turns exported rows into CSV, HTML, RTF, a spreadsheet XML workbook or a plain XML data file.
 * MakeExportWriter picks the writer for a file kind. The caller then calls Begin once with the
 * columns and the titles flag, Row once per row and End once, each call appending bytes to FOut.
 * Begin stores the columns, and each Row reads values by position, so value i belongs to column i.
 * The CSV, HTML and RTF writers format cells through ExportCellText with the given settings; the
 * spreadsheet and XML writers write typed values themselves and take no settings.
 */
#include "reports/export/ExportWriters.h"
#include <QDateTime>
#include <algorithm>

using platform::FieldType;
using platform::MemRow;

// Makes a display format show a zero before the decimal point by turning the last digit place of
// the integer part into '0'. "#.0000" becomes "0.0000" and "#" becomes "0". ".00" has no digit
// place, so a '0' is inserted to give "0.00"; "#,##" becomes "#,#0". Quoted literals are skipped
// (an unclosed quote runs to the end), and ';' or an exponent sign ends the search.
QString ShownNumberFormat(const QString& format)
{
    // The last digit place before the point (or the section's end) of the first section.
    QString shown = format;
    qsizetype last = -1, i = 0;
    for (; i < shown.size(); ++i) {
        const QChar c = shown.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = shown.indexOf(c, i + 1);
            i = end < 0 ? shown.size() : end;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            last = i;
        } else if (c == QLatin1Char('.') || c == QLatin1Char(';') || c == QLatin1Char('E') || c == QLatin1Char('e')) {
            break;
        }
    }
    if (last >= 0)
        shown[last] = QLatin1Char('0');
    else if (i < shown.size() && shown.at(i) == QLatin1Char('.'))
        shown.insert(i, QLatin1Char('0'));
    return shown;
}

QString ExportCellText(const TExportColumn& column, const QVariant& value, const TFormatSettings& settings)
{
    // Null values and byte arrays give an empty cell. A value that already is a string is written
    // as it is, whatever the column's type.
    if (!value.isValid() || value.isNull() || value.typeId() == QMetaType::QByteArray)
        return {};
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    // Integer columns are written as whole numbers, with no separators or format.
    if (platform::isIntegerType(column.Type))
        return QString::number(value.toLongLong());
    // Float columns use the general format when no display format is set, otherwise the mask from
    // ShownNumberFormat, e.g. "#.0000" used as "0.0000".
    if (platform::isFloatType(column.Type))
        return column.DisplayFormat.isEmpty()
                   ? FormatFloatGeneral(value.toDouble(), settings)
                   : FormatFloatMask(ShownNumberFormat(column.DisplayFormat), value.toDouble(), settings);
    // Every other type uses the platform's plain text form.
    return platform::valueToText(value);
}

namespace {

bool IsNumeric(FieldType t)
{
    return platform::isIntegerType(t) || platform::isFloatType(t);
}

// Width of a column in characters, from its title and declared size.
int ColumnChars(const TExportColumn& column)
{
    // A column is 12 characters by default. String columns take their size (30 when the size is
    // not positive) and date-time columns 19. The result is then at least the title's length and
    // kept within 6 to 40. A string column of size 100 gets 40; an integer column titled "ID" and
    // a date (not date-time) column both get 12.
    int chars = 12;
    if (platform::isStringType(column.Type))
        chars = column.Size > 0 ? column.Size : 30;
    else if (column.Type == FieldType::DateTime)
        chars = 19;
    return std::clamp(std::max<int>(chars, column.Name.size()), 6, 40);
}

class TCsvWriter : public TExportWriter {
public:
    explicit TCsvWriter(const TFormatSettings& settings) : FSettings(settings) {}
    void Begin(const QVector<TExportColumn>& columns, bool titles) override
    {
        FColumns = columns;
        if (titles) {
            QStringList names;
            for (const TExportColumn& c : columns)
                names << c.Name;
            Line(names);
        }
    }
    void Row(const MemRow& values) override
    {
        QStringList texts;
        for (int i = 0; i < FColumns.size(); ++i)
            texts << ExportCellText(FColumns.at(i), values.value(i), FSettings);
        Line(texts);
    }
    void End() override {}

private:
    void Line(const QStringList& texts)
    {
        QStringList fields;
        for (const QString& t : texts) {
            // A field is quoted only when it holds a comma, quote, CR or LF; inner quotes are
            // doubled, so a"b becomes "a""b".
            if (t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n'))
                || t.contains(QLatin1Char('\r')))
                fields << QLatin1Char('"') + QString(t).replace(QLatin1String("\""), QLatin1String("\"\""))
                              + QLatin1Char('"');
            else
                fields << t;
        }
        // Lines are UTF-8 and end with CRLF, the titles line included; no byte-order mark is
        // written.
        FOut += fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    TFormatSettings FSettings;
    QVector<TExportColumn> FColumns;
};

class THtmlWriter : public TExportWriter {
public:
    explicit THtmlWriter(const TFormatSettings& settings) : FSettings(settings) {}
    void Begin(const QVector<TExportColumn>& columns, bool titles) override
    {
        FColumns = columns;
        FOut += "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"/><title>Export</title></head>\n<body>\n"
                "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n";
        if (titles) {
            FOut += "<tr>";
            for (const TExportColumn& c : columns)
                FOut += "<th>" + Escaped(c.Name) + "</th>";
            FOut += "</tr>\n";
        }
    }
    void Row(const MemRow& values) override
    {
        FOut += "<tr>";
        for (int i = 0; i < FColumns.size(); ++i) {
            const TExportColumn& c = FColumns.at(i);
            // Numeric columns are right-aligned in their cells.
            FOut += IsNumeric(c.Type) ? "<td align=\"right\">" : "<td>";
            FOut += Escaped(ExportCellText(c, values.value(i), FSettings)) + "</td>";
        }
        FOut += "</tr>\n";
    }
    void End() override { FOut += "</table>\n</body></html>\n"; }

private:
    static QByteArray Escaped(const QString& text)
    {
        // Escaping comes before the line-feed replacement, so the inserted <br/> tags are not
        // themselves escaped.
        return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br/>")).toUtf8();
    }
    TFormatSettings FSettings;
    QVector<TExportColumn> FColumns;
};

class TRtfWriter : public TExportWriter {
public:
    explicit TRtfWriter(const TFormatSettings& settings) : FSettings(settings) {}
    void Begin(const QVector<TExportColumn>& columns, bool titles) override
    {
        FColumns = columns;
        FOut += "{\\rtf1\\ansi\\ansicpg1250\\deff0\\uc1{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}}\n"
                "\\paperw16838\\paperh11906\\landscape\\margl567\\margr567\\margt567\\margb567\\f0\\fs18\n";
        // Each row repeats the table's layout: cells with thin borders, widths from the columns.
        int right = 0;
        for (const TExportColumn& c : columns) {
            // \cellx takes the right edge of each cell, so widths are summed: columns of 12 and 40
            // characters give edges of 1440 and then 1440 + 4520 = 5960.
            right += ColumnChars(c) * 110 + 120;
            FRowStart += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                         "\\clbrdrr\\brdrs\\brdrw10\\cellx"
                         + QByteArray::number(right);
        }
        FRowStart = "\\trowd\\trgaph60\\trleft0" + FRowStart + "\n";
        // With no columns, no row definition has any cell, so titles and rows are both left out;
        // only the header and the closing group are written.
        if (titles && !columns.isEmpty()) {
            FOut += FRowStart;
            for (const TExportColumn& c : columns)
                FOut += "\\pard\\intbl\\b " + Escaped(c.Name) + "\\b0\\cell";
            FOut += "\\row\n";
        }
    }
    void Row(const MemRow& values) override
    {
        if (FColumns.isEmpty())
            return;
        FOut += FRowStart;
        for (int i = 0; i < FColumns.size(); ++i) {
            const TExportColumn& c = FColumns.at(i);
            // \qr right-aligns numeric cells, and \pard resets each cell's paragraph so one cell's
            // alignment does not carry into the next.
            FOut += IsNumeric(c.Type) ? "\\pard\\intbl\\qr " : "\\pard\\intbl ";
            FOut += Escaped(ExportCellText(c, values.value(i), FSettings)) + "\\cell";
        }
        FOut += "\\row\n";
    }
    void End() override { FOut += "\\pard\\par\n}\n"; }

private:
    static QByteArray Escaped(const QString& text)
    {
        QByteArray out;
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            // Backslash and braces are RTF control characters and get a backslash. Line feed and
            // tab become their control words, CR and other control characters are dropped, and
            // ASCII is written as it is.
            if (u == '\\' || u == '{' || u == '}')
                out += '\\' + QByteArray(1, char(u));
            else if (u == '\n')
                out += "\\line ";
            else if (u == '\t')
                out += "\\tab ";
            else if (u == '\r' || u < 0x20)
                continue;
            else if (u < 0x80)
                out += char(u);
            else // a signed 16-bit code, then the one-character fallback of \uc1
                out += "\\u" + QByteArray::number(int(int16_t(u))) + '?';
        }
        return out;
    }
    TFormatSettings FSettings;
    QVector<TExportColumn> FColumns;
    QByteArray FRowStart;
};

// Characters XML allows in text.
QByteArray XmlEscaped(const QString& text)
{
    // Characters below 0x20 other than line feed and tab are dropped, CR among them, as most of
    // them are not allowed in XML 1.0. The rest is escaped as HTML does. Line feeds then become
    // &#10; so they survive in attribute values, where a literal line break would be read as a
    // space.
    QString clean;
    clean.reserve(text.size());
    for (const QChar ch : text)
        if (ch.unicode() >= 0x20 || ch == QLatin1Char('\n') || ch == QLatin1Char('\t'))
            clean += ch;
    clean = clean.toHtmlEscaped();
    clean.replace(QLatin1Char('\n'), QLatin1String("&#10;"));
    return clean.toUtf8();
}

class TSpreadsheetWriter : public TExportWriter {
public:
    void Begin(const QVector<TExportColumn>& columns, bool titles) override
    {
        FColumns = columns;
        FOut += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
                "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\""
                " xmlns:o=\"urn:schemas-microsoft-com:office:office\""
                " xmlns:x=\"urn:schemas-microsoft-com:office:excel\""
                " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
                "<Styles>\n"
                "<Style ss:ID=\"Default\" ss:Name=\"Normal\"><Font ss:FontName=\"Arial\" ss:Size=\"10\"/></Style>\n"
                "<Style ss:ID=\"t\"><Font ss:FontName=\"Arial\" ss:Size=\"10\" ss:Bold=\"1\"/></Style>\n"
                "<Style ss:ID=\"d\"><NumberFormat ss:Format=\"yyyy\\-mm\\-dd\"/></Style>\n"
                "<Style ss:ID=\"dt\"><NumberFormat ss:Format=\"yyyy\\-mm\\-dd\\ hh:mm:ss\"/></Style>\n";
        // One number style per display format in use.
        for (const TExportColumn& c : columns)
            if (!c.DisplayFormat.isEmpty() && !FFormats.contains(c.DisplayFormat)) {
                // Each distinct display format gets one style, named "n" plus its 1-based position
                // in FFormats. Cell finds the same number with indexOf, so the first format used
                // is n1 and repeated formats share it.
                FFormats << c.DisplayFormat;
                FOut += "<Style ss:ID=\"n" + QByteArray::number(FFormats.size()) + "\"><NumberFormat ss:Format=\""
                        + XmlEscaped(ShownNumberFormat(c.DisplayFormat)) + "\"/></Style>\n";
            }
        FOut += "</Styles>\n<Worksheet ss:Name=\"Arkusz1\">\n<Table>\n";
        for (const TExportColumn& c : columns)
            FOut += "<Column ss:Width=\"" + QByteArray::number(ColumnChars(c) * 6 + 6) + "\"/>\n";
        if (titles) {
            FOut += "<Row>";
            for (const TExportColumn& c : columns)
                FOut += "<Cell ss:StyleID=\"t\"><Data ss:Type=\"String\">" + XmlEscaped(c.Name) + "</Data></Cell>";
            FOut += "</Row>\n";
        }
    }
    void Row(const MemRow& values) override
    {
        FOut += "<Row>";
        for (int i = 0; i < FColumns.size(); ++i)
            FOut += Cell(FColumns.at(i), values.value(i));
        FOut += "</Row>\n";
    }
    void End() override { FOut += "</Table>\n</Worksheet>\n</Workbook>\n"; }

private:
    QByteArray Cell(const TExportColumn& c, const QVariant& v) const
    {
        // Null values and byte arrays become an empty cell, which keeps the later cells in their
        // own columns.
        if (!v.isValid() || v.isNull() || v.typeId() == QMetaType::QByteArray)
            return "<Cell/>";
        const auto cell = [](const QByteArray& style, const char* type, const QByteArray& data) {
            return "<Cell" + (style.isEmpty() ? QByteArray() : " ss:StyleID=\"" + style + '"') + "><Data ss:Type=\""
                   + type + "\">" + data + "</Data></Cell>";
        };
        // Columns without a display format get no StyleID attribute at all.
        const QByteArray numberStyle = c.DisplayFormat.isEmpty()
                                           ? QByteArray()
                                           : 'n' + QByteArray::number(FFormats.indexOf(c.DisplayFormat) + 1);
        // String values are written as text, even in numeric columns.
        if (v.typeId() == QMetaType::QString)
            return cell({}, "String", XmlEscaped(v.toString()));
        if (platform::isIntegerType(c.Type))
            return cell(numberStyle, "Number", QByteArray::number(v.toLongLong()));
        // 17 significant digits let the double be read back as the same value.
        if (platform::isFloatType(c.Type))
            return cell(numberStyle, "Number", QByteArray::number(v.toDouble(), 'g', 17));
        if (c.Type == FieldType::Boolean)
            return cell({}, "Boolean", v.toBool() ? "1" : "0");
        // Dates are written with a midnight time part and the "d" style from the header;
        // date-times keep their milliseconds and use "dt".
        if (c.Type == FieldType::Date)
            return cell("d", "DateTime", v.toDate().toString(QStringLiteral("yyyy-MM-ddT00:00:00.000")).toLatin1());
        if (c.Type == FieldType::DateTime)
            return cell("dt", "DateTime",
                        v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toLatin1());
        return cell({}, "String", XmlEscaped(platform::valueToText(v)));
    }
    QVector<TExportColumn> FColumns;
    QStringList FFormats;
};

// The columns with their types, then one element per row holding a VALUE per non-null field;
// values in the plain form (numbers with a point, dates as yyyy-MM-dd), binary ones in base64.
class TXmlWriter : public TExportWriter {
public:
    // The titles flag is ignored; field names are always written in FIELDS.
    void Begin(const QVector<TExportColumn>& columns, bool) override
    {
        FColumns = columns;
        FOut += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATA>\n<FIELDS>\n";
        for (const TExportColumn& c : columns)
            FOut += "<FIELD NAME=\"" + XmlEscaped(c.Name) + "\" TYPE=\"" + platform::fieldTypeName(c.Type).toUtf8()
                    + "\" SIZE=\"" + QByteArray::number(c.Size) + "\"/>\n";
        FOut += "</FIELDS>\n<ROWS>\n";
    }
    void Row(const MemRow& values) override
    {
        FOut += "<ROW>";
        for (int i = 0; i < FColumns.size(); ++i) {
            const QVariant v = values.value(i);
            // Null values are left out, so a missing VALUE element marks a null field.
            if (!v.isValid() || v.isNull())
                continue;
            FOut += "<VALUE FIELD=\"" + XmlEscaped(FColumns.at(i).Name) + "\">";
            // Byte arrays go out as base64, whose characters need no XML escaping.
            FOut += v.typeId() == QMetaType::QByteArray ? v.toByteArray().toBase64()
                                                        : XmlEscaped(platform::valueToText(v));
            FOut += "</VALUE>";
        }
        FOut += "</ROW>\n";
    }
    void End() override { FOut += "</ROWS>\n</DATA>\n"; }

private:
    QVector<TExportColumn> FColumns;
};

} // namespace

std::unique_ptr<TExportWriter> MakeExportWriter(TExportFileKind kind, const TFormatSettings& settings)
{
    // A kind outside the switch gives a null writer.
    switch (kind) {
    case TExportFileKind::Rtf: return std::make_unique<TRtfWriter>(settings);
    case TExportFileKind::Spreadsheet: return std::make_unique<TSpreadsheetWriter>();
    case TExportFileKind::Html: return std::make_unique<THtmlWriter>(settings);
    case TExportFileKind::Csv: return std::make_unique<TCsvWriter>(settings);
    case TExportFileKind::Xml: return std::make_unique<TXmlWriter>();
    }
    return nullptr;
}
