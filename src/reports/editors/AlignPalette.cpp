#include "reports/editors/AlignPalette.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/editors/EditorIcons.h"
#include "shell/MainHooks.h"
#include "shell/QrSlave.h"
#include "shell/fmain.h"
#include <QMdiArea>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <algorithm>
#include <QPointer>
#include <QToolButton>

namespace {

const char* const kTag = "tag";
// Room the window manager's title bar takes besides the title (its icon and buttons).
constexpr int kTitleButtonsWidth = 110;

struct PaletteButton {
    const char* name;
    TControlAlign align;
    const char* hint;
};

// Two rows of five, as the buttons stand.
// clang-format off
const PaletteButton kButtons[] = {
    {"tbVTop",    caVTop,    "Wyrównaj do górnej krawędzi pierwszego"},
    {"tbHSpace",  caHSpace,  "Rozmieść równo w poziomie"},
    {"tbVCenter", caVCenter, "Wyrównaj środki w pionie do pierwszego"},
    {"tbVMax",    caVMax,    "Wyśrodkuj w pionie na pasku"},
    {"tbVSpace",  caVSpace,  "Rozmieść równo w pionie"},
    {"tbHCenter", caHCenter, "Wyrównaj środki w poziomie do pierwszego"},
    {"tbHLeft",   caHLeft,   "Wyrównaj do lewej krawędzi pierwszego"},
    {"tbHMax",    caHMax,    "Wyśrodkuj w poziomie na pasku"},
    {"tbHRight",  caHRight,  "Wyrównaj do prawej krawędzi pierwszego"},
    {"tbVBottom", caVBottom, "Wyrównaj do dolnej krawędzi pierwszego"},
};
// clang-format on

} // namespace

TfrmAligin::TfrmAligin(QWidget* parent)
    // A tool window of the main window stays above it; not above every window, so the dialogs
    // the user opens keep their title bars in sight.
    : QWidget(parent, Qt::Tool | Qt::WindowDoesNotAcceptFocus)
{
    // A click on the palette leaves the keyboard with the designer.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("frmAligin"));
    setWindowTitle(QStringLiteral("Wyrównywanie"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    outer->addStretch(1);
    outer->addLayout(grid);
    outer->addStretch(1);
    for (int i = 0; i < 10; ++i) {
        const PaletteButton& b = kButtons[i];
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setFixedSize(34, 33);
        button->setIconSize(QSize(27, 27));
        button->setIcon(ControlAlignIcon(b.align, 27));
        button->setAutoRaise(true);
        button->setToolTip(QString::fromUtf8(b.hint));
        button->setProperty(kTag, static_cast<int>(b.align));
        connect(button, &QToolButton::clicked, this, [tag = static_cast<int>(b.align)] { AlignSelection(tag); });
        grid->addWidget(button, i / 5, i % 5);
    }
    // Wide enough for the window manager to show the whole title beside its buttons.
    QFont title = font();
    title.setBold(true);
    const int titleWidth = QFontMetrics(title).horizontalAdvance(windowTitle()) + kTitleButtonsWidth;
    setFixedSize(std::max(sizeHint().width(), titleWidth), sizeHint().height());
}

QToolButton* TfrmAligin::Button(TControlAlign align) const
{
    for (QToolButton* button : Buttons())
        if (button->property(kTag).toInt() == align)
            return button;
    return nullptr;
}

QList<QToolButton*> TfrmAligin::Buttons() const
{
    return findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
}

void TfrmAligin::AlignSelection(int tag)
{
    TfrmRaportDesigner* designer = ActiveReportDesigner();
    if (!designer)
        return;
    try {
        designer->AlignSelection(static_cast<TControlAlign>(tag));
    } catch (...) {
        shell::ReportException();
    }
    designer->update();
}

void TfrmAligin::Toggle()
{
    if (isVisible()) {
        hide();
        return;
    }
    if (!FPlaced) {
        // first shown at the top right of the main window's work area
        if (const auto* main = qobject_cast<shell::TfrmMain*>(parentWidget())) {
            const QWidget* area = main->MdiArea();
            move(area->mapToGlobal(QPoint(area->width() - width() - 40, 20)));
        }
        FPlaced = true;
    }
    show();
    raise();
}

TfrmAligin* frmAligin()
{
    static QPointer<TfrmAligin> palette;
    if (!palette)
        palette = new TfrmAligin(shell::frmMain());
    return palette;
}

void InstallAlignPalette()
{
    frmAligin();
    shell::Hooks().toggleAlignPalette = [] { frmAligin()->Toggle(); };
}
