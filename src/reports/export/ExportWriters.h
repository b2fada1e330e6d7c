// Writers of the export window's files: one table, with or without a row of column titles, as
// CSV, HTML, RTF, a spreadsheet (the XML workbook format that Excel and LibreOffice open) or
// plain XML. Rows stream through; the bytes are taken in pieces.
#pragma once
#include "engine/generation/FormatMask.h"
#include "platform/MemTableFields.h"
#include <QByteArray>
#include <QVector>
#include <memory>
#include <utility>

struct TExportColumn {
    QString Name;
    platform::FieldType Type = platform::FieldType::String;
    int Size = 0;
    QString DisplayFormat; // numbers only; empty for the plain form
};

enum class TExportFileKind { Rtf, Spreadsheet, Html, Csv, Xml };

// The display format as the files show it: the units digit always there ("#" would show a zero
// as nothing, "#.0000" 0.5 as ".5000").
QString ShownNumberFormat(const QString& format);
// A value as the text formats show it: numbers by the column's display format (ShownNumberFormat),
// dates as yyyy-MM-dd, times as HH:mm:ss, binary values and null as nothing.
QString ExportCellText(const TExportColumn& column, const QVariant& value, const TFormatSettings& settings);

class TExportWriter {
public:
    virtual ~TExportWriter() = default;
    // Starts the file; titles: a first row with the column names.
    virtual void Begin(const QVector<TExportColumn>& columns, bool titles) = 0;
    // One value per column in the stored form of its type (platform::toFieldValue), invalid for null.
    virtual void Row(const platform::MemRow& values) = 0;
    virtual void End() = 0;
    // The bytes produced since the last call.
    QByteArray Take() { return std::exchange(FOut, QByteArray()); }

protected:
    QByteArray FOut;
};

std::unique_ptr<TExportWriter> MakeExportWriter(TExportFileKind kind, const TFormatSettings& settings);
