/*
 * Dialogs of the chart editor: a chooser of series kinds, an editor of a chart pen and a one-line
 * value prompt, with the chartdialogs functions that run them. The kind chooser shows a bar of
 * toggle buttons, one per kind, whose icons KindPicture draws in grey or colour, flat or with a
 * shadow as the 3D box says; each button carries its kind in its "Tag" property. The pen editor
 * writes each change straight into the TChartPen it was given and calls its changed callback, with
 * FLoading keeping its own filling of the controls from doing either. ChooseSeriesKind and
 * PromptValue run their dialogs through platform::ask and read the result from its Answer.
 */
#include "reports/chart/ChartDialogs.h"
#include "engine/model/QRGraphics.h"
#include "platform/Dialogs.h"
#include "reports/chart/ChartControls.h"
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

struct KindEntry {
    const char* caption;
    QRC::TSeriesKind kind;
};

// The bar's buttons in their rows.
const KindEntry kKindButtons[] = {
    {"Linia", QRC::skLine},          {"Strzałki", QRC::skArrows}, {"Słupki", QRC::skBar},
    {"Poziome słupki", QRC::skHBar}, {"Bąble", QRC::skBubbel},    {"Szybkie linie", QRC::skFastLine},
    {"Gantt", QRC::skGantt},         {"Kołowy", QRC::skPie},      {"Punkty", QRC::skPoint},
    {"Powierzchnie", QRC::skArea},   {"Kształty", QRC::skShape},
};

// A small picture of the kind; `depth` gives it a shadow that stands for the third dimension.
QPixmap KindPicture(QRC::TSeriesKind kind, bool depth, bool colour)
{
    // The picture has the icon size the buttons are given.
    QPixmap pix(64, 48);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor main = colour ? QColor(200, 40, 40) : QColor(110, 110, 110);
    const QColor second = colour ? QColor(40, 110, 200) : QColor(160, 160, 160);
    // With depth, pass 0 draws the figure moved 4 right and 4 up at 35% opacity before pass 1
    // draws it in place; without depth only pass 1 runs.
    for (int pass = depth ? 0 : 1; pass < 2; ++pass) {
        // save and restore keep pass 0's shift and opacity from reaching pass 1.
        p.save();
        if (pass == 0) {
            p.translate(4, -4);
            p.setOpacity(0.35);
        }
        p.setPen(QPen(main, 2));
        p.setBrush(main);
        // A kind with no case here draws nothing and leaves the picture transparent.
        switch (kind) {
        case QRC::skLine:
        case QRC::skFastLine:
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(
                QPolygonF({QPointF(6, 38), QPointF(20, 20), QPointF(32, 30), QPointF(46, 10), QPointF(58, 22)}));
            break;
        case QRC::skBar:
            for (int i = 0; i < 4; ++i)
                p.drawRect(QRectF(8 + i * 13, 40 - (10 + i * 7 % 22), 8, 10 + i * 7 % 22));
            break;
        case QRC::skHBar:
            for (int i = 0; i < 4; ++i)
                p.drawRect(QRectF(6, 6 + i * 10, 14 + i * 9 % 40, 6));
            break;
        case QRC::skShape: p.drawEllipse(QRectF(14, 8, 36, 32)); break;
        case QRC::skArea:
            p.drawPolygon(QPolygonF(
                {QPointF(6, 42), QPointF(6, 28), QPointF(22, 14), QPointF(38, 26), QPointF(58, 10), QPointF(58, 42)}));
            break;
        case QRC::skPoint:
            for (int i = 0; i < 6; ++i)
                p.drawRect(QRectF(6 + i * 9, 36 - (i * 13 % 28), 5, 5));
            break;
        case QRC::skArrows:
            p.drawLine(QPointF(10, 38), QPointF(46, 12));
            p.drawPolygon(QPolygonF({QPointF(52, 8), QPointF(40, 11), QPointF(47, 19)}));
            break;
        case QRC::skBubbel:
            p.drawEllipse(QPointF(18, 30), 10, 10);
            p.setBrush(second);
            p.drawEllipse(QPointF(42, 18), 13, 13);
            break;
        case QRC::skGantt:
            p.drawRect(QRectF(6, 8, 22, 7));
            p.setBrush(second);
            p.drawRect(QRectF(24, 21, 26, 7));
            p.setBrush(main);
            p.drawRect(QRectF(40, 34, 18, 7));
            break;
        case QRC::skPie:
            // Angles are in sixteenths of a degree: a 120° slice, then the remaining 240° from
            // 120° on.
            p.drawPie(QRectF(12, 4, 40, 40), 0, 120 * 16);
            p.setBrush(second);
            p.drawPie(QRectF(12, 4, 40, 40), 120 * 16, 240 * 16);
            break;
        }
        p.restore();
    }
    return pix;
}

} // namespace

