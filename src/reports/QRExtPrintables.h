// The report's printable classes with the designer's handlers.
#pragma once
#include "engine/model/QRChart.h"
#include "engine/model/QRGraphicControls.h"
#include "engine/model/QRPControls.h"
#include "engine/model/QRPrintables.h"
#include "reports/QRDesignEvents.h"

// Each printable class here only wraps its engine class in TQRExt with the base constructors
// inherited. Its own Q_OBJECT meta-object makes the Ext name the class name it is registered
// under.
class TQRLabelExt : public TQRExt<TQRLabel> {
    Q_OBJECT
public:
    using TQRExt::TQRExt;
};

class TQRDBTextExt : public TQRExt<TQRDBText> {
    Q_OBJECT
public:
    using TQRExt::TQRExt;
};

class TQRExprExt : public TQRExt<TQRExpr> {
    Q_OBJECT
public:
    using TQRExt::TQRExt;
};

class TQRSysDataExt : public TQRExt<TQRSysData> {
    Q_OBJECT
public:
    using TQRExt::TQRExt;
};

class TQRMemoExt : public TQRExt<TQRMemo> {
    Q_OBJECT
public:
    using TQRExt::TQRExt;
};

class TQRExprMemoExt : public TQRExt<TQRExprMemo> {
    Q_OBJECT
public:
    using TQRExt::TQRExt;
};

class TQRRichTextExt : public TQRExt<TQRRichText> {
    Q_OBJECT
public:
    using TQRExt::TQRExt;
};

class TQRDBRichTextExt : public TQRExt<TQRDBRichText> {
    Q_OBJECT
public:
    using TQRExt::TQRExt;
};

class TQRShapeExt : public TQRExt<TQRShape> {
    Q_OBJECT
public:
    using TQRExt::TQRExt;
};

class TQRImageExt : public TQRExt<TQRImage> {
    Q_OBJECT
public:
    using TQRExt::TQRExt;
};

class TQRDBImageExt : public TQRExt<TQRDBImage> {
    Q_OBJECT
public:
    using TQRExt::TQRExt;
};

class TQRHTMLLabelExt : public TQRExt<TQRHTMLLabel> {
    Q_OBJECT
public:
    using TQRExt::TQRExt;
};

class TQRPGridExt : public TQRExt<TQRPGrid> {
    Q_OBJECT
public:
    using TQRExt::TQRExt;
};

class TQRPCheckBoxExt : public TQRExt<TQRPCheckBox> {
    Q_OBJECT
public:
    using TQRExt::TQRExt;
};

class TQRPMemoExt : public TQRExt<TQRPMemo> {
    Q_OBJECT
public:
    using TQRExt::TQRExt;
};

class TQRPExprCheckboxExt : public TQRExt<TQRPExprCheckbox> {
    Q_OBJECT
public:
    using TQRExt::TQRExt;
};

// The chart control; ChartProp is listed by the inspector and opens the chart editor.
class TQRChartExt : public TQRExt<TQRChart> {
    Q_OBJECT
    Q_PROPERTY(TQRChartExt* ChartProp READ ChartProp WRITE SetChartProp)
public:
    using TQRExt::TQRExt;
    // Returns what SetChartProp last stored: null before any call, and null again once that object
    // is destroyed.
    TQRChartExt* ChartProp() const { return FChartSelf; }
    void SetChartProp(TQRChartExt* v) { FChartSelf = v; }

private:
    // A QPointer rather than a raw pointer, so it becomes null by itself when the chart it points
    // to is destroyed. The Q_PROPERTY exposes it as a TQRChartExt* that is read and written by
    // name.
    QPointer<TQRChartExt> FChartSelf;
};
