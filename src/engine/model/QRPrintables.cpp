/*
 * Constructs the printable and label controls and implements their visibility and HTML captions.
 * SetVisible records the model flag, and the setVisible override ANDs every request that passes
 * through it with that flag, so a control marked invisible stays hidden.
 */
#include "engine/model/QRPrintables.h"

TQRPrintable::TQRPrintable(QWidget* parent) : TQRControl(parent), FFrame(this)
{
    SetInitialSize(64, 17);
}

void TQRPrintable::SetVisible(bool v)
{
    FVisible = v;
    // A widget without a parent would become a window of its own when shown.
    if (!v || parentWidget())
        QWidget::setVisible(v);
}

void TQRPrintable::setVisible(bool visible)
{
    QWidget::setVisible(visible && FVisible);
}

TQRCustomLabel::TQRCustomLabel(QWidget* parent) : TQRPrintable(parent), FFont(this) {}

TQRLabel::TQRLabel(QWidget* parent) : TQRCustomLabel(parent) {}

TQRDBText::TQRDBText(QWidget* parent) : TQRCustomLabel(parent) {}

TQRExpr::TQRExpr(QWidget* parent) : TQRCustomLabel(parent) {}

TQRSysData::TQRSysData(QWidget* parent) : TQRCustomLabel(parent) {}

TQRMemo::TQRMemo(QWidget* parent) : TQRCustomLabel(parent) {}

TQRExprMemo::TQRExprMemo(QWidget* parent) : TQRCustomLabel(parent) {}

TQRHTMLLabel::TQRHTMLLabel(QWidget* parent) : TQRCustomLabel(parent) {}

QString TQRHTMLLabel::ShownHtml() const
{
    // With no link, the caption is shown alone.
    if (FLinkText.isEmpty())
        return Caption();
    // Only the link target is escaped; the caption goes into the markup as HTML.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(FLinkText.toHtmlEscaped(), Caption());
}