TfrmSeriesKind::TfrmSeriesKind(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Rodzaje serii"));
    setObjectName(QStringLiteral("frmSeriesKind"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("tbSeries"));
    auto* grid = new QGridLayout(bar);
    grid->setSpacing(2);
    grid->setContentsMargins(0, 0, 0, 0);
    int index = 0;
    // Four buttons to a row, so the eleven kinds fill rows of 4, 4 and 3.
    for (const KindEntry& k : kKindButtons) {
        auto* button = new QToolButton(bar);
        button->setText(QString::fromUtf8(k.caption));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFixedSize(115, 92);
        button->setIconSize(QSize(64, 48));
        // ShowPictures, GetSeriesKind and KindButton read the kind back from "Tag".
        button->setProperty("Tag", int(k.kind));
        // Grouped, and all of them may be up.
        connect(button, &QToolButton::toggled, this, [this, button](bool on) {
            // Checking a button unchecks the others, and unchecking the one that is down is
            // allowed, so none may be down.
            if (on)
                for (QToolButton* other : FButtons)
                    if (other != button)
                        other->setChecked(false);
        });
        grid->addWidget(button, index / 4, index % 4);
        FButtons << button;
        ++index;
    }
    // Line is down when the dialog opens.
    FButtons.front()->setChecked(true);
    layout->addWidget(bar);
    auto* bottom = new QHBoxLayout;
    cb3D = new QCheckBox(QStringLiteral("3D"), this);
    cb3D->setObjectName(QStringLiteral("cb3D"));
    cb3D->setChecked(true);
    connect(cb3D, &QCheckBox::toggled, this, [this] { ShowPictures(); });
    bottom->addWidget(cb3D);
    bottom->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Anuluj"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    // Called only after cb3D exists, since ShowPictures reads it.
    ShowPictures();
    adjustSize();
    move(20, 90);
}

void TfrmSeriesKind::ShowPictures()
{
    const bool depth = cb3D->isChecked();
    for (QToolButton* button : FButtons) {
        const auto kind = QRC::TSeriesKind(button->property("Tag").toInt());
        QIcon icon;
        // Unchecked buttons are grey until hovered; hovered and checked ones are coloured.
        icon.addPixmap(KindPicture(kind, depth, false), QIcon::Normal, QIcon::Off);
        icon.addPixmap(KindPicture(kind, depth, true), QIcon::Active, QIcon::Off);
        icon.addPixmap(KindPicture(kind, depth, true), QIcon::Normal, QIcon::On);
        icon.addPixmap(KindPicture(kind, depth, true), QIcon::Active, QIcon::On);
        button->setIcon(icon);
    }
}

QRC::TSeriesKind TfrmSeriesKind::GetSeriesKind(bool& b3D) const
{
    b3D = cb3D->isChecked();
    for (QToolButton* button : FButtons)
        if (button->isChecked())
            return QRC::TSeriesKind(button->property("Tag").toInt());
    // With no button down the result is skLine; b3D is set either way.
    return QRC::skLine;
}

QToolButton* TfrmSeriesKind::KindButton(QRC::TSeriesKind kind) const
{
    for (QToolButton* button : FButtons)
        if (button->property("Tag").toInt() == int(kind))
            return button;
    // nullptr for a kind not on the bar.
    return nullptr;
}

TfrmBorder::TfrmBorder(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Border"));
    setObjectName(QStringLiteral("frmBorder"));
    auto* layout = new QGridLayout(this);
    cbVisible = new QCheckBox(QStringLiteral("Widoczny"), this);
    cbVisible->setObjectName(QStringLiteral("cbVisible"));
    layout->addWidget(cbVisible, 0, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Grubość"), this), 1, 0);
    seWidth = new TSpinEdit(1, 100, this);
    seWidth->setObjectName(QStringLiteral("seWidth"));
    layout->addWidget(seWidth, 1, 1);
    rgStyle = new TRadioGroup(QStringLiteral("Styl"),
                              {QStringLiteral("Ciągła"), QStringLiteral("Kreska"), QStringLiteral("Kropka"),
                               QStringLiteral("Kreska Kropka"), QStringLiteral("Kreska Kropka Kropka"),
                               QStringLiteral("Mała kropka")},
                              this);
    rgStyle->setObjectName(QStringLiteral("rgStyle"));
    layout->addWidget(rgStyle, 0, 2, 4, 1);
    plColor = new QFrame(this);
    plColor->setObjectName(QStringLiteral("plColor"));
    plColor->setFrameShape(QFrame::Box);
    plColor->setFixedSize(40, 24);
    plColor->setAutoFillBackground(true);
    // Clicks on the colour frame reach eventFilter, which opens the colour picker.
    plColor->installEventFilter(this);
    layout->addWidget(plColor, 2, 0);
    btColor = new QPushButton(QStringLiteral("Kolor..."), this);
    btColor->setObjectName(QStringLiteral("btColor"));
    layout->addWidget(btColor, 2, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    layout->addWidget(ok, 4, 2, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // clicked comes only from the user, so setChecked in SetChartPen does not write Visible back.
    connect(cbVisible, &QCheckBox::clicked, this, [this](bool on) {
        if (FChartPen)
            FChartPen->Visible = on;
        Changed();
    });
    // valueChanged also fires on setValue in SetChartPen, so FLoading keeps that value from being
    // written back into the pen.
    connect(seWidth, &QSpinBox::valueChanged, this, [this](int v) {
        if (FChartPen && !FLoading)
            FChartPen->SetWidth(v);
        Changed();
    });
    // Clicked comes only from a click on a button, not from SetItemIndex.
    connect(rgStyle, &TRadioGroup::Clicked, this, [this](int index) {
        // By position: solid, dash, dot, dash-dot, dash-dot-dot, and the toolkit's sixth style.
        if (FChartPen)
            FChartPen->SetStyle(QR::TPenStyle(index));
        Changed();
    });
    connect(btColor, &QPushButton::clicked, this, [this] { PickColor(); });
}

void TfrmBorder::SetChartPen(TChartPen* pen)
{
    FChartPen = pen;
    // FLoading stays set for the whole fill, so no handler writes to the pen or calls changed. The
    // pen is read directly and must not be null.
    FLoading = true;
    cbVisible->setChecked(pen->Visible);
    seWidth->setValue(pen->Width());
    // A style beyond the six buttons leaves none of them checked.
    rgStyle->SetItemIndex(int(pen->Style()) <= 5 ? int(pen->Style()) : -1);
    ShowColor();
    FLoading = false;
}

bool TfrmBorder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == plColor && event->type() == QEvent::MouseButtonRelease) {
        PickColor();
        // The release is consumed, so the frame does nothing more with it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmBorder::ShowColor()
{
    QPalette palette = plColor->palette();
    // Black is shown when no pen is set.
    palette.setColor(QPalette::Window, FChartPen ? ColorToQColor(FChartPen->Color()) : QColor(Qt::black));
    plColor->setPalette(palette);
}

void TfrmBorder::PickColor()
{
    if (!FChartPen)
        return;
    QColor color = ColorToQColor(FChartPen->Color());
    // A cancelled picker leaves the pen unchanged and sends no change.
    if (!platform::getColor(this, QString(), color))
        return;
    FChartPen->SetColor(QColorToColor(color));
    ShowColor();
    Changed();
}

void TfrmBorder::Changed()
{
    // Nothing is sent while loading or when no callback was given.
    if (!FLoading && changed)
        changed();
}

TfrmEdit::TfrmEdit(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Podaj wartość"));
    setObjectName(QStringLiteral("frmEdit"));
    auto* layout = new QVBoxLayout(this);
    edValue = new QLineEdit(this);
    edValue->setObjectName(QStringLiteral("edValue"));
    layout->addWidget(edValue);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Anuluj"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(240);
}

TfrmEdit* TfrmEdit::CreateWithCaption(QWidget* owner, const QString& caption)
{
    // The prompt is a child of owner; PromptValue holds it in a unique_ptr, so it is deleted when
    // the prompt closes rather than with owner.
    auto* prompt = new TfrmEdit(owner);
    prompt->setWindowTitle(caption);
    return prompt;
}

namespace chartdialogs {

bool ChooseSeriesKind(QWidget* owner, QRC::TSeriesKind& kind)
{
    const platform::Question q{QStringLiteral("frmSeriesKind"), QStringLiteral("Rodzaje serii"), {}, {}};
    const platform::Answer a = platform::ask(q, [&] {
        TfrmSeriesKind dialog(owner);
        const int result = dialog.exec();
        // The 3D choice is read and discarded; only the kind goes into the answer.
        bool b3D = false;
        return platform::Answer{result, {}, {{QStringLiteral("kind"), int(dialog.GetSeriesKind(b3D))}}};
    });
    if (a.result != QDialog::Accepted)
        return false;
    const int k = a.values.value(QStringLiteral("kind"), int(QRC::skLine)).toInt();
    // The value is taken only between skLine and skPie in the enum's order; anything else becomes
    // skLine.
    kind = k >= QRC::skLine && k <= QRC::skPie ? QRC::TSeriesKind(k) : QRC::skLine;
    return true;
}

void EditChartPen(QWidget* owner, TChartPen& pen, const std::function<void()>& changed)
{
    // Runs the dialog directly, not through platform::ask. The pen changes while the user edits
    // and the dialog has only OK, so closing it in any way keeps every change.
    TfrmBorder dialog(owner);
    dialog.changed = changed;
    dialog.SetChartPen(&pen);
    platform::execDialog(dialog);
}

bool PromptValue(QWidget* owner, const QString& caption, QString& text)
{
    // The current text goes into the question and into the edit box as the starting value.
    const platform::Question q{QStringLiteral("frmEdit"), caption, {}, {{QStringLiteral("value"), text}}};
    const platform::Answer a = platform::ask(q, [&] {
        std::unique_ptr<TfrmEdit> prompt(TfrmEdit::CreateWithCaption(owner, caption));
        prompt->edValue->setText(text);
        const int result = prompt->exec();
        return platform::Answer{result, prompt->edValue->text(), {}};
    });
    // On cancel, text is left as it came in.
    if (a.result != QDialog::Accepted)
        return false;
    text = a.text;
    return true;
}

} // namespace chartdialogs
