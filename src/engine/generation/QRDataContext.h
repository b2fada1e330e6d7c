// The report's data during generation: per data set, the values of the fields that the
// report refers to, read once per row. The row before the current one is kept too, so
// that group footers print with the values of the group they close.
#pragma once
#include "engine/generation/QRExpression.h"
#include <QHash>
#include <QVariant>
#include <memory>
#include <vector>

class TDataSet;
class TQuickRep;

class TQRRowCache {
public:
    explicit TQRRowCache(TDataSet* dataSet) : FDataSet(dataSet) {}
    TDataSet* DataSet() const { return FDataSet; }
    // The slot of a field, by name ignoring case; -1 when the data set has no such field.
    int Require(const QString& fieldName);
    // Reads the current row (the former one becomes the previous row).
    void Load();
    // Forgets the rows (a data set without rows shows nulls).
    void Clear();
    const QVariant& Value(int slot) const;
    void UsePrevious(bool on) { FUsePrevious = on; }

private:
    TDataSet* FDataSet;
    std::vector<int> FFieldIndexes;
    std::vector<QVariant> FCurrent, FPrevious;
    bool FUsePrevious = false;
};

class TQRDataContext : public TQRExprEnvironment {
public:
    explicit TQRDataContext(TQuickRep& report);
    TQRRowCache& Cache(TDataSet* dataSet);
    // Data set searched first for names without a data-set prefix.
    void SetScope(TDataSet* dataSet) { FScope = dataSet; }
    std::function<QVariant()> ResolveField(const QString& dataSet, const QString& name) override;
    // A getter for a field of a given data set; throws EQRError with the cause.
    std::function<QVariant()> FieldGetter(TDataSet* dataSet, const QString& name);
    // Every cache switches to its previous row, or back.
    void UsePrevious(bool on);

private:
    TQuickRep& FReport;
    TDataSet* FScope = nullptr;
    std::vector<std::unique_ptr<TQRRowCache>> FCaches;
};
