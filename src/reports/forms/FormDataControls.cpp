/*
 * Shows and edits the form's in-memory tables through Qt widgets. TFormDataSource wraps one table:
 * it formats field values with per-field number masks, writes typed text back into the current
 * record, and turns the table's changes into one RecordChanged signal. TFormDBEdit and
 * TFormGridModel listen to that signal to redraw. Typed text goes back through SetFieldText.
 * TFormDBGrid keeps its selected row and the table's current record in step both ways, and a flag
 * stops each direction from re-triggering the other. TFormShape only paints a rectangle.
 */
#include "reports/forms/FormDataControls.h"
#include "engine/generation/FormatMask.h"
#include "platform/MemTable.h"
#include "shell/QrSlave.h"
#include <QKeyEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <algorithm>

using platform::FieldType;
using platform::MemTable;

namespace {

// Only integer and float fields get number masks and have group and decimal separators cleaned
// from typed text.
bool IsNumeric(FieldType type)
{
    return platform::isIntegerType(type) || platform::isFloatType(type);
}

} // namespace

// ---- data source ----

TFormDataSource::TFormDataSource(const QString& name, MemTable* dataSet, QObject* parent)
    : QObject(parent), FDataSet(dataSet)
{
    setObjectName(name);
    // Both value edits and moves of the current record become RecordChanged, so bound controls
    // refresh from one signal; a null table connects nothing.
    if (dataSet) {
        connect(dataSet, &MemTable::dataChanged, this, &TFormDataSource::RecordChanged);
        connect(dataSet, &MemTable::currentChanged, this, &TFormDataSource::RecordChanged);
    }
}

TFormFieldFormat TFormDataSource::FieldFormat(const QString& field) const
{
    // Keys are upper-cased, so "Cena" and "CENA" share one format; a field without an entry gets a
    // default TFormFieldFormat.
    return FFormats.value(field.toUpper());
}

void TFormDataSource::SetFieldFormat(const QString& field, const TFormFieldFormat& format)
{
    FFormats.insert(field.toUpper(), format);
    // Emitted so the bound controls redraw with the new format.
    emit RecordChanged();
}

QString TFormDataSource::FormatValue(const QString& field, const QVariant& value, bool forEditing) const
{
    // No table, an invalid or null value, or an unknown field all give an empty text.
    if (!FDataSet || !value.isValid() || value.isNull())
        return {};
    const int index = FDataSet->fieldIndex(field);
    if (index < 0)
        return {};
    const FieldType type = FDataSet->fieldDefs().at(index).type;
    if (IsNumeric(type)) {
        const TFormFieldFormat format = FieldFormat(field);
        const QString mask = forEditing ? format.EditFormat : format.DisplayFormat;
        // With a mask, the value is formatted as a double. Without one, float fields use the
        // general float format, and integer fields fall through to plain text.
        if (!mask.isEmpty())
            return FormatFloatMask(mask, value.toDouble(), TFormatSettings::Current());
        if (platform::isFloatType(type))
            return FormatFloatGeneral(value.toDouble(), TFormatSettings::Current());
    }
    return platform::valueToText(value);
}

QString TFormDataSource::FieldText(const QString& field, bool forEditing) const
{
    if (!FDataSet || !FDataSet->isActive() || !FDataSet->hasField(field))
        return {};
    return FormatValue(field, FDataSet->value(field), forEditing);
}

void TFormDataSource::SetFieldText(const QString& field, const QString& text)
{
    if (!FDataSet || !FDataSet->isActive())
        throw platform::MemTableError(QStringLiteral("Formularz nie ma danych dla pola %1").arg(field));
    const int index = FDataSet->fieldIndex(field);
    if (index < 0)
        throw platform::MemTableError(
            QStringLiteral("Nie znaleziono pola %1 w tabeli %2").arg(field, FDataSet->name()));
    // The text is cleaned before the record is touched, so nothing is put into edit state when the
    // field is unknown or the table is inactive.
    QString value = text;
    if (IsNumeric(FDataSet->fieldDefs().at(index).type)) {
        // Removes ordinary and non-breaking spaces used as group separators and turns the local
        // decimal separator into a point. With a comma separator, "1 234,5" becomes "1234.5".
        value.remove(QLatin1Char(' '));
        value.remove(QChar(0x00A0));
        value.replace(TFormatSettings::Current().DecimalSeparator, QLatin1Char('.'));
    }
    // Only Browse enters edit state; a record already in Insert or Edit state is written as it is.
    if (FDataSet->state() == MemTable::State::Browse)
        FDataSet->edit();
    // An empty text stores null, not an empty string.
    FDataSet->setValue(index, value.isEmpty() ? QVariant() : QVariant(value));
    emit RecordChanged();
}

