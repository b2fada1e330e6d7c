// Which fields of a data set the export window exports, and the definitions, types and
// display formats their copies get.
#pragma once
#include "platform/data/DataSet.h"
#include "platform/MemTableFields.h"
#include <QString>

// Field names that are never exported (headers, versions, addresses), compared ignoring case.
bool IsExcludedExportField(const QString& fieldName);
// A data field that is not an auto-increment field and whose name is not excluded.
bool IsExportableField(const TField& field);

// The size of a definition made from a field of that type: string and wide string the data
// size + 1, BCD 4, blobs and memos 255, graphic and OLE the data size, the rest 0.
int FieldDefSize(const QString& dataType, int dataSize);
// When the data set has no field definition at all: one per field, in field order, with the
// field's type, name and the size above (the field's size serves as its data size).
void EnsureFieldDefs(TDataSet& dataSet);

// The in-memory copy's type for a field type name.
platform::FieldType ExportFieldType(const QString& dataType);
// The display format of an exported column of that type: whole numbers "#", floating-point
// and BCD "#.0000", currency "#.00"; empty for the rest.
QString ExportDisplayFormat(const QString& dataType);

// The empty-column test over rows copied from a data set: local SQL counts the rows for which
// the column's name, bound as a text, is not empty; the column is empty when that count is 0,
// which is when there are no rows.
bool IsExportColumnEmpty(const platform::MemTableData& rows, int column);
