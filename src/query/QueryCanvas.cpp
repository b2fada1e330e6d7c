/*
 * Visual query canvas. One draggable box per query table lists that table's fields, with tick
 * boxes. Join links are drawn as lines between field rows, and a dashed overlay shows a join while
 * it is being dragged. Each user action goes through the owner's Guard to the owner's model calls,
 * such as AddTable, MoveTable, SetFieldChecked and LinkFields. Rebuild recreates every box from
 * the owner's MetaSQL, and UpdateChecks syncs the tick boxes without sending signals back. The
 * table list beside the canvas starts drags carrying a table name, and dropEvent turns a drop into
 * AddTable at that point.
 */
#include "query/QueryCanvas.h"
#include "platform/Dialogs.h"
#include "platform/PlainText.h"
#include "query/SQLNames.h"
#include "query/VisualQuery.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace query {

namespace {

// Width of every table box. FreePlace spaces its grid slots by this width plus 90.
constexpr int BoxWidth = 190;
constexpr int VisibleRows = 8;
// Item role that holds the SQL form of a field, which may differ from the text shown. The "*" row
// uses "*".
const int SqlRole = Qt::UserRole + 1;

QString KindText(TJoinKind k)
{
    switch (k) {
    case jkLeftOuter: return QStringLiteral("LEFT");
    case jkRightOuter: return QStringLiteral("RIGHT");
    case jkFullOuter: return QStringLiteral("FULL");
    case jkInner: break;
    }
    return QStringLiteral("INNER");
}

// Distance from p to the segment a–b, with the projection clamped to the segment. For p=(5,5),
// a=(0,0), b=(10,0): t=0.5, the nearest point is (5,0), distance 5. A zero-length segment gives
// the distance to a.
double Distance(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    double t = len2 > 0 ? QPointF::dotProduct(p - a, d) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + t * d - p;
    return std::sqrt(q.x() * q.x() + q.y() * q.y());
}

} // namespace

TQueryTableList::TQueryTableList(QWidget* parent) : QListWidget(parent)
{
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QStringList TQueryTableList::mimeTypes() const
{
    return {QString::fromLatin1(TableMimeType)};
}

QMimeData* TQueryTableList::mimeData(const QList<QListWidgetItem*>& items) const
{
    if (items.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    // Only the first selected item is sent, as UTF-8 under the table type and also as plain text.
    data->setData(QString::fromLatin1(TableMimeType), items.first()->text().toUtf8());
    data->setText(items.first()->text());
    return data;
}

// The line of a join being dragged, drawn above the boxes.
class TQueryCanvas::TOverlay : public QWidget {
public:
    explicit TOverlay(TQueryCanvas* canvas) : QWidget(canvas), FCanvas(canvas)
    {
        // Mouse events pass through to the boxes below, so the overlay can cover the whole canvas
        // while a join is dragged.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!FCanvas->FJoinDrag)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DashLine));
        p.drawLine(FCanvas->FDragFrom, FCanvas->FDragTo);
    }

private:
    TQueryCanvas* FCanvas;
};

TQueryTableBox::TQueryTableBox(TQueryCanvas* canvas, const QString& ref, const QString& title,
                               const QList<QPair<QString, QString>>& fields)
    : QFrame(canvas), FCanvas(canvas), FRef(ref)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    FHeader = new QWidget(this);
    FHeader->setAutoFillBackground(true);
    QPalette hp = FHeader->palette();
    // The header uses highlight colours, and its cursor signals that dragging it moves the box.
    hp.setColor(QPalette::Window, hp.color(QPalette::Highlight));
    hp.setColor(QPalette::WindowText, hp.color(QPalette::HighlightedText));
    FHeader->setPalette(hp);
    FHeader->setCursor(Qt::SizeAllCursor);
    auto* row = new QHBoxLayout(FHeader);
    row->setContentsMargins(4, 2, 2, 2);
    auto* caption = platform::PlainLabel(title, FHeader);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    caption->setToolTip(platform::PlainToolTip(title));
    row->addWidget(caption, 1);
    auto* close = new QToolButton(FHeader);
    close->setText(QStringLiteral("×"));
    close->setToolTip(QStringLiteral("Usuń tabelę z zapytania"));
    close->setAutoRaise(true);
    row->addWidget(close);
    connect(close, &QToolButton::clicked, this,
            [this] { FCanvas->Owner()->Guard([this] { FCanvas->Owner()->RemoveTable(FRef); }); });
    layout->addWidget(FHeader);

    FFields = new QListWidget(this);
    FFields->setSelectionMode(QAbstractItemView::NoSelection);
    FFields->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto add = [&](const QString& shown, const QString& sql) {
        auto* item = new QListWidgetItem(shown, FFields);
        item->setData(SqlRole, sql);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    };
    // The "*" row always comes first and cannot start or end a join; both eventFilter and
    // EndJoinDrag exclude it.
    add(QStringLiteral("* (wszystkie pola)"), QStringLiteral("*"));
    for (const auto& f : fields)
        add(f.first, f.second);
    layout->addWidget(FFields);
    // The box height fits at most VisibleRows rows. With 20 fields only 8 are shown and the rest
    // scroll; each row counts as at least 16 px.
    const int rowHeight = std::max(FFields->sizeHintForRow(0), 16);
    const int rows = std::min<int>(FFields->count(), VisibleRows);
    resize(BoxWidth, FHeader->sizeHint().height() + rows * rowHeight + 2 * FFields->frameWidth() + 4);

    // Fires on user ticks; UpdateChecks blocks these signals when it sets ticks from the model, so
    // model updates do not loop back here.
    connect(FFields, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const QString field = item->data(SqlRole).toString();
        const bool checked = item->checkState() == Qt::Checked;
        FCanvas->Owner()->Guard([&] { FCanvas->Owner()->SetFieldChecked(FRef, field, checked); });
    });
    // Scrolling the list moves the field rows, so the canvas repaints to keep join lines on their
    // rows.
    connect(FFields->verticalScrollBar(), &QScrollBar::valueChanged, FCanvas, qOverload<>(&QWidget::update));
    // The header, caption and list viewport share one filter. onList tells the list's presses,
    // which start joins, apart from header presses, which start moves.
    FHeader->installEventFilter(this);
    caption->installEventFilter(this);
    FFields->viewport()->installEventFilter(this);
}