void TFormDataSource::CheckBrowseMode()
{
    if (!FDataSet || !FDataSet->isActive())
        return;
    if (FDataSet->state() == MemTable::State::Insert) {
        // A new record counts as typed into when any field holds a valid, non-null value.
        bool typed = false;
        for (int i = 0; i < FDataSet->fieldCount() && !typed; ++i)
            typed = FDataSet->value(i).isValid() && !FDataSet->value(i).isNull();
        if (!typed) {
            // A new record with every field null is dropped rather than posted, so merely opening
            // a row stores nothing.
            FDataSet->cancel();
            return;
        }
    }
    FDataSet->post();
}

// ---- edit box ----

TFormDBEdit::TFormDBEdit(QWidget* parent) : QLineEdit(parent)
{
    // textEdited fires only for user typing, not for setText, so Refresh's own updates never set
    // FModified.
    connect(this, &QLineEdit::textEdited, this, [this] { FModified = true; });
    connect(this, &QLineEdit::editingFinished, this, &TFormDBEdit::UpdateData);
    // Stays read-only until a binding supplies both a source and a field.
    setReadOnly(true);
}

void TFormDBEdit::SetDataBinding(TFormDataSource* source, const QString& field)
{
    // Checks before any member changes, so a failing binding leaves the previous one in place.
    if (source && !field.isEmpty() && source->DataSet() && !source->DataSet()->hasField(field))
        throw platform::MemTableError(
            QStringLiteral("Nie znaleziono pola %1 w tabeli %2").arg(field, source->DataSet()->name()));
    FSource = source;
    FField = field;
    if (source) {
        connect(source, &TFormDataSource::RecordChanged, this, &TFormDBEdit::Refresh);
        connect(source, &TFormDataSource::UpdateRecordRequested, this, &TFormDBEdit::UpdateData);
    }
    // Re-applies the read-only rule now that the source and field are known.
    SetDataReadOnly(FDataReadOnly);
    Refresh();
}

void TFormDBEdit::SetDataReadOnly(bool readOnly)
{
    FDataReadOnly = readOnly;
    setReadOnly(readOnly || !FSource || FField.isEmpty());
}

void TFormDBEdit::Refresh()
{
    // While typed text is pending, refreshes are skipped, so RecordChanged from other controls
    // cannot overwrite it.
    if (FModified)
        return;
    if (!FSource || FField.isEmpty()) {
        clear();
        return;
    }
    setAlignment(FSource->FieldFormat(FField).Alignment | Qt::AlignVCenter);
    // The edit format is used only while the box is focused and writable; otherwise the display
    // format is used.
    setText(FSource->FieldText(FField, hasFocus() && !isReadOnly()));
}

void TFormDBEdit::UpdateData()
{
    if (!FModified)
        return;
    // The flag is cleared before writing, so the Refresh below reloads the field. After a reported
    // failure, that Refresh shows the stored value again.
    FModified = false;
    try {
        if (FSource)
            FSource->SetFieldText(FField, text());
    } catch (...) {
        shell::ReportException();
    }
    Refresh();
}

void TFormDBEdit::focusInEvent(QFocusEvent* event)
{
    // Refreshes after gaining focus so the text switches to edit form.
    QLineEdit::focusInEvent(event);
    Refresh();
}

void TFormDBEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Refreshes after losing focus so the text switches back to display form.
    Refresh();
}

// ---- grid ----

void TFormGridModel::SetDataSource(TFormDataSource* source)
{
    beginResetModel();
    // Disconnects the old source, so its RecordChanged no longer triggers Update.
    if (FSource)
        disconnect(FSource, nullptr, this, nullptr);
    FSource = source;
    FRows = -1;
    endResetModel();
    // The row count is recorded after the reset, so Update can tell whether rows were added or
    // removed.
    FRows = rowCount();
    if (source)
        connect(source, &TFormDataSource::RecordChanged, this, &TFormGridModel::Update);
}

void TFormGridModel::AddColumn(const TFormGridColumn& column)
{
    beginInsertColumns({}, int(FColumns.size()), int(FColumns.size()));
    FColumns.append(column);
    endInsertColumns();
}

