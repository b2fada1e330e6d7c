#include "engine/model/QRBands.h"
#include "engine/model/QuickRep.h"

TQRCustomBand::TQRCustomBand(QWidget* parent) : TQRControl(parent), FFont(this), FFrame(this)
{
    SetInitialSize(600, 40);
}

TQRChildBand::TQRChildBand(QWidget* parent) : TQRCustomBand(parent)
{
    SetBandType(QR::rbChild);
}

TQRSubDetail::TQRSubDetail(QWidget* parent) : TQRCustomBand(parent)
{
    SetBandType(QR::rbSubDetail);
}

TQRGroup::TQRGroup(QWidget* parent) : TQRCustomBand(parent)
{
    SetBandType(QR::rbGroupHeader);
}

TQRLoopBand::TQRLoopBand(QWidget* parent) : TQRCustomBand(parent)
{
    SetBandType(QR::rbDetail);
}

TQRStringsBand::TQRStringsBand(QWidget* parent) : TQRCustomBand(parent)
{
    SetBandType(QR::rbDetail);
}

void TQRCustomBand::SetBandType(QR::TQRBandType v)
{
    FBandType = v;
    if (auto* report = qobject_cast<TQuickRep*>(parentWidget()))
        report->RequestBandLayout();
}

void TQRCustomBand::BoundsChanged()
{
    if (auto* report = qobject_cast<TQuickRep*>(parentWidget()))
        report->RequestBandLayout();
}
