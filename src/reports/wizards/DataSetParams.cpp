// The data-source wizard's parameter page: one row per parameter of the SQL text, its type chosen
// from four, its value typed (digits only for numbers) or picked from the calendar (dates); the
// values go into the query's parameters when the data source is made.
#include "platform/data/ADODataSet.h"
#include "platform/data/SqlParameters.h"
#include "query/VisualQuery.h"
#include "reports/wizards/DataSetForm.h"
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Column order of dbgParams. BuildParamsPage sizes the columns by these values, and the signal
// handlers compare a column with ColValue to tell value edits from the rest.
enum ParamColumn { ColNr, ColName, ColType, ColValue };

// The short date format of the system, always with four digits of the year.
QString ShortDateFormat()
{
    // Dates are written and read in this format so that the four-digit year survives a round trip.
    // A short format such as "dd.MM.yy" becomes "dd.MM.yyyy"; a format that already has "yyyy" is
    // kept as it is.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QDate ParseDate(const QString& text)
{
    // The display format is tried first, because CalendarChosen and GetDataParams write values
    // that way; ISO form is the fallback. When neither matches, the result is an invalid QDate,
    // and every caller tests it with isValid.
    QDate date = QDate::fromString(text.trimmed(), ShortDateFormat());
    if (!date.isValid())
        date = QDate::fromString(text.trimmed(), Qt::ISODate);
    return date;
}

// The value cell's editor takes only what the row's type allows.
class TParamValueDelegate : public QStyledItemDelegate {
public:
    // The delegate is parented to the form, so it lives as long as the grid it serves.
    explicit TParamValueDelegate(TfrmDataSet* form) : QStyledItemDelegate(form), FForm(form) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // If the default editor is not a line edit, nullptr is returned and the cell gets no
        // editor.
        auto* editor = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
        if (!editor)
            return nullptr;
        const int row = index.row();
        // The row's type is found by probing ParamKeyAccepted with sample keys. Only text accepts
        // 'x', and only a float accepts '.'. Every other row gets the integer pattern, but
        // ParamCellClicked makes date and untyped cells non-editable.
        if (FForm->ParamKeyAccepted(row, u'x')) // text: anything
            return editor;
        const QString pattern = FForm->ParamKeyAccepted(row, u'.') ? QStringLiteral("[-.0-9]*")
                                                                   : QStringLiteral("[-0-9]*");
        // The pattern limits only which characters may be typed. Text such as "1-2" passes here,
        // and ApplyParamValues then sets a null value because it does not convert.
        editor->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), editor));
        return editor;
    }

private:
    TfrmDataSet* FForm;
};

} // namespace

// The position in this list is the type code (0 integer, 1 float, 2 text, 3 date) used by
// ParamTypeIndex, ParamKeyAccepted, GetDataParams and ApplyParamValues. TYPE_NAME stores these
// strings and is matched by text, so a renamed entry no longer matches stored rows.
const QStringList& TfrmDataSet::ParamTypeNames()
{
    static const QStringList names{QStringLiteral("Liczba całkowita"), QStringLiteral("Liczba zmiennoprzecinkowa"),
                                   QStringLiteral("Tekst"), QStringLiteral("Data")};
    return names;
}

// Every value is kept as text whatever its type and is converted only in ApplyParamValues. The
// record order is the grid row order, because ParamTypeIndex and SetParamValue use the grid row as
// the record position.
void TfrmDataSet::CreateParamTable()
{
    tblParamsType.clearFields();
    tblParamsType.addField(QStringLiteral("PARAM_NR"), platform::FieldType::Integer);
    tblParamsType.addField(QStringLiteral("TYPE_NAME"), platform::FieldType::String, 50);
    tblParamsType.addField(QStringLiteral("PARAM_NAME"), platform::FieldType::String, 50);
    tblParamsType.addField(QStringLiteral("PARAM_VALUE"), platform::FieldType::String, 50);
    tblParamsType.createDataSet();
}

