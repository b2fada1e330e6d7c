// Further printables that reports may hold: a grid, a band, check boxes and a memo.
#pragma once
#include "engine/model/QRBands.h"
#include "engine/model/QRPrintables.h"
#include <algorithm>

// A grid of lines over the control's area.
class TQRPGrid : public TQRPrintable {
    Q_OBJECT
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(int Rows READ Rows WRITE SetRows)
    Q_PROPERTY(TPen* Pen READ Pen)
public:
    explicit TQRPGrid(QWidget* parent = nullptr);
    int Columns() const { return FColumns; }
    void SetColumns(int v) { FColumns = v; }
    int Rows() const { return FRows; }
    void SetRows(int v) { FRows = v; }
    // The cells drawn each way: 1 .. kMaxGridCells, more lines than a page shows are not drawn.
    static constexpr int kMaxGridCells = 1000;
    int UsedColumns() const { return std::clamp(FColumns, 1, kMaxGridCells); }
    int UsedRows() const { return std::clamp(FRows, 1, kMaxGridCells); }
    TPen* Pen() { return &FPen; }
    const TPen* Pen() const { return &FPen; }

private:
    int FColumns = 2;
    int FRows = 2;
    TPen FPen;
};

class TQRPBand : public TQRCustomBand {
    Q_OBJECT
public:
    explicit TQRPBand(QWidget* parent = nullptr) : TQRCustomBand(parent) {}
};

// A check box showing a Boolean field.
class TQRPCheckBox : public TQRCustomLabel {
    Q_OBJECT
    Q_PROPERTY(TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
public:
    explicit TQRPCheckBox(QWidget* parent = nullptr) : TQRCustomLabel(parent) {}
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* v) { FDataSet = v; }
    QString DataField() const { return FDataField; }
    void SetDataField(const QString& v) { FDataField = v; }

private:
    QPointer<TDataSet> FDataSet;
    QString FDataField;
};

// A check box showing a Boolean expression.
class TQRPExprCheckbox : public TQRCustomLabel {
    Q_OBJECT
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
public:
    explicit TQRPExprCheckbox(QWidget* parent = nullptr) : TQRCustomLabel(parent) {}
    QString Expression() const { return FExpression; }
    void SetExpression(const QString& v) { FExpression = v; }

private:
    QString FExpression;
};

class TQRPMemo : public TQRMemo {
    Q_OBJECT
public:
    explicit TQRPMemo(QWidget* parent = nullptr) : TQRMemo(parent) {}
};