MemTable* TFormGridModel::Table() const
{
    MemTable* table = FSource ? FSource->DataSet() : nullptr;
    // An inactive table is treated as no table, giving zero rows and no data.
    return table && table->isActive() ? table : nullptr;
}

int TFormGridModel::StoredRows() const
{
    const MemTable* table = Table();
    return table ? int(table->data().rows.size()) : 0;
}

bool TFormGridModel::Adding() const
{
    const MemTable* table = Table();
    return table && table->state() == MemTable::State::Insert;
}

int TFormGridModel::CurrentRow() const
{
    const MemTable* table = Table();
    if (!table)
        return -1;
    // A new record shows after the stored rows. With 3 stored rows and an insert in progress, it
    // is row 3; otherwise the row is recNo.
    return Adding() ? StoredRows() : table->recNo();
}

int TFormGridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !Table())
        return 0;
    // An empty active table still shows one blank row to type into; 3 stored rows plus an insert
    // give 4.
    return std::max(1, StoredRows() + (Adding() ? 1 : 0));
}

int TFormGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FColumns.size());
}

void TFormGridModel::Update()
{
    const int rows = rowCount();
    // A changed row count forces a full reset. The same count only repaints every cell, which
    // covers value changes in any row.
    if (rows != FRows) {
        beginResetModel();
        FRows = rows;
        endResetModel();
    } else if (rows > 0 && !FColumns.isEmpty()) {
        emit dataChanged(index(0, 0), index(rows - 1, int(FColumns.size()) - 1));
    }
    emit CurrentRecordChanged();
}

QVariant TFormGridModel::data(const QModelIndex& index, int role) const
{
    const MemTable* table = Table();
    if (!table || !index.isValid() || index.column() >= FColumns.size())
        return {};
    const TFormGridColumn& column = FColumns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const int field = table->fieldIndex(column.FieldName);
        if (field < 0)
            return {};
        const bool editing = table->state() != MemTable::State::Browse;
        QVariant value;
        // The current row reads the table's live value while editing or inserting; other rows read
        // stored data. The blank row of an empty table gets no value and shows empty.
        if (editing && index.row() == CurrentRow())
            value = table->value(field);
        else if (index.row() < StoredRows())
            value = table->data().rows.at(size_t(index.row())).at(field);
        // EditRole asks for the edit format, so the cell editor opens with the editable form of
        // the number.
        return FSource->FormatValue(column.FieldName, value, role == Qt::EditRole);
    }
    case Qt::TextAlignmentRole: return QVariant::fromValue(column.Alignment | Qt::AlignVCenter);
    case Qt::FontRole: return column.Font;
    case Qt::BackgroundRole: return column.Color.isValid() ? QVariant(column.Color) : QVariant();
    case Qt::ForegroundRole: return column.FontColor.isValid() ? QVariant(column.FontColor) : QVariant();
    default: return {};
    }
}

bool TFormGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    MemTable* table = Table();
    if (role != Qt::EditRole || !table || !index.isValid() || index.column() >= FColumns.size())
        return false;
    try {
        // A stored row is made current before writing. A row past the stored ones (the blank row)
        // starts a new record unless one is already being added.
        if (index.row() < StoredRows()) {
            if (index.row() != CurrentRow())
                table->moveTo(index.row());
        } else if (!Adding()) {
            table->append();
        }
        FSource->SetFieldText(FColumns.at(index.column()).FieldName, value.toString());
        return true;
    } catch (...) {
        // The error is reported and false is returned, so the view keeps its old text.
        shell::ReportException();
        return false;
    }
}

Qt::ItemFlags TFormGridModel::flags(const QModelIndex& index) const
{
    const MemTable* table = Table();
    if (!table || !index.isValid() || index.column() >= FColumns.size())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Columns whose field is missing from the table stay selectable but not editable.
    if (table->hasField(FColumns.at(index.column()).FieldName))
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant TFormGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= FColumns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const TFormGridColumn& column = FColumns.at(section);
    switch (role) {
    case Qt::DisplayRole: return column.Title;
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignCenter);
    case Qt::FontRole: return column.Font;
    case Qt::BackgroundRole: return column.Color.isValid() ? QVariant(column.Color) : QVariant();
    case Qt::ForegroundRole: return column.FontColor.isValid() ? QVariant(column.FontColor) : QVariant();
    default: return {};
    }
}

