// Parameters of an ADO query: name, type, direction, size and value.
#pragma once
#include "platform/data/FieldTypes.h"
#include "platform/stream/Collection.h"
#include <QVariant>

// Each field is a Qt property, so it can be read and written by name through the meta-object
// system. A new parameter has unknown type, input direction, size 0 and a null value.
class TParameter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(DB::TFieldType DataType READ DataType WRITE SetDataType)
    Q_PROPERTY(DB::TParameterDirection Direction READ Direction WRITE SetDirection)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
public:
    explicit TParameter(QObject* parent = nullptr) : QObject(parent) {}

    QString Name() const { return FName; }
    void SetName(const QString& v) { FName = v; }
    DB::TFieldType DataType() const { return FDataType; }
    void SetDataType(DB::TFieldType v) { FDataType = v; }
    DB::TParameterDirection Direction() const { return FDirection; }
    void SetDirection(DB::TParameterDirection v) { FDirection = v; }
    int Size() const { return FSize; }
    void SetSize(int v) { FSize = v; }
    QVariant Value() const { return FValue; }
    void SetValue(const QVariant& v) { FValue = v; }

private:
    QString FName;
    DB::TFieldType FDataType = DB::ftUnknown;
    DB::TParameterDirection FDirection = DB::pdInput;
    int FSize = 0;
    QVariant FValue;
};

class TParameters : public TCollection {
    Q_OBJECT
public:
    using TCollection::TCollection;
    // The unchecked static_cast holds only because CreateItem makes every item a TParameter.
    TParameter* Items(int index) const { return static_cast<TParameter*>(Item(index)); }
    // Casts the new item like Items does, relying on the same factory.
    TParameter* AddParameter() { return static_cast<TParameter*>(AddItem()); }
    // The parameter of that name (ignoring case), or nullptr.
    TParameter* FindParam(const QString& name) const;

protected:
    // The factory that makes every item a TParameter, on which the casts in Items and AddParameter
    // depend.
    std::unique_ptr<QObject> CreateItem() const override { return std::make_unique<TParameter>(); }
};
