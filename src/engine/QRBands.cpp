/*
 * The band constructors: each builds on the custom band and then sets its own band type.
 */
#include "engine/QRBands.h"

TQRCustomBand::TQRCustomBand(QWidget* parent) : TQRControl(parent), FFont(this), FFrame(this)
{
    // Every band starts 600 by 40 pixels.
    resize(600, 40);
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
    // Loop and strings bands both take the detail type.
    SetBandType(QR::rbDetail);
}

TQRStringsBand::TQRStringsBand(QWidget* parent) : TQRCustomBand(parent)
{
    SetBandType(QR::rbDetail);
}