QListWidgetItem* TQueryTableBox::FieldItem(const QString& field) const
{
    for (int i = 0; i < FFields->count(); ++i)
        if (SameName(FFields->item(i)->data(SqlRole).toString(), field))
            return FFields->item(i);
    return nullptr;
}

QPoint TQueryTableBox::FieldCentre(const QString& field) const
{
    const QListWidgetItem* item = FieldItem(field);
    QWidget* viewport = FFields->viewport();
    // A field without a row anchors to the header's centre.
    if (!item)
        return FHeader->mapTo(FCanvas, FHeader->rect().center());
    QPoint c = FFields->visualItemRect(item).center();
    // A row scrolled out of view is clamped to the viewport's top or bottom edge, so its line ends
    // on the visible list.
    c.setY(std::clamp(c.y(), 0, viewport->height() - 1));
    return viewport->mapTo(FCanvas, c);
}

QPoint TQueryTableBox::FieldAnchor(const QString& field, bool rightSide) const
{
    // The x coordinate is the box edge facing the other table; the y coordinate follows the field
    // row.
    return QPoint(rightSide ? geometry().right() : geometry().left(), FieldCentre(field).y());
}

bool TQueryTableBox::eventFilter(QObject* watched, QEvent* event)
{
    const bool onList = watched == FFields->viewport();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton)
            break;
        raise();
        FPressAt = me->globalPosition().toPoint();
        if (!onList) {
            FMoving = true;
            FBoxAt = pos();
            return true;
        }
        const QListWidgetItem* item = FFields->itemAt(me->position().toPoint());
        // A press left of the text is the tick box's; the text starts a join.
        FPressField = item && me->position().x() > FFields->visualItemRect(item).left() + 22
                          ? item->data(SqlRole).toString()
                          : QString();
        if (FPressField == u'*')
            FPressField.clear();
        break;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (!(me->buttons() & Qt::LeftButton))
            break;
        const QPoint global = me->globalPosition().toPoint();
        if (FMoving) {
            const QPoint to = FBoxAt + global - FPressAt;
            // Moves are clamped at 0 so a box never leaves the canvas's top or left edge.
            move(std::max(0, to.x()), std::max(0, to.y()));
            FCanvas->update();
            return true;
        }
        if (onList && !FPressField.isEmpty()) {
            // The join drag starts only after the platform's drag distance, so a plain click on a
            // field does not draw a line.
            if (!FDragging && (global - FPressAt).manhattanLength() >= QApplication::startDragDistance()) {
                FDragging = true;
                FCanvas->StartJoinDrag(this, FPressField);
            }
            if (FDragging) {
                FCanvas->MoveJoinDrag(global);
                return true;
            }
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton)
            break;
        if (FMoving) {
            FMoving = false;
            const QPoint place = pos();
            // The model receives the position only when the move ends; during the move only the
            // widget moves. FitBoxes then enlarges the canvas if needed.
            FCanvas->Owner()->Guard([&] { FCanvas->Owner()->MoveTable(FRef, place); });
            FCanvas->FitBoxes();
            return true;
        }
        const bool dragging = FDragging;
        FDragging = false;
        FPressField.clear();
        if (dragging) {
            FCanvas->EndJoinDrag(me->globalPosition().toPoint());
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (onList) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (QListWidgetItem* item = FFields->itemAt(me->position().toPoint())) {
                // Toggling the check state here emits itemChanged, which updates the model like a
                // click on the tick.
                item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
                return true;
            }
        }
        break;
    case QEvent::ContextMenu:
        if (!onList) {
            HeaderMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        break;
    default: break;
    }
    return QFrame::eventFilter(watched, event);
}

