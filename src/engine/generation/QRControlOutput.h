// A printable control prepared for generation: its expression or field bound once, then
// evaluated and turned into page items each time its band prints. One subclass per family of
// printables: texts (QRTextOutput.cpp), graphics and check boxes (QRGraphicOutput.cpp) and
// formatted texts (QRRichOutput.cpp), each registering its compilers in the control-kind table.
#pragma once
#include "engine/generation/QRExpression.h"
#include "engine/model/QRTypes.h"
#include "engine/output/QRPreparedReport.h"
#include <QDateTime>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TQRDataContext;
class TQRFrame;
class TQRPrintable;

// Adds a line item for each drawn side of the frame around `r`.
void AddFrameItems(TQRPreparedPage& page, quint16 band, const TQRFrame& frame, const QRectF& r);
// Adds a filled rectangle without an outline.
void AddFillItem(TQRPreparedPage& page, quint16 band, const QRectF& r, TColor color);
// The colour as the page items keep it.
quint32 QRRgb(TColor color);

// What controls know of the run: what system-data controls show, and a call for long work
// inside one control (a chart reading many rows) to make now and then: it shows progress and
// throws EQRCancelled when the run is to stop.
struct TQRRunInfo {
    int pageNumber = 0;
    int detailNo = 0;
    std::function<int()> detailCount;
    QDateTime started;
    QString reportTitle;
    std::function<void()> keepAlive;
    // The height a page gives its bands at most: a control need not measure further down.
    double pageRoom = 1e9;
};

class TQRControlOutput {
public:
    // Binds the control with the output compiler of its kind; nullptr for a control the
    // engine does not print. Throws EQRError naming the control and the cause.
    static std::unique_ptr<TQRControlOutput> Compile(TQRPrintable* control, TQRDataContext& data,
                                                     TQRPreparedReport& prepared, TDataSet* scope);
    virtual ~TQRControlOutput();

    TQRPrintable* Control() const { return FControl; }
    // The control's expressions; their aggregates advance with the records of
    // AggregateMaster (the report when null).
    virtual std::vector<TQRExpression*> Expressions() const { return {}; }
    virtual QObject* AggregateMaster() const { return nullptr; }

    // Evaluates the control for the current record; returns the height it needs.
    virtual double Prepare(const TQRRunInfo& info);
    // Adds the control's items; `band` is the band's rectangle on the page.
    virtual void Emit(TQRPreparedPage& page, quint16 bandIndex, const QRectF& band, double stretchedHeight) const = 0;
    // After the control printed: expressions that reset after print start over.
    virtual void AfterPrint() {}

    // A band taller than a page goes on over pages in parts. A control that stretches with its
    // content says it can be cut between its lines; the others print in the first part only.
    virtual bool Splits() const { return false; }
    // Keeps for the part being placed what fits in `room` pixels from where the control starts
    // in it (its top in the first part, the band's top in later ones) and returns the height that
    // takes; `atTop`: the part starts a page, so something is taken even when nothing fits. Emit
    // then adds that part only.
    virtual double TakePart(double room, bool first, bool atTop)
    {
        Q_UNUSED(room);
        Q_UNUSED(first);
        Q_UNUSED(atTop);
        return 0;
    }
    // Some of the control is left for a later part.
    virtual bool HasRest() const { return false; }

    // Puts the compilers of the engine's printables into the control-kind table (Compile
    // does it on its first call).
    static void RegisterOutputCompilers();

protected:
    TQRControlOutput(TQRPrintable* control, TQRPreparedReport& prepared) : FControl(control), FPrepared(prepared) {}
    // The control's rectangle on a band placed at `band`.
    QRectF BoxOn(const QRectF& band) const;

    TQRPrintable* FControl;
    TQRPreparedReport& FPrepared;
};

// For the compilers: an expression or field of the control, bound for generation; a failure
// names the control.
std::unique_ptr<TQRExpression> BindControlExpression(TQRPrintable* control, TQRDataContext& data, TDataSet* scope,
                                                     const QString& text);
std::function<QVariant()> BindControlField(TQRPrintable* control, TQRDataContext& data, TDataSet* dataSet,
                                           const QString& field);
QString ControlErrorPrefix(const TQRPrintable* control);

// A compiler that only makes the output: Output(control, prepared, args...).
template <class Output, auto... Args>
std::unique_ptr<TQRControlOutput> CompileOutput(TQRPrintable* control, TQRDataContext&, TQRPreparedReport& prepared,
                                                TDataSet*)
{
    return std::make_unique<Output>(control, prepared, Args...);
}

// Each family's compilers into the control-kind table.
void RegisterTextOutputs();
void RegisterGraphicOutputs();
void RegisterRichOutputs();