void TfrmDataSet::BuildParamsPage()
{
    tsParams = new QWidget;
    tsParams->setObjectName(QStringLiteral("tsParams"));
    auto* layout = new QVBoxLayout(tsParams);
    layout->addWidget(new QLabel(QStringLiteral("Parametry zapytania:"), tsParams));
    // Four columns, in ParamColumn order.
    dbgParams = new QTableWidget(0, 4, tsParams);
    dbgParams->setObjectName(QStringLiteral("dbgParams"));
    dbgParams->setHorizontalHeaderLabels({QStringLiteral("Lp."), QStringLiteral("Nazwa parametru"),
                                          QStringLiteral("Typ parametru"), QStringLiteral("Wartość parametru")});
    dbgParams->verticalHeader()->hide();
    dbgParams->setColumnWidth(ColNr, 40);
    dbgParams->setColumnWidth(ColName, 180);
    dbgParams->setColumnWidth(ColType, 190);
    dbgParams->setColumnWidth(ColValue, 200);
    dbgParams->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgParams->setItemDelegateForColumn(ColValue, new TParamValueDelegate(this));
    layout->addWidget(dbgParams, 1);
    // The button and the calendar are children of the viewport, so their geometry uses viewport
    // coordinates, the same coordinates visualItemRect gives in ParamCellClicked.
    sbSetValue = new QToolButton(dbgParams->viewport());
    sbSetValue->setText(QStringLiteral("..."));
    sbSetValue->hide();
    mcDate = new QCalendarWidget(dbgParams->viewport());
    mcDate->hide();
    connect(sbSetValue, &QToolButton::clicked, this, [this] { ShowCalendar(); });
    // A double click (or Enter) writes the date, and so does leaving the calendar; a single click only picks.
    connect(mcDate, &QCalendarWidget::activated, this, [this] { CalendarChosen(); });
    // The date is written when focus moves from the calendar to another widget of the application.
    // The connection uses mcDate as its context, so it ends when the calendar is destroyed.
    FCalendarFocus = connect(qApp, &QApplication::focusChanged, mcDate, [this](QWidget* from, QWidget* to) {
        const auto inCalendar = [this](QWidget* w) { return w && (w == mcDate || mcDate->isAncestorOf(w)); };
        if (mcDate->isVisible() && inCalendar(from) && to && !inCalendar(to)) // not when the window goes inactive
            CalendarChosen();
    });
    // Both mouse clicks and keyboard moves refresh the row's editability and the date button.
    connect(dbgParams, &QTableWidget::cellClicked, this,
            [this](int row, int column) { ParamCellClicked(row, column); });
    connect(dbgParams, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { ParamCellClicked(row, column); });
    // FFillingParams keeps FillParamGrid's setItem calls from writing back into the table. The
    // other program-made changes block the grid's signals instead.
    connect(dbgParams, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!FFillingParams && column == ColValue)
            SetParamValue(row, dbgParams->item(row, column)->text());
    });
    host.pcMain->addTab(tsParams, QString());
}

bool TfrmDataSet::BuildParamTable()
{
    // SetParams becomes true when the SQL has any parameter, or later when a type or value is set.
    // ApplyParamValues does nothing while it is false.
    SetParams = false;
    tblParamsType.emptyDataSet();
    // Every call starts from an empty table: rows are numbered from 1 and have no type or value.
    // Only values from the builder and from the edited data source carry over.
    const QStringList names = DistinctParameterNames(ScanSqlParameters(memSQL->toPlainText()).names);
    for (int i = 0; i < names.size(); ++i) {
        tblParamsType.appendRecord({i + 1, QVariant(), names.at(i), QVariant()});
        SetParams = true;
    }
    // Values the builder holds, then those of the data source being edited.
    for (const query::TSQLParam& p : atVisualQuery1->MetaSQL().Params)
        if (!p.Value.isEmpty()
            && tblParamsType.locate({QStringLiteral("PARAM_NAME")}, {p.Name}, platform::MemTable::CaseInsensitive)) {
            // locate made the matching row current, so edit and post change that row. A builder
            // value for a name absent from the SQL is dropped.
            tblParamsType.edit();
            tblParamsType.setValue(QStringLiteral("PARAM_VALUE"), p.Value);
            tblParamsType.post();
        }
    // The edited data source is read after the builder, so its types and values win where both
    // have one.
    if (DataSetEdited && fdataset)
        GetDataParams(fdataset);
    FillParamGrid();
    return !names.isEmpty();
}

