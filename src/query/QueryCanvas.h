// The builder's canvas: a box per table of the query with its fields to tick, the joins
// drawn between fields, tables dropped from the table list, joins made by dragging a
// field onto a field of another table.
#pragma once
#include <QFrame>
#include <QListWidget>
#include <QPointer>
#include <vector>

class QLabel;

namespace query {

class TatVisualQuery;
class TQueryCanvas;

// The drag type of a table name taken from the builder's table list.
inline constexpr const char* TableMimeType = "application/x-tolvidar-query-table";

// The table list: drags carry the table's name.
class TQueryTableList : public QListWidget {
    Q_OBJECT
public:
    explicit TQueryTableList(QWidget* parent = nullptr);

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
};

class TQueryTableBox : public QFrame {
    Q_OBJECT
public:
    // fields: the name shown and the name as SQL text.
    TQueryTableBox(TQueryCanvas* canvas, const QString& ref, const QString& title,
                   const QList<QPair<QString, QString>>& fields);

    const QString& Ref() const { return FRef; }
    QListWidget* Fields() const { return FFields; }
    QWidget* Header() const { return FHeader; }
    // The row of a field (SQL text, "*" for every field); nullptr when the box has none.
    QListWidgetItem* FieldItem(const QString& field) const;
    // The middle of a field's row in canvas coordinates (the header when the row is not shown).
    QPoint FieldCentre(const QString& field) const;
    // Where a join line meets the box at a field's row.
    QPoint FieldAnchor(const QString& field, bool rightSide) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HeaderMenu(QPoint globalPos);

    TQueryCanvas* FCanvas;
    QString FRef;
    QWidget* FHeader;
    QListWidget* FFields;
    QPoint FPressAt;     // where the mouse went down (screen)
    QPoint FBoxAt;       // where the box stood then
    QString FPressField; // the field pressed on the list
    bool FMoving = false;
    bool FDragging = false;
};

class TQueryCanvas : public QWidget {
    Q_OBJECT
public:
    explicit TQueryCanvas(TatVisualQuery* owner);

    TatVisualQuery* Owner() const { return FOwner; }
    // Boxes for the tables of the query, made anew.
    void Rebuild();
    // Ticks as the query's selected fields give them.
    void UpdateChecks();
    TQueryTableBox* BoxOf(const QString& ref) const;
    const std::vector<QPointer<TQueryTableBox>>& Boxes() const { return FBoxes; }
    // The join and link drawn under a point; false when there is none.
    bool LinkAt(QPoint p, int& join, int& link) const;
    // Grows to hold every box.
    void FitBoxes();
    // The height that shows a table's box whole where the first free place puts it.
    int OneBoxHeight() const;
    // The first place of the canvas's grid that no box covers.
    QPoint FreePlace() const;

    // A join dragged from a field, followed to where it is dropped.
    void StartJoinDrag(TQueryTableBox* box, const QString& field);
    void MoveJoinDrag(QPoint globalPos);
    void EndJoinDrag(QPoint globalPos);
    bool JoinDragging() const { return FJoinDrag; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class TOverlay;
    struct TLine {
        int join;
        int link;
        QPoint from;
        QPoint to;
    };
    std::vector<TLine> Lines() const;

    TatVisualQuery* FOwner;
    std::vector<QPointer<TQueryTableBox>> FBoxes;
    QWidget* FOverlay;
    bool FJoinDrag = false;
    QString FDragRef;
    QString FDragField;
    QPoint FDragFrom;
    QPoint FDragTo;
};

} // namespace query
