// The designer benchmarks' report: labels on bands of 50 labels each (500 on ten bands unless told).
#pragma once
#include "reports/QuickRepExt.h"
#include <memory>

namespace bench {

inline constexpr int kControls = 500;
inline constexpr int kPerBand = 50;

inline std::unique_ptr<TQuickRepExt> MakeDesignerReport(int controls = kControls)
{
    auto report = std::make_unique<TQuickRepExt>();
    report->SetName(QStringLiteral("PROJEKT"));
    QWidget* band = nullptr;
    for (int i = 0; i < controls; ++i) {
        if (i % kPerBand == 0)
            band = report->CreateQRControl(QStringLiteral("TQRBandExt"), nullptr, 0, 20 + 100 * (i / kPerBand));
        report->CreateQRControl(QStringLiteral("TQRLabelExt"), band, (i % 10) * 60, ((i / 10) % 5) * 18);
    }
    return report;
}

} // namespace bench
