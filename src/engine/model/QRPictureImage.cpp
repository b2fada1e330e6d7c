/*
 * Rounds a box in report pixels up to printed pixels; for example, 96 becomes 300.
 */
#include "engine/model/QRPictureImage.h"
#include <algorithm>
#include <cmath>

QSize PrintPixels(const QSizeF& reportPixels)
{
    const auto side = [](double px) {
        return int(std::clamp(std::ceil(px * kPicturePrintScale), 1.0, double(1 << 20)));
    };
    return {side(reportPixels.width()), side(reportPixels.height())};
}