void TQueryTableBox::HeaderMenu(QPoint globalPos)
{
    QMenu menu(this);
    QAction* alias = menu.addAction(QStringLiteral("Alias tabeli..."));
    QAction* remove = menu.addAction(QStringLiteral("Usuń tabelę"));
    QAction* chosen = menu.exec(globalPos);
    TatVisualQuery* owner = FCanvas->Owner();
    // Owner and ref are copied into locals before the Guard calls use them.
    const QString ref = FRef;
    if (chosen == remove) {
        owner->Guard([&] { owner->RemoveTable(ref); });
    } else if (chosen == alias) {
        const int at = owner->MetaSQL().FindTable(ref);
        QString value = at >= 0 ? PlainName(owner->MetaSQL().Tables[at].Alias) : QString();
        if (!platform::getText(this, QStringLiteral("Alias tabeli"), QStringLiteral("Alias:"), value))
            return;
        owner->Guard([&] {
            // A blank alias is passed on as an empty string; any other alias is passed in SQLName
            // form.
            const QString sql = value.trimmed().isEmpty() ? QString() : SQLName(value.trimmed());
            if (!owner->SetTableAlias(ref, sql))
                owner->ShowStatus(QStringLiteral("Nazwa %1 jest już zajęta przez inną tabelę zapytania.").arg(sql));
        });
    }
}

TQueryCanvas::TQueryCanvas(TatVisualQuery* owner) : QWidget(nullptr), FOwner(owner)
{
    setAcceptDrops(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    // The canvas background uses the Base colour of list views instead of the window colour.
    p.setColor(QPalette::Window, p.color(QPalette::Base));
    setPalette(p);
    setMinimumSize(400, 300);
    FOverlay = new TOverlay(this);
    FOverlay->resize(size());
}

void TQueryCanvas::Rebuild()
{
    for (const QPointer<TQueryTableBox>& box : FBoxes) {
        if (box) {
            box->hide();
            box->deleteLater(); // a box may be the one whose button asked for this
        }
    }
    FBoxes.clear();
    // One box per table in model order. An unnamed table is labelled as a subquery, and any alias
    // is appended to the title.
    for (const TSQLTable& t : FOwner->MetaSQL().Tables) {
        QString title = t.Name.isEmpty() ? QStringLiteral("(podzapytanie)") : PlainName(t.Name);
        if (!t.Alias.isEmpty())
            title += u' ' + PlainName(t.Alias);
        auto* box = new TQueryTableBox(this, t.RefName(), title, FOwner->FieldsOf(t));
        box->move(t.Position);
        box->show();
        FBoxes.emplace_back(box);
    }
    UpdateChecks();
    FitBoxes();
    // Boxes created after the overlay stack above it, so it is raised again to stay on top.
    FOverlay->raise();
    update();
}

void TQueryCanvas::UpdateChecks()
{
    const TatMetaSQL& m = FOwner->MetaSQL();
    for (const QPointer<TQueryTableBox>& box : FBoxes) {
        if (!box)
            continue;
        QListWidget* list = box->Fields();
        // Blocks itemChanged while ticks are set from the model, so SetFieldChecked is not called
        // back.
        const QSignalBlocker block(list);
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            const bool on = m.FindField(box->Ref(), item->data(SqlRole).toString()) >= 0;
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
    }
    update();
}

TQueryTableBox* TQueryCanvas::BoxOf(const QString& ref) const
{
    for (const QPointer<TQueryTableBox>& box : FBoxes)
        if (box && SameName(box->Ref(), ref))
            return box;
    return nullptr;
}

void TQueryCanvas::FitBoxes()
{
    QSize need(400, 300);
    for (const QPointer<TQueryTableBox>& box : FBoxes)
        if (box)
            need = need.expandedTo(QSize(box->geometry().right() + 40, box->geometry().bottom() + 40));
    // The scroll area stretches the canvas over its view and scrolls once the boxes need more.
    setMinimumSize(need);
    FOverlay->resize(size());
}

void TQueryCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FOverlay->resize(size());
}