void TfrmDataSet::GetDataParams(TDataSet* dataSet)
{
    // Only ADO queries carry parameters. For a table the rows stay as they are.
    const auto* query = qobject_cast<const TADOQuery*>(dataSet);
    if (!query)
        return;
    const TParameters* params = query->Parameters();
    for (int i = 0; i < params->Count(); ++i) {
        const TParameter* p = params->Items(i);
        // Parameters that the current SQL no longer names are skipped.
        if (!tblParamsType.locate({QStringLiteral("PARAM_NAME")}, {p->Name()}, platform::MemTable::CaseInsensitive))
            continue;
        // Each field type maps to a ParamTypeNames index; for example, ftBCD gives 1. Any other
        // type leaves TYPE_NAME empty, so the row takes no typed value until a type is chosen.
        int type = -1;
        switch (p->DataType()) {
        case DB::ftSmallint:
        case DB::ftInteger:
        case DB::ftWord:
        case DB::ftLargeint: type = 0; break;
        case DB::ftFloat:
        case DB::ftCurrency:
        case DB::ftBCD: type = 1; break;
        case DB::ftString:
        case DB::ftWideString: type = 2; break;
        case DB::ftDate:
        case DB::ftDateTime: type = 3; break;
        default: break;
        }
        tblParamsType.edit();
        if (type >= 0)
            tblParamsType.setValue(QStringLiteral("TYPE_NAME"), ParamTypeNames().at(type));
        const QVariant value = p->Value();
        // Dates are stored in ShortDateFormat so that ShowCalendar and ApplyParamValues can parse
        // them back. A null value keeps the builder's value.
        if (type == 3 && value.canConvert<QDate>() && value.toDate().isValid())
            tblParamsType.setValue(QStringLiteral("PARAM_VALUE"), value.toDate().toString(ShortDateFormat()));
        else if (!value.isNull())
            tblParamsType.setValue(QStringLiteral("PARAM_VALUE"), value.toString());
        tblParamsType.post();
    }
}

void TfrmDataSet::FillParamGrid()
{
    // The flag is held for the whole refill, so cellChanged and the combos' signals do not write
    // back into the table.
    FFillingParams = true;
    dbgParams->setRowCount(tblParamsType.recordCount());
    int row = 0;
    // first() returns false on an empty table, and the grid then has zero rows.
    for (bool more = tblParamsType.first(); more && !tblParamsType.eof(); tblParamsType.next(), ++row) {
        const auto fixed = [](const QString& text) {
            auto* item = new QTableWidgetItem(text);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            return item;
        };
        dbgParams->setItem(row, ColNr, fixed(tblParamsType.asString(QStringLiteral("PARAM_NR"))));
        dbgParams->setItem(row, ColName, fixed(tblParamsType.asString(QStringLiteral("PARAM_NAME"))));
        auto* type = new QComboBox;
        type->addItems(ParamTypeNames());
        // An empty or unknown type gives index -1, so the combo shows no choice.
        type->setCurrentIndex(int(ParamTypeNames().indexOf(tblParamsType.asString(QStringLiteral("TYPE_NAME")))));
        // The row is captured by value. This is valid because each refill makes new combos for the
        // new rows.
        connect(type, &QComboBox::currentTextChanged, this, [this, row](const QString& text) {
            if (!FFillingParams)
                SetParamType(row, text);
        });
        dbgParams->setCellWidget(row, ColType, type);
        dbgParams->setItem(row, ColValue, new QTableWidgetItem(tblParamsType.asString(QStringLiteral("PARAM_VALUE"))));
        // RowHeight ends as the height of the last row; with no rows it keeps its earlier value.
        RowHeight = dbgParams->rowHeight(row);
    }
    // This runs once every row exists. The date button it may show is hidden again just below,
    // until the next click.
    for (int r = 0; r < dbgParams->rowCount(); ++r)
        ParamCellClicked(r, ColType); // sets the value cells' editability
    FFillingParams = false;
    sbSetValue->hide();
    mcDate->hide();
}

