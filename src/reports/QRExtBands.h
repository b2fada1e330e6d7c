// The report's band classes with the designer's handlers.
#pragma once
#include "engine/model/QRBands.h"
#include "engine/model/QRPControls.h"
#include "reports/QRDesignEvents.h"

// Wraps the engine band in TQRExt with the base constructors inherited; Q_OBJECT gives it a
// meta-object of its own, so it is registered in ReportClasses.cpp as TQRSubDetailExt, not as the
// engine band. The band classes below follow the same pattern.
class TQRSubDetailExt : public TQRExt<TQRSubDetail> {
    Q_OBJECT
public:
    using TQRExt::TQRExt;
};

class TQRLoopBandExt : public TQRExt<TQRLoopBand> {
    Q_OBJECT
public:
    using TQRExt::TQRExt;
};

class TQRStringsBandExt : public TQRExt<TQRStringsBand> {
    Q_OBJECT
public:
    using TQRExt::TQRExt;
};

class TQRBandExt : public TQRExt<TQRBand> {
    Q_OBJECT
public:
    using TQRExt::TQRExt;
};

class TQRGroupExt : public TQRExt<TQRGroup> {
    Q_OBJECT
public:
    using TQRExt::TQRExt;
};

class TQRPBandExt : public TQRExt<TQRPBand> {
    Q_OBJECT
public:
    using TQRExt::TQRExt;
};

// Also publishes a key handler, which nothing raises.
class TQRChildBandExt : public TQRExt<TQRChildBand> {
    Q_OBJECT
public:
    using TQRExt::TQRExt;
    const TKeyEvent& OnKeyDown() const { return FOnKeyDown; }
    // Takes the handler by value and moves it in, so passing a temporary costs no copy.
    void SetOnKeyDown(TKeyEvent handler) { FOnKeyDown = std::move(handler); }

private:
    TKeyEvent FOnKeyDown;
};