int TQueryCanvas::OneBoxHeight() const
{
    // The first free place's top and a box of its visible rows with its header.
    const int row = std::max(fontMetrics().height() + 2, 16);
    // The header height is estimated from the font metrics and is not measured from a box.
    return 20 + fontMetrics().height() + 12 + VisibleRows * row;
}

QPoint TQueryCanvas::FreePlace() const
{
    // Slots lie on a grid with a 280 px step across and 230 px down. At width 900 there are 3
    // columns, so slot 4 is at (300, 250).
    const int columns = std::max(1, (width() - 20) / (BoxWidth + 90));
    for (int slot = 0;; ++slot) {
        const QRect place(20 + (slot % columns) * (BoxWidth + 90), 20 + (slot / columns) * 230, BoxWidth, 200);
        bool taken = false;
        for (const QPointer<TQueryTableBox>& box : FBoxes)
            taken = taken || (box && box->geometry().intersects(place));
        // Returns the first slot that meets no box. The loop ends because there are only a finite
        // number of boxes.
        if (!taken)
            return place.topLeft();
    }
}

std::vector<TQueryCanvas::TLine> TQueryCanvas::Lines() const
{
    std::vector<TLine> lines;
    const TatMetaSQL& m = FOwner->MetaSQL();
    for (qsizetype j = 0; j < m.Joins.size(); ++j) {
        for (qsizetype l = 0; l < m.Joins[j].Links.size(); ++l) {
            const TSQLJoinLink& link = m.Joins[j].Links[l];
            const TQueryTableBox* a = BoxOf(link.LeftTable);
            const TQueryTableBox* b = BoxOf(link.RightTable);
            // A link whose table has no box is not drawn. The join and link indices are kept so a
            // hit can be mapped back to the model.
            if (!a || !b)
                continue;
            // The left box of the pair anchors on its right edge and the other box on its left, so
            // the line runs between the facing sides.
            const bool aLeft = a->geometry().center().x() <= b->geometry().center().x();
            lines.push_back(
                {int(j), int(l), a->FieldAnchor(link.LeftField, aLeft), b->FieldAnchor(link.RightField, !aLeft)});
        }
    }
    return lines;
}

bool TQueryCanvas::LinkAt(QPoint p, int& join, int& link) const
{
    for (const TLine& line : Lines()) {
        // A hit within 5 px of a line counts; when lines overlap, the first in model order wins.
        if (Distance(p, line.from, line.to) <= 5) {
            join = line.join;
            link = line.link;
            return true;
        }
    }
    return false;
}

void TQueryCanvas::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TatMetaSQL& m = FOwner->MetaSQL();
    for (const TLine& line : Lines()) {
        const TJoinKind kind = m.Joins[line.join].Kind;
        // Inner joins are drawn in blue and all outer kinds in orange, and each line is labelled
        // with its kind at the midpoint.
        const QColor colour = kind == jkInner ? QColor(0, 90, 170) : QColor(170, 80, 0);
        p.setPen(QPen(colour, 2));
        p.drawLine(line.from, line.to);
        p.setBrush(colour);
        p.drawEllipse(line.from, 3, 3);
        p.drawEllipse(line.to, 3, 3);
        const QPoint mid = (line.from + line.to) / 2;
        const QString text = KindText(kind);
        const QRect r = p.fontMetrics().boundingRect(text).adjusted(-3, -1, 3, 1);
        const QRect box(mid - QPoint(r.width() / 2, r.height() / 2), r.size());
        p.setBrush(palette().color(QPalette::Base));
        p.drawRect(box);
        p.drawText(box, Qt::AlignCenter, text);
    }
}

void TQueryCanvas::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags carrying a table name are accepted; other drops never reach dropEvent.
    if (event->mimeData()->hasFormat(QString::fromLatin1(TableMimeType)))
        event->acceptProposedAction();
}

void TQueryCanvas::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(TableMimeType)))
        event->acceptProposedAction();
}