int TfrmDataSet::ParamTypeIndex(int row) const
{
    // The row is read by position instead of moving the current record, so the method can stay
    // const and the cursor is left alone. It returns -1 for an out-of-range row or an empty or
    // unknown type.
    if (row < 0 || row >= tblParamsType.recordCount())
        return -1;
    const platform::MemTableData& data = tblParamsType.data();
    const int field = tblParamsType.fieldIndex(QStringLiteral("TYPE_NAME"));
    return int(ParamTypeNames().indexOf(data.rows.at(row).at(field).toString()));
}

bool TfrmDataSet::ParamKeyAccepted(int row, QChar key) const
{
    switch (ParamTypeIndex(row)) {
    case 0: return key == u'-' || (key >= u'0' && key <= u'9');
    case 1: return key == u'-' || key == u'.' || (key >= u'0' && key <= u'9');
    case 2: return true;
    default: return false; // dates come from the calendar; a row without a type takes nothing
    }
}

void TfrmDataSet::SetParamType(int row, const QString& typeName)
{
    if (row < 0 || row >= tblParamsType.recordCount())
        return;
    // The grid row is used as the record position. This holds because FillParamGrid lays the rows
    // out in record order.
    tblParamsType.moveTo(row);
    tblParamsType.edit();
    // A type that is none of the four is cleared.
    tblParamsType.setValue(QStringLiteral("TYPE_NAME"), ParamTypeNames().contains(typeName) ? typeName : QString());
    tblParamsType.post();
    SetParams = true;
    // Signals are blocked so that the combo's currentTextChanged does not call SetParamType again.
    if (auto* combo = qobject_cast<QComboBox*>(dbgParams->cellWidget(row, ColType))) {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(int(ParamTypeNames().indexOf(typeName)));
    }
    // The value text is kept when the type changes. For example, "12" under a date type fails
    // ParseDate, and ApplyParamValues then sets null.
    ParamCellClicked(row, ColType);
}

void TfrmDataSet::SetParamValue(int row, const QString& value)
{
    if (row < 0 || row >= tblParamsType.recordCount())
        return;
    tblParamsType.moveTo(row);
    tblParamsType.edit();
    tblParamsType.setValue(QStringLiteral("PARAM_VALUE"), value);
    tblParamsType.post();
    SetParams = true;
    // The cell is rewritten only when it differs, as it does when CalendarChosen calls this
    // method. The grid is blocked so that cellChanged does not re-enter this method.
    if (QTableWidgetItem* item = dbgParams->item(row, ColValue); item && item->text() != value) {
        const QSignalBlocker block(dbgParams);
        item->setText(value);
    }
}

void TfrmDataSet::ParamCellClicked(int row, int column)
{
    Q_UNUSED(column);
    // A negative row arrives from currentCellChanged when no cell is current.
    if (row < 0 || row >= dbgParams->rowCount())
        return;
    const int type = ParamTypeIndex(row);
    if (QTableWidgetItem* value = dbgParams->item(row, ColValue)) {
        // setFlags emits cellChanged; without the blocker, that signal would call SetParamValue.
        const QSignalBlocker block(dbgParams);
        // Typed only when the row has a type; a date is picked from the calendar.
        value->setFlags(type >= 0 && type != 3 ? value->flags() | Qt::ItemIsEditable
                                               : value->flags() & ~Qt::ItemIsEditable);
    }
    // Editability is set for any row, but the date button is placed only for the current row.
    if (dbgParams->currentRow() != row)
        return;
    if (type == 3) {
        const QRect cell = dbgParams->visualItemRect(dbgParams->item(row, ColValue));
        // The button is a square, as tall as the cell, at the cell's right edge. For a cell with
        // right edge 399 and height 20, it spans x 380 to 399.
        sbSetValue->setGeometry(cell.right() - cell.height() + 1, cell.top(), cell.height(), cell.height());
        sbSetValue->show();
        sbSetValue->raise();
    } else {
        sbSetValue->hide();
        mcDate->hide();
    }
}

