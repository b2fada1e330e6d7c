// Draws prepared pages on any painter (screen preview, printer, PDF) at any scale.
#pragma once
#include "engine/output/QRPreparedReport.h"
#include <QFont>
#include <QFontMetricsF>
#include <vector>

class QPainter;

// Plays recorded paint commands (a QPicture's data, in report pixels) with their origin at `at`.
void DrawRecordedPicture(QPainter& painter, const QByteArray& data, const QPointF& at, double scale);

class TQRPageRenderer {
public:
    // `scale`: device pixels per report pixel. Fonts are fitted to the painter's device.
    TQRPageRenderer(const TQRPreparedReport& report, QPainter& painter, double scale);
    // Draws the page with its top left corner at the painter's origin.
    void DrawPage(const TQRPreparedPage& page);

private:
    struct DeviceFont {
        QFont font;
        QFontMetricsF metrics;
        double ascent;
    };
    const DeviceFont& FontFor(int index);

    const TQRPreparedReport& FReport;
    QPainter& FPainter;
    double FScale;
    std::vector<std::unique_ptr<DeviceFont>> FFonts;
};