void TQueryCanvas::dropEvent(QDropEvent* event)
{
    const QString table = QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(TableMimeType)));
    if (table.isEmpty())
        return;
    event->acceptProposedAction();
    const QPoint at = event->position().toPoint();
    // A box dropped low goes up as far as it must to show whole in the visible part.
    const QRect shown = visibleRegion().boundingRect();
    const int boxHeight = OneBoxHeight() - 20;
    // The box is placed 20 px left of and 10 px above the drop point. With the visible part
    // spanning 0–499 and a 200 px box dropped at y 450, top becomes 440, then 299.
    int top = std::max(0, at.y() - 10);
    if (!shown.isEmpty() && top + boxHeight > shown.bottom())
        top = std::max(shown.top(), shown.bottom() - boxHeight);
    FOwner->Guard([&] { FOwner->AddTable(table, QPoint(std::max(0, at.x() - 20), top)); });
}

void TQueryCanvas::contextMenuEvent(QContextMenuEvent* event)
{
    int join = -1, link = -1;
    // The menu appears only over a join line; elsewhere the right-click does nothing.
    if (!LinkAt(event->pos(), join, link))
        return;
    const TJoinKind current = FOwner->MetaSQL().Joins[join].Kind;
    QMenu menu(this);
    const std::pair<TJoinKind, const char*> kinds[] = {{jkInner, "Złączenie wewnętrzne (INNER JOIN)"},
                                                       {jkLeftOuter, "Złączenie lewostronne (LEFT OUTER JOIN)"},
                                                       {jkRightOuter, "Złączenie prawostronne (RIGHT OUTER JOIN)"},
                                                       {jkFullOuter, "Złączenie pełne (FULL OUTER JOIN)"}};
    for (const auto& [kind, text] : kinds) {
        QAction* a = menu.addAction(QString::fromUtf8(text));
        a->setCheckable(true);
        a->setChecked(kind == current);
        // Each action stores its join kind, so the chosen action maps straight back to
        // SetJoinKind.
        a->setData(int(kind));
    }
    menu.addSeparator();
    QAction* remove = menu.addAction(QStringLiteral("Usuń połączenie"));
    QAction* chosen = menu.exec(event->globalPos());
    if (!chosen)
        return;
    FOwner->Guard([&] {
        if (chosen == remove)
            FOwner->RemoveJoinLink(join, link);
        else
            FOwner->SetJoinKind(join, TJoinKind(chosen->data().toInt()));
    });
}

void TQueryCanvas::StartJoinDrag(TQueryTableBox* box, const QString& field)
{
    FJoinDrag = true;
    FDragRef = box->Ref();
    FDragField = field;
    // Both ends start at the field row's centre; MoveJoinDrag then moves only the end point.
    FDragFrom = FDragTo = box->FieldCentre(field);
    FOverlay->raise();
    FOverlay->update();
}

void TQueryCanvas::MoveJoinDrag(QPoint globalPos)
{
    FDragTo = mapFromGlobal(globalPos);
    FOverlay->update();
}

void TQueryCanvas::EndJoinDrag(QPoint globalPos)
{
    if (!FJoinDrag)
        return;
    FJoinDrag = false;
    FOverlay->update();
    // The drag's reference and field are copied before the owner is called.
    const QString fromRef = FDragRef, fromField = FDragField;
    QWidget* w = childAt(mapFromGlobal(globalPos));
    // childAt returns the innermost widget, so the walk climbs parents until it reaches a table
    // box.
    while (w && !qobject_cast<TQueryTableBox*>(w))
        w = w->parentWidget();
    auto* target = qobject_cast<TQueryTableBox*>(w);
    // Dropping on no box, or back on the source table, makes no link.
    if (!target || SameName(target->Ref(), fromRef))
        return;
    const QListWidgetItem* item = target->Fields()->itemAt(target->Fields()->viewport()->mapFromGlobal(globalPos));
    const QString toField = item ? item->data(SqlRole).toString() : QString();
    // Releasing off a row, or on the "*" row, makes no link.
    if (toField.isEmpty() || toField == u'*')
        return;
    const QString toRef = target->Ref();
    FOwner->Guard([&] {
        // A negative result from LinkFields means the fields could not be linked, and the user is
        // told in the status line.
        if (FOwner->LinkFields(fromRef, fromField, toRef, toField) < 0)
            FOwner->ShowStatus(QStringLiteral("Tych pól nie można połączyć."));
    });
}

} // namespace query