void TfrmDataSet::ShowCalendar()
{
    const int row = dbgParams->currentRow();
    if (row < 0)
        return;
    // Text that does not parse opens the calendar on today.
    const QDate date = ParseDate(dbgParams->item(row, ColValue)->text());
    mcDate->setSelectedDate(date.isValid() ? date : QDate::currentDate());
    mcDate->adjustSize();
    const QSize size = mcDate->sizeHint();
    // The calendar is right-aligned to the button and kept at least at 0. It sits 3 px below the
    // button but is raised to fit the viewport: with a 300 px viewport, a 200 px calendar and the
    // button bottom at 150, top = min(153, 100) = 100.
    const int left = qMax(0, sbSetValue->geometry().right() - size.width());
    const int top = qMin(sbSetValue->geometry().bottom() + 3, qMax(0, dbgParams->viewport()->height() - size.height()));
    mcDate->setGeometry(left, top, size.width(), size.height());
    mcDate->show();
    mcDate->raise();
    // The calendar takes focus so that the focus watcher fires when the user leaves it.
    mcDate->setFocus();
}

void TfrmDataSet::CalendarChosen()
{
    const int row = dbgParams->currentRow();
    // The calendar is hidden first, so the focus change that hiding causes finds it invisible and
    // the watcher does not write the date a second time.
    mcDate->hide();
    if (row >= 0)
        SetParamValue(row, mcDate->selectedDate().toString(ShortDateFormat()));
}

void TfrmDataSet::ApplyParamValues(TDataSet* dataSet)
{
    auto* query = qobject_cast<TADOQuery*>(dataSet);
    // Nothing happens for tables, or when neither the SQL nor the user gave any parameter.
    if (!query || !SetParams)
        return;
    const platform::MemTableData& data = tblParamsType.data();
    const int typeField = tblParamsType.fieldIndex(QStringLiteral("TYPE_NAME"));
    const int nameField = tblParamsType.fieldIndex(QStringLiteral("PARAM_NAME"));
    const int valueField = tblParamsType.fieldIndex(QStringLiteral("PARAM_VALUE"));
    // Each parameter is found by its name in the query's own list; rows with no matching parameter
    // are skipped.
    for (const platform::MemRow& row : data.rows) {
        const int type = int(ParamTypeNames().indexOf(row.at(typeField).toString()));
        TParameter* p = query->Parameters()->FindParam(row.at(nameField).toString());
        if (type < 0 || !p)
            continue; // rows without a valid type are skipped
        const QString text = row.at(valueField).toString().trimmed();
        bool ok = false;
        switch (type) {
        case 0: {
            // Text that does not convert, such as "abc" or an empty string, gives a null value.
            const qlonglong v = text.toLongLong(&ok);
            p->SetDataType(DB::ftInteger);
            p->SetValue(ok ? QVariant(v) : QVariant());
            break;
        }
        case 1: {
            // A comma is taken as a decimal point, so "3,5" gives 3.5. Such values can come from
            // the builder or from the edited data source, since typing allows only '.'.
            const double v = QString(text).replace(u',', u'.').toDouble(&ok);
            p->SetDataType(DB::ftFloat);
            p->SetValue(ok ? QVariant(v) : QVariant());
            break;
        }
        case 2:
            p->SetDataType(DB::ftString);
            // Text is passed untrimmed; the other types convert the trimmed value.
            p->SetValue(row.at(valueField).toString());
            break;
        case 3: {
            const QDate date = ParseDate(text);
            p->SetDataType(DB::ftDateTime);
            // A date is sent as a datetime at midnight; text that does not parse gives null.
            p->SetValue(date.isValid() ? QVariant(QDateTime(date, QTime(0, 0))) : QVariant());
            break;
        }
        }
    }
}
