/*
 * Draws three small logo pictures at run time and keeps them in one horizontal strip widget that
 * moves to the foot of whichever wizard page is shown. Picture renders each image kHeight pixels
 * tall at the screen's pixel ratio, Logo wraps it in a label of fixed logical size, and PutAtFoot
 * fits the strip into the page's box or grid layout or, on a page without a layout, places it by
 * hand near the bottom-right corner. MoveTo takes the strip out of its old page's layout before
 * PutAtFoot adds it to the new page.
 */
#include "reports/wizards/WizardLogos.h"
#include <QBoxLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <functional>

namespace {

constexpr int kHeight = 36;
const QColor kInk(31, 78, 121);

QPixmap Picture(int width, const std::function<void(QPainter&)>& draw)
{
    // The pixmap is made ratio times larger and tagged with the ratio so it stays sharp; with
    // ratio 2 and width 150 it holds 300x72 pixels but counts as 150x36 logical pixels.
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap picture(QSize(width, kHeight) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return picture;
}

QLabel* Logo(QWidget* parent, const char* name, const QPixmap& picture)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setPixmap(picture);
    // The label is fixed to the logical size, not the pixel size, so a high-density screen does
    // not make the logo twice as large.
    label->setFixedSize(picture.deviceIndependentSize().toSize());
    return label;
}

// The strip joins the page's layout at its foot; a page without a layout gets it at its bottom right.
void PutAtFoot(QWidget* strip, QWidget* page)
{
    if (auto* box = qobject_cast<QBoxLayout*>(page->layout())) {
        box->addWidget(strip, 0, Qt::AlignRight);
    } else if (auto* grid = qobject_cast<QGridLayout*>(page->layout())) {
        // On a grid the strip takes a new row below the last one and spans every column, at least
        // one when the grid is still empty.
        grid->addWidget(strip, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()), Qt::AlignRight);
    } else {
        strip->setParent(page);
        // Without a layout the strip sits 4 pixels in from the bottom and right edges, computed
        // from the page's size at this moment.
        strip->move(page->width() - strip->width() - 4, page->height() - strip->height() - 4);
    }
    strip->show();
    strip->raise();
}

} // namespace

TWizardLogos::TWizardLogos(QWidget* firstPage) : QWidget(firstPage)
{
    setObjectName(QStringLiteral("Logos"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Created text first, but added to the row after the two pictures, so the strip reads bars,
    // pie, then the text.
    imLogo = Logo(this, "imLogo", Picture(150, [](QPainter& p) {
                      QFont font = p.font();
                      font.setBold(true);
                      font.setPixelSize(20);
                      p.setFont(font);
                      p.setPen(kInk);
                      p.drawText(QRect(0, 0, 150, kHeight), Qt::AlignRight | Qt::AlignVCenter,
                                 QStringLiteral("TOLVIDAR.BI"));
                  }));
    ImLogo1 = Logo(this, "ImLogo1", Picture(kHeight, [](QPainter& p) {
                       const QColor colours[] = {kInk, QColor(237, 125, 49), QColor(112, 173, 71)};
                       const int heights[] = {16, 28, 22};
                       for (int i = 0; i < 3; ++i)
                           p.fillRect(QRect(4 + i * 10, kHeight - 4 - heights[i], 8, heights[i]), colours[i]);
                       p.setPen(QPen(Qt::gray, 1));
                       p.drawLine(2, kHeight - 4, kHeight - 2, kHeight - 4);
                   }));
    ImLogo2 = Logo(this, "ImLogo2", Picture(kHeight, [](QPainter& p) {
                       const QRect circle(3, 3, kHeight - 6, kHeight - 6);
                       p.setPen(QPen(Qt::white, 1));
                       p.setBrush(kInk);
                       p.drawPie(circle, 90 * 16, 150 * 16);
                       p.setBrush(QColor(237, 125, 49));
                       p.drawPie(circle, 240 * 16, 130 * 16);
                       p.setBrush(QColor(112, 173, 71));
                       p.drawPie(circle, 370 * 16, 80 * 16);
                   }));
    row->addWidget(ImLogo1);
    row->addWidget(ImLogo2);
    row->addWidget(imLogo);
    PutAtFoot(this, firstPage);
}

void TWizardLogos::MoveTo(QWidget* page)
{
    if (!page || parentWidget() == page)
        return;
    // The strip is removed from the old page's layout first; adding it to the new layout then
    // reparents it to the new page.
    if (QWidget* old = parentWidget(); old && old->layout())
        old->layout()->removeWidget(this);
    PutAtFoot(this, page);
}