TFormDBGrid::TFormDBGrid(QWidget* parent) : QTableView(parent)
{
    setModel(&FModel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing start editing a cell directly.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    connect(&FModel, &TFormGridModel::CurrentRecordChanged, this, &TFormDBGrid::SelectCurrentRecord);
}

void TFormDBGrid::SetDataSource(TFormDataSource* source)
{
    FModel.SetDataSource(source);
    SelectCurrentRecord();
}

void TFormDBGrid::AddColumn(const TFormGridColumn& column)
{
    FModel.AddColumn(column);
    // The new column is the last section.
    const int section = int(FModel.Columns().size()) - 1;
    // At least as wide as its title, which would otherwise lose letters at both ends.
    const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 4;
    const int title = QFontMetrics(column.Font).horizontalAdvance(column.Title) + margin;
    // The width is the larger of the configured width and the title plus both header margins.
    setColumnWidth(section, std::max(column.Width, title));
}

void TFormDBGrid::SelectCurrentRecord()
{
    // setCurrentIndex calls currentChanged, and the flag stops that call from moving the table
    // back.
    if (FSyncing)
        return;
    FSyncing = true;
    const int row = FModel.CurrentRow();
    const QModelIndex now = currentIndex();
    if (row >= 0 && row != now.row())
        setCurrentIndex(FModel.index(row, std::max(0, now.column())));
    FSyncing = false;
}

void TFormDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    TFormDataSource* source = FModel.DataSource();
    // Ignores changes caused by syncing, and changes to a row that is already current.
    if (FSyncing || !source || !source->DataSet() || !current.isValid() || current.row() == FModel.CurrentRow())
        return;
    FSyncing = true;
    try {
        MemTable* table = source->DataSet();
        if (table->state() == MemTable::State::Insert)
            source->CheckBrowseMode();
        // Only stored rows are moved to; the blank row or the insert row leaves the table where it
        // is.
        if (current.row() < int(table->data().rows.size()) && current.row() != table->recNo())
            table->moveTo(current.row());
    } catch (...) {
        shell::ReportException();
    }
    FSyncing = false;
    // Re-selects the table's actual record, for example after an empty new record was dropped and
    // its row vanished.
    SelectCurrentRecord();
}

void TFormDBGrid::AppendRecord()
{
    TFormDataSource* source = FModel.DataSource();
    if (!source || !source->DataSet() || !source->DataSet()->isActive())
        return;
    try {
        // A pending record is written first, so append starts from Browse.
        source->CheckBrowseMode();
        source->DataSet()->append();
    } catch (...) {
        shell::ReportException();
    }
    SelectCurrentRecord();
}

void TFormDBGrid::keyPressEvent(QKeyEvent* event)
{
    TFormDataSource* source = FModel.DataSource();
    MemTable* table = source ? source->DataSet() : nullptr;
    // Keys are handled here only outside cell editing, so an open editor still gets Insert, Down
    // and Esc.
    if (table && table->isActive() && state() != QAbstractItemView::EditingState) {
        const bool adding = table->state() == MemTable::State::Insert;
        if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
            AppendRecord();
            return;
        }
        // Down on the last row of a non-empty table appends a record. An empty table already shows
        // its blank row, and a record being added is not followed by another.
        if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier && !adding
            && currentIndex().row() == FModel.rowCount() - 1 && !table->isEmpty()) {
            AppendRecord();
            return;
        }
        // Cancelling discards typed values; in Browse state, Esc goes to the base class.
        if (event->key() == Qt::Key_Escape && table->state() != MemTable::State::Browse) {
            table->cancel();
            SelectCurrentRecord();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

// ---- shape ----

void TFormShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Insets by half the pen width so a wide pen stays inside the widget, plus one pixel right and
    // bottom for the pen's outline. A pen of 3 gives half 1 and insets of 1,1,-2,-2; width 0 draws
    // without a pen over the full rectangle.
    const int half = PenWidth / 2;
    const QRect r = rect().adjusted(half, half, -half - (PenWidth > 0 ? 1 : 0), -half - (PenWidth > 0 ? 1 : 0));
    p.setBrush(BrushStyle == Qt::NoBrush ? QBrush(Qt::NoBrush) : QBrush(BrushColor, BrushStyle));
    p.setPen(PenWidth > 0 ? QPen(PenColor, PenWidth, PenStyle) : QPen(Qt::NoPen));
    p.drawRect(r);
}
