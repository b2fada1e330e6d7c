// The data-aware controls of a data-entry form: a data source over one of the form's in-memory
// tables, edit boxes and a grid bound to it, and the shape copied from a report.
#pragma once
#include "platform/MemTable.h"
#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

// How a field shows: the display format (a number mask) off the edit box, the edit format in it,
// and its alignment.
struct TFormFieldFormat {
    QString DisplayFormat;
    QString EditFormat;
    Qt::Alignment Alignment = Qt::AlignLeft;
};

class TFormDataSource : public QObject {
    Q_OBJECT
public:
    TFormDataSource(const QString& name, platform::MemTable* dataSet, QObject* parent);
    platform::MemTable* DataSet() const { return FDataSet; }

    // The field's format; a field without one shows its value as text, aligned left.
    TFormFieldFormat FieldFormat(const QString& field) const;
    void SetFieldFormat(const QString& field, const TFormFieldFormat& format);
    // A value of the field as it shows, or in edit form.
    QString FormatValue(const QString& field, const QVariant& value, bool forEditing) const;
    // The value of the current record (the one being edited included) as it shows, or in edit form.
    QString FieldText(const QString& field, bool forEditing) const;
    // Writes typed text into the current record, which enters edit state first (an empty table gets
    // a new record); numbers may use a point or the workstation's decimal separator. Throws
    // platform::MemTableError when the text is no value of the field.
    void SetFieldText(const QString& field, const QString& text);

    // Asks the bound controls to write what is typed into them but not yet written.
    void UpdateRecord() { emit UpdateRecordRequested(); }
    // Writes the record being edited; a new record nothing was typed into is dropped instead.
    void CheckBrowseMode();

signals:
    void UpdateRecordRequested();
    // The current record or a value of it changed.
    void RecordChanged();

private:
    QPointer<platform::MemTable> FDataSet;
    QHash<QString, TFormFieldFormat> FFormats; // by upper-cased field name
};

// An edit box bound to a field of a data source; without a field it shows nothing and takes no text.
class TFormDBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TFormDBEdit(QWidget* parent = nullptr);
    // Throws platform::MemTableError when the data source's table has no such field.
    void SetDataBinding(TFormDataSource* source, const QString& field);
    TFormDataSource* DataSource() const { return FSource; }
    QString DataField() const { return FField; }
    void SetDataReadOnly(bool readOnly);

    // Writes the typed text into the record; a text that is no value of the field is reported and
    // the field's value comes back.
    void UpdateData();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Refresh();

    QPointer<TFormDataSource> FSource;
    QString FField;
    bool FDataReadOnly = false;
    bool FModified = false;
};

struct TFormGridColumn {
    QString FieldName;
    int Width = 64;
    QFont Font;
    QColor Color;
    QColor FontColor;
    QString Title;
    Qt::Alignment Alignment = Qt::AlignLeft;
};

// The rows of a data source's table as the grid shows them: the record being added after the
// rows, and one empty row to type into when the table is empty.
class TFormGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TFormGridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void SetDataSource(TFormDataSource* source);
    TFormDataSource* DataSource() const { return FSource; }
    void AddColumn(const TFormGridColumn& column);
    const QVector<TFormGridColumn>& Columns() const { return FColumns; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The grid's row of the table's current record; -1 when there is none.
    int CurrentRow() const;

signals:
    void CurrentRecordChanged();

private:
    void Update();
    platform::MemTable* Table() const;
    int StoredRows() const;
    bool Adding() const;

    QPointer<TFormDataSource> FSource;
    QVector<TFormGridColumn> FColumns;
    int FRows = -1;
};

// A grid over a data source: the selected row is the table's current record; Ins adds a record at
// the end, Down past the last row too, Esc drops what is typed into the current record.
class TFormDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TFormDBGrid(QWidget* parent = nullptr);
    TFormGridModel& Model() { return FModel; }
    void SetDataSource(TFormDataSource* source);
    void AddColumn(const TFormGridColumn& column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void AppendRecord();
    void SelectCurrentRecord();

    TFormGridModel FModel;
    bool FSyncing = false;
};

// A rectangle with a report shape's brush and pen.
class TFormShape : public QWidget {
    Q_OBJECT
public:
    explicit TFormShape(QWidget* parent = nullptr) : QWidget(parent) {}
    QColor BrushColor;
    Qt::BrushStyle BrushStyle = Qt::SolidPattern;
    QColor PenColor = Qt::black;
    Qt::PenStyle PenStyle = Qt::SolidLine;
    int PenWidth = 1;

protected:
    void paintEvent(QPaintEvent* event) override;
};
