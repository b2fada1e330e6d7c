/*
 * Edits a report frame's four edges, line style, line width and colour in a small raised panel,
 * and reports each edit to its owner through Changed. ShowFrameEditor loads a frame into the
 * widgets with FLoading set, so the loading itself does not emit Changed. The owner then calls
 * ApplyTo to copy the widgets back into a frame. The colour is kept in FColor rather than in a
 * widget: it is picked through the platform colour dialog and drawn as an icon on the colour
 * button. FColorChosen records whether the user picked a colour since the last load.
 */
#include "reports/inspector/FramePanel.h"
#include "engine/model/QRGraphics.h"
#include "platform/Dialogs.h"
#include "reports/inspector/InspectorVocabulary.h"
#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QIcon>
#include <QMetaEnum>
#include <QPixmap>
#include <QSpinBox>
#include <QToolButton>

namespace inspector {

namespace {

// Builds one checkable edge toggle; its checked state is the on/off value of that edge, which
// ApplyTo reads.
QToolButton* EdgeButton(QWidget* parent, const QString& objectName, const QString& text, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setText(text);
    b->setToolTip(tip);
    b->setCheckable(true);
    b->setAutoRaise(false);
    b->setMinimumWidth(28);
    return b;
}

} // namespace

TFramePanel::TFramePanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("paFrame"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(3);
    tbDrawLeft = EdgeButton(this, QStringLiteral("tbDrawLeft"), QStringLiteral("|◻"), QStringLiteral("Lewa krawędź"));
    tbDrawTop = EdgeButton(this, QStringLiteral("tbDrawTop"), QStringLiteral("‾◻"), QStringLiteral("Górna krawędź"));
    tbDrawBottom = EdgeButton(this, QStringLiteral("tbDrawBottom"), QStringLiteral("_◻"),
                              QStringLiteral("Dolna krawędź"));
    tbDrawRight = EdgeButton(this, QStringLiteral("tbDrawRight"), QStringLiteral("◻|"),
                             QStringLiteral("Prawa krawędź"));
    grid->addWidget(tbDrawLeft, 0, 0);
    grid->addWidget(tbDrawTop, 0, 1);
    grid->addWidget(tbDrawBottom, 0, 2);
    grid->addWidget(tbDrawRight, 0, 3);

    cbLineKind = new QComboBox(this);
    cbLineKind->setObjectName(QStringLiteral("cbLineKind"));
    // Items are added in the enumerator's key order, and both ShowFrameEditor and ApplyTo treat a
    // combo index and a pen style value as the same number.
    const QMetaEnum styles = QMetaEnum::fromType<QR::TPenStyle>();
    for (int i = 0; i < styles.keyCount(); ++i)
        cbLineKind->addItem(EnumValueWord(QString::fromLatin1(styles.key(i))));
    grid->addWidget(cbLineKind, 1, 0, 1, 4);

    seLineWidth = new QSpinBox(this);
    seLineWidth->setObjectName(QStringLiteral("seLineWidth"));
    // A frame width outside 0 to 10 is clamped by the spin box when the frame is loaded.
    seLineWidth->setRange(0, 10);
    grid->addWidget(seLineWidth, 2, 0, 1, 2);
    btColor = new QToolButton(this);
    btColor->setObjectName(QStringLiteral("btColor"));
    btColor->setToolTip(QStringLiteral("Kolor"));
    grid->addWidget(btColor, 2, 2);
    btOk = new QToolButton(this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setText(QStringLiteral("OK"));
    grid->addWidget(btOk, 2, 3);

    // One slot shared by every widget signal; it stays silent while ShowFrameEditor is setting the
    // widgets.
    const auto changed = [this] {
        if (!FLoading)
            Q_EMIT Changed();
    };
    for (QToolButton* b : {tbDrawLeft, tbDrawTop, tbDrawBottom, tbDrawRight})
        connect(b, &QToolButton::toggled, this, changed);
    connect(cbLineKind, &QComboBox::currentIndexChanged, this, changed);
    connect(seLineWidth, &QSpinBox::valueChanged, this, changed);
    connect(btColor, &QToolButton::clicked, this, &TFramePanel::ChooseColor);
    // OK only hides the panel, because every value was already announced through Changed as it was
    // edited.
    connect(btOk, &QToolButton::clicked, this, &QWidget::hide);
    adjustSize();
}

void TFramePanel::ShowFrameEditor(const TQRFrame& frame)
{
    // Set first and cleared last, because every setter below fires a widget signal that would
    // otherwise emit Changed.
    FLoading = true;
    tbDrawLeft->setChecked(frame.DrawLeft());
    tbDrawTop->setChecked(frame.DrawTop());
    tbDrawRight->setChecked(frame.DrawRight());
    tbDrawBottom->setChecked(frame.DrawBottom());
    seLineWidth->setValue(frame.Width());
    const int style = frame.Style();
    // A style of -1, or one equal to or above the item count, falls back to index 0, the first
    // key.
    cbLineKind->setCurrentIndex(style >= 0 && style < cbLineKind->count() ? style : 0);
    FColor = frame.Color();
    // A fresh load forgets any earlier pick, so ApplyTo leaves the frame's colour alone until the
    // user picks a colour again.
    FColorChosen = false;
    ShowColor();
    FLoading = false;
}

void TFramePanel::ApplyTo(TQRFrame& frame) const
{
    frame.SetDrawBottom(tbDrawBottom->isChecked());
    frame.SetDrawTop(tbDrawTop->isChecked());
    frame.SetDrawLeft(tbDrawLeft->isChecked());
    frame.SetDrawRight(tbDrawRight->isChecked());
    frame.SetWidth(seLineWidth->value());
    // Casts the combo index straight to the pen style, relying on the index and the style value
    // being the same number.
    frame.SetStyle(static_cast<QR::TPenStyle>(cbLineKind->currentIndex()));
    if (FColorChosen)
        frame.SetColor(FColor);
}

void TFramePanel::ChooseColor()
{
    // The dialog starts at the current colour. A cancelled dialog leaves FColor, FColorChosen and
    // the button as they were.
    QColor color = ColorToQColor(FColor);
    if (!platform::getColor(this, QStringLiteral("Kolor"), color))
        return;
    FColor = QColorToColor(color);
    FColorChosen = true;
    ShowColor();
    // Emitted here directly, because no widget signal reports a colour change.
    Q_EMIT Changed();
}

void TFramePanel::ShowColor()
{
    // A 16 by 12 swatch filled with FColor becomes the colour button's icon.
    QPixmap swatch(16, 12);
    swatch.fill(ColorToQColor(FColor));
    btColor->setIcon(QIcon(swatch));
}

} // namespace inspector
