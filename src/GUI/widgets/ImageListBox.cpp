#include "GUI/widgets/ImageListBox.h"
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace gui {

namespace {
constexpr int kBarHeight = 25;
constexpr int kSpacing = 4;
} // namespace

TImageListBox::TImageListBox(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("Header"));
    m_header->hide();
    m_footer = new QLabel(this);
    m_footer->setObjectName(QStringLiteral("Footer"));
    m_footer->hide();
    for (QLabel* bar : {m_header, m_footer}) {
        bar->setFixedHeight(kBarHeight);
        bar->setAutoFillBackground(true);
        bar->setContentsMargins(20, 0, 0, 0);
    }
}

TImageListBox::~TImageListBox() = default;

ImageListItem& TImageListBox::addItem()
{
    return insertItem(count());
}

ImageListItem& TImageListBox::insertItem(int index)
{
    index = std::clamp(index, 0, count());
    m_items.insert(index, ImageListItem{});
    if (m_selected >= index)
        ++m_selected;
    changed();
    return m_items[index];
}

void TImageListBox::deleteItem(int index)
{
    if (index < 0 || index >= count())
        return;
    m_items.removeAt(index);
    if (m_selected == index)
        m_selected = -1;
    else if (m_selected > index)
        --m_selected;
    changed();
}

void TImageListBox::clearItems()
{
    m_items.clear();
    m_selected = -1;
    changed();
}

void TImageListBox::setSelectedIndex(int index)
{
    if (index < -1 || index >= count())
        index = -1;
    if (index == m_selected)
        return;
    m_selected = index;
    changed();
    emit selectionChanged(index);
}

void TImageListBox::setRows(int rows)
{
    m_rows = std::max(1, rows);
    changed();
}

void TImageListBox::setColumns(int columns)
{
    m_columns = std::max(0, columns);
    changed();
}

void TImageListBox::setButtonSize(const QSize& size)
{
    m_buttonSize = size;
    updateGeometry();
    changed();
}

void TImageListBox::setCaptionsVisible(bool on)
{
    m_captionsVisible = on;
    changed();
}

void TImageListBox::setHeaderVisible(bool on)
{
    m_header->setVisible(on);
    resizeEvent(nullptr);
}

bool TImageListBox::headerVisible() const
{
    return !m_header->isHidden();
}

void TImageListBox::setHeaderCaption(const QString& text)
{
    m_header->setText(text);
}

QString TImageListBox::headerCaption() const
{
    return m_header->text();
}

void TImageListBox::setFooterVisible(bool on)
{
    m_footer->setVisible(on);
    resizeEvent(nullptr);
}

bool TImageListBox::footerVisible() const
{
    return !m_footer->isHidden();
}

void TImageListBox::setFooterCaption(const QString& text)
{
    m_footer->setText(text);
}

QString TImageListBox::footerCaption() const
{
    return m_footer->text();
}

void TImageListBox::beginUpdate()
{
    ++m_updateCount;
}

void TImageListBox::endUpdate()
{
    if (m_updateCount > 0 && --m_updateCount == 0)
        changed();
}

void TImageListBox::changed()
{
    if (m_updateCount == 0)
        update();
}

QRect TImageListBox::itemArea() const
{
    QRect r = rect();
    if (headerVisible())
        r.setTop(r.top() + kBarHeight);
    if (footerVisible())
        r.setBottom(r.bottom() - kBarHeight);
    return r.adjusted(kSpacing, kSpacing, -kSpacing, -kSpacing);
}

int TImageListBox::visibleColumns() const
{
    if (m_columns > 0)
        return m_columns;
    const int w = m_buttonSize.width() + kSpacing;
    return std::max(1, (itemArea().width() + kSpacing) / std::max(1, w));
}

int TImageListBox::slotOf(int index) const
{
    if (index < 0 || index >= count() || !m_items.at(index).Visible)
        return -1;
    int slot = 0;
    for (int i = 0; i < index; ++i)
        if (m_items.at(i).Visible)
            ++slot;
    return slot;
}

QRect TImageListBox::itemRect(int index) const
{
    const int slot = slotOf(index);
    if (slot < 0)
        return {};
    const int cols = visibleColumns();
    const QRect area = itemArea();
    const int col = m_columns == 0 && m_rows == 1 ? slot : slot % cols;
    const int row = m_columns == 0 && m_rows == 1 ? 0 : slot / cols;
    return QRect(area.left() + col * (m_buttonSize.width() + kSpacing),
                 area.top() + row * (m_buttonSize.height() + kSpacing), m_buttonSize.width(), m_buttonSize.height());
}

int TImageListBox::itemAt(const QPoint& pos) const
{
    for (int i = 0; i < count(); ++i)
        if (itemRect(i).contains(pos))
            return i;
    return -1;
}

QSize TImageListBox::sizeHint() const
{
    int h = m_rows * (m_buttonSize.height() + kSpacing) + kSpacing;
    if (headerVisible())
        h += kBarHeight;
    if (footerVisible())
        h += kBarHeight;
    return {std::max(1, count()) * (m_buttonSize.width() + kSpacing) + kSpacing, h};
}

void TImageListBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < count(); ++i) {
        const QRect r = itemRect(i);
        if (r.isNull() || !r.intersects(rect()))
            continue;
        const ImageListItem& it = m_items.at(i);
        if (i == m_selected) {
            p.setPen(palette().color(QPalette::Highlight));
            p.setBrush(palette().color(QPalette::Highlight).lighter(170));
            p.drawRoundedRect(r.adjusted(0, 0, -1, -1), 4, 4);
        }
        const int textHeight = m_captionsVisible && !it.Caption.isEmpty() ? fontMetrics().height() * 2 : 0;
        const QRect picRect = r.adjusted(4, 4, -4, -4 - textHeight);
        if (!it.Picture.isNull() && picRect.isValid()) {
            const QImage scaled = it.Picture.scaled(picRect.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            p.drawImage(picRect.center() - QPoint(scaled.width() / 2, scaled.height() / 2), scaled);
        }
        if (textHeight > 0) {
            p.setPen(it.Enabled ? palette().color(QPalette::WindowText)
                                : palette().color(QPalette::Disabled, QPalette::WindowText));
            p.drawText(QRect(r.left() + 1, r.bottom() - textHeight, r.width() - 2, textHeight),
                       Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, it.Caption);
        }
    }
}

void TImageListBox::mousePressEvent(QMouseEvent* event)
{
    const int index = itemAt(event->position().toPoint());
    if (index < 0 || !m_items.at(index).Enabled) {
        QWidget::mousePressEvent(event);
        return;
    }
    setSelectedIndex(index);
    emit itemMouseDown(index, event->button());
}

void TImageListBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit enterPressed();
        return;
    case Qt::Key_Left:
        if (m_selected > 0)
            setSelectedIndex(m_selected - 1);
        return;
    case Qt::Key_Right:
        if (m_selected + 1 < count())
            setSelectedIndex(m_selected + 1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TImageListBox::resizeEvent(QResizeEvent* event)
{
    if (event)
        QWidget::resizeEvent(event);
    m_header->setGeometry(0, 0, width(), kBarHeight);
    m_footer->setGeometry(0, height() - kBarHeight, width(), kBarHeight);
    updateGeometry();
}

bool TImageListBox::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = itemAt(help->pos());
        if (index >= 0 && !m_items.at(index).Hint.isEmpty())
            QToolTip::showText(help->globalPos(), m_items.at(index).Hint, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace gui
