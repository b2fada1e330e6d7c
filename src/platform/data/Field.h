// One field of a data set: its name, the framework's type name and the value in the current row.
#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>

class TDataSet;

class TField {
public:
    TField(const TDataSet* dataSet, int index, QString fieldName, QString dataType, int size)
        : FDataSet(dataSet), FIndex(index), FFieldName(std::move(fieldName)), FDataType(std::move(dataType)),
          FSize(size)
    {
    }

    QString FieldName() const { return FFieldName; }
    // "String", "Integer", "Float", "DateTime", "FMTBcd", "Memo", "Blob" ...
    QString DataType() const { return FDataType; }
    int Size() const { return FSize; }
    int Index() const { return FIndex; }
    TDataSet* DataSet() const { return const_cast<TDataSet*>(FDataSet); }

    // The value in the current row; a null QVariant when the field is null.
    QVariant Value() const;
    bool IsNull() const;
    QString AsString() const;
    int AsInteger() const;
    double AsFloat() const;
    QDateTime AsDateTime() const;
    bool AsBoolean() const;

private:
    const TDataSet* FDataSet;
    int FIndex;
    QString FFieldName;
    QString FDataType;
    int FSize;
};
