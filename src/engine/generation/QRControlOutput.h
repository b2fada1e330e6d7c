// A printable control prepared for generation: its expression or field bound once,
// then evaluated and turned into page items each time its band prints.
#pragma once
#include "engine/generation/QRExpression.h"
#include "engine/output/QRPreparedReport.h"
#include <QDateTime>
#include <QFontMetricsF>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TDataSet;
class TQRDataContext;
class TQRPrintable;
class TQRCustomLabel;
class TQRFrame;

// Adds a line item for each drawn side of the frame around `r`.
void AddFrameItems(TQRPreparedPage& page, quint16 band, const TQRFrame& frame, const QRectF& r);

// What system-data controls show.
struct TQRRunInfo {
    int pageNumber = 0;
    int detailNo = 0;
    std::function<int()> detailCount;
    QDateTime started;
    QString reportTitle;
};

class TQRControlOutput {
public:
    // Binds the control with the output compiler of its kind; nullptr for a control the
    // engine does not print. Throws EQRError naming the control and the cause.
    static std::unique_ptr<TQRControlOutput> Compile(TQRPrintable* control, TQRDataContext& data,
                                                     TQRPreparedReport& prepared, TDataSet* scope);
    ~TQRControlOutput();

    TQRPrintable* Control() const { return FControl; }
    // The expression whose aggregates follow `Master` (expression controls only).
    TQRExpression* Expression() const { return FExpressions.empty() ? nullptr : FExpressions.front().get(); }
    QObject* AggregateMaster() const;

    // Evaluates the control for the current record; returns the height it needs.
    double Prepare(const TQRRunInfo& info);
    // Adds the control's items; `band` is the band's rectangle on the page.
    void Emit(TQRPreparedPage& page, quint16 bandIndex, const QRectF& band, double stretchedHeight) const;
    // After the control printed: expressions that reset after print start over.
    void AfterPrint();

    // Puts the compilers of the engine's printables into the control-kind table (Compile
    // does it on its first call).
    static void RegisterOutputCompilers();

private:
    enum Kind { Label, DBText, Expr, SysData, Memo, ExprMemo, Shape, Image, DBImage, Grid };
    TQRControlOutput(TQRPrintable* control, Kind kind) : FControl(control), FKind(kind) {}
    QStringList Wrap(const QString& text) const;

    // One compiler per kind; see TQROutputCompiler.
    static std::unique_ptr<TQRControlOutput> CompileLabel(TQRPrintable*, TQRDataContext&, TQRPreparedReport&,
                                                          TDataSet*);
    static std::unique_ptr<TQRControlOutput> CompileDBText(TQRPrintable*, TQRDataContext&, TQRPreparedReport&,
                                                           TDataSet*);
    static std::unique_ptr<TQRControlOutput> CompileExpr(TQRPrintable*, TQRDataContext&, TQRPreparedReport&, TDataSet*);
    static std::unique_ptr<TQRControlOutput> CompileSysData(TQRPrintable*, TQRDataContext&, TQRPreparedReport&,
                                                            TDataSet*);
    static std::unique_ptr<TQRControlOutput> CompileMemo(TQRPrintable*, TQRDataContext&, TQRPreparedReport&, TDataSet*);
    static std::unique_ptr<TQRControlOutput> CompileExprMemo(TQRPrintable*, TQRDataContext&, TQRPreparedReport&,
                                                             TDataSet*);
    static std::unique_ptr<TQRControlOutput> CompileShape(TQRPrintable*, TQRDataContext&, TQRPreparedReport&,
                                                          TDataSet*);
    static std::unique_ptr<TQRControlOutput> CompileImage(TQRPrintable*, TQRDataContext&, TQRPreparedReport&,
                                                          TDataSet*);
    static std::unique_ptr<TQRControlOutput> CompileDBImage(TQRPrintable*, TQRDataContext&, TQRPreparedReport&,
                                                            TDataSet*);
    static std::unique_ptr<TQRControlOutput> CompileGrid(TQRPrintable*, TQRDataContext&, TQRPreparedReport&, TDataSet*);
    static std::unique_ptr<TQRControlOutput> CompileNothing(TQRPrintable*, TQRDataContext&, TQRPreparedReport&,
                                                            TDataSet*);

    TQRPrintable* FControl;
    Kind FKind;
    TQRCustomLabel* FLabel = nullptr;
    TQRPreparedReport* FPrepared = nullptr;
    int FFont = 0;
    double FLineHeight = 0;
    std::optional<QFontMetricsF> FMetrics;
    std::function<QVariant()> FField;
    QString FMask;
    std::vector<std::unique_ptr<TQRExpression>> FExpressions;
    QStringList FMemoParts; // ExprMemo: text pieces around the expressions
    QString FPicture;       // Image: picture key
    bool FPageCount = false;
    QStringList FLines; // the text of the current print, line by line
};
