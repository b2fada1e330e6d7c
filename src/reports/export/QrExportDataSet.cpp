/*
 * Turns the data set behind a report's export window into a file in one of five table formats, by
 * two paths. The copy path (SetExportDataBase) walks the source unfiltered with its signals
 * blocked, copies its exportable fields into the in-memory table shown by the grid, drops columns
 * with no values, asks for a file and streams that table through a writer. The direct path
 * (btSaveClick, then SaveDoc) streams the filtered source's rows straight into a writer. Both
 * paths collect writer output into pieces of about kChunk bytes, write them to an AtomicFile and
 * commit only after End. TSourceWalk and TMainWindowHidden are scope guards whose destructors put
 * the source and the main window back on every way out.
 */
#include "reports/export/QrExportDataSet.h"
#include "platform/AtomicFile.h"
#include "platform/data/DataSource.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "platform/MemTable.h"
#include "platform/OverrideCursor.h"
#include "reports/export/ExportFields.h"
#include "reports/Log.h"
#include "shell/fmain.h"
#include "shell/QrSlave.h"
#include <QAbstractTableModel>
#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <optional>

using platform::FieldType;
using platform::MemRow;

namespace {

// Rows go to the file in pieces of about this size.
constexpr qsizetype kChunk = 1 << 16;

// The main window is hidden for the object's life and shown again on every way out.
class TMainWindowHidden {
public:
    explicit TMainWindowHidden(bool hide)
    {
        // Only a main window that is visible is hidden and remembered, so the destructor shows
        // again just what this object hid.
        if (QWidget* main = shell::frmMain(); hide && main && main->isVisible()) {
            FMain = main;
            main->hide();
        }
    }
    ~TMainWindowHidden()
    {
        if (FMain)
            FMain->show();
    }
    TMainWindowHidden(const TMainWindowHidden&) = delete;
    TMainWindowHidden& operator=(const TMainWindowHidden&) = delete;

private:
    // A QPointer turns null if the widget is deleted meanwhile, so the destructor never shows a
    // freed window.
    QPointer<QWidget> FMain;
};

// While the source is walked: its views and detail data sets are not told of every row, and the
// copy export reads it unfiltered; afterwards its filter is back and they follow its current row.
class TSourceWalk {
public:
    explicit TSourceWalk(TDataSet& source) : FSource(source)
    {
        // An inactive source is opened here; the destructor leaves it open.
        if (!FSource.Active())
            FSource.Open();
        // The earlier blocking state is kept so the destructor restores it instead of unblocking a
        // source that was already blocked.
        FBlocked = FSource.blockSignals(true);
    }
    // Moves to the first row, with the filter off when unfiltered.
    void Begin(bool unfiltered)
    {
        // FFiltered is true only when this walk turned a filter off, so a source that was
        // unfiltered to begin with is never filtered afterwards.
        FFiltered = unfiltered && FSource.Filtered();
        if (FFiltered)
            FSource.SetFiltered(false);
        FSource.First();
    }
    ~TSourceWalk()
    {
        // Signals are unblocked first, so the filter change or the AfterScroll below actually
        // reaches the views and detail data sets.
        FSource.blockSignals(FBlocked);
        // A destructor must not throw (it would end the program during unwinding), so any failure
        // while restoring is logged and dropped.
        try {
            if (FFiltered)
                FSource.SetFiltered(true);
            else
                emit FSource.AfterScroll(&FSource);
            // However the walk ended, nobody reads on.
            FSource.FinishStatement();
        } catch (...) {
            platform::LogDropped(lcReports, "export: data set not restored");
        }
    }
    TSourceWalk(const TSourceWalk&) = delete;
    TSourceWalk& operator=(const TSourceWalk&) = delete;

private:
    TDataSet& FSource;
    bool FFiltered = false;
    bool FBlocked = false;
};

// Field names of a copy: unique ignoring case (a join may repeat one), never empty.
QString UniqueName(QString name, QStringList& taken)
{
    // A blank name gets a number one past the names taken so far: with two taken, it becomes
    // Pole3.
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Pole%1").arg(taken.size() + 1);
    QString unique = name;
    // The suffix is always added to the base name: with "ID" and "id_1" taken, "id" tries "id_1",
    // then becomes "id_2".
    for (int n = 1; taken.contains(unique, Qt::CaseInsensitive); ++n)
        unique = name + QLatin1Char('_') + QString::number(n);
    taken << unique;
    return unique;
}

// The exportable fields of a data set as columns, with their field indices.
QVector<TExportColumn> ExportColumns(const TDataSet& source, QVector<int>& indices)
{
    QVector<TExportColumn> columns;
    QStringList taken;
    for (int i = 0; i < source.FieldCount(); ++i) {
        const TField* field = source.Fields(i);
        if (!IsExportableField(*field))
            continue;
        TExportColumn column{UniqueName(field->FieldName(), taken), ExportFieldType(field->DataType()), field->Size(),
                             ExportDisplayFormat(field->DataType())};
        // indices runs parallel to columns: indices[c] is the source field read for column c,
        // since skipped fields make the two positions differ.
        indices << i;
        columns << column;
    }
    return columns;
}

// Only name, type and size go into the table definition; DisplayFormat stays with the
// TExportColumn.
platform::FieldDef DefOf(const TExportColumn& column)
{
    platform::FieldDef def;
    def.name = column.Name;
    def.type = column.Type;
    def.size = column.Size;
    return def;
}

// A field's value in its column's stored form; one that does not convert (a text in a number
// column of a loosely typed database) stays as its text rather than being lost.
QVariant CellValue(const platform::FieldDef& def, const QVariant& raw)
{
    try {
        // Only a MemTableError is caught: a text "abc" read for a number column is kept as the
        // QString "abc"; any other exception passes on.
        return platform::toFieldValue(def, raw);
    } catch (const platform::MemTableError&) {
        return raw.toString();
    }
}

// Asks for the file to write: the name carries the extension of the type chosen.
QString AskExportFile(QWidget* parent, const QString& fileName, const QString& filter, int* filterIndex = nullptr)
{
    return platform::getSaveFileName(parent, QString(), fileName, filter, filterIndex);
}

void OpenExported(const QString& fileName)
{
    if (!platform::openDocument(fileName))
        qCWarning(lcReports) << "no program opened" << fileName;
}

// What the copy export writes for a format.
struct TCopyTarget {
    const char* fileName;
    const char* filter; // its first extension is added to a name without it
    TExportFileKind kind;
    bool titles;           // the grid's fixed row is written by the RTF and Excel writers only
    bool overActiveWindow; // the dialog opens over the application's active window
    bool hideMainWindow;
};

const TCopyTarget* CopyTarget(TDataBaseExportFormat format)
{
    using K = TExportFileKind;
    // Order matters only for the indices used in the switch below; HTML and CSV are written
    // without a title row.
    static const TCopyTarget targets[] = {
        {"docExport.rtf", "Format rtf (*.rtf)|*.rtf|", K::Rtf, true, false, false},
        {"xlsExport.xls", "MS Excel (*.xls)|*.xls|", K::Spreadsheet, true, false, true},
        {"htmlExport.html", "Format HTML(*.html)|*.html", K::Html, false, true, false},
        {"csvExport.csv", "Format CSV (*.csv;*.txt)|*.csv;*.txt", K::Csv, false, false, false},
        {"xmlExport.xml", "XML files (*.xml)|*.xml", K::Xml, true, false, false},
    };
    // DOC shares the RTF target and native XLS the spreadsheet one; every other format gets
    // nullptr, which SetExportDataBase treats as nothing to do.
    switch (format) {
    case dbDocFormat:
    case dbRtfFormat: return &targets[0];
    case dbXlsFormat:
    case dbNativeXlsFormat: return &targets[1];
    case dbHtmlFormat: return &targets[2];
    case dbCsvFormat: return &targets[3];
    case dbXmlFormat: return &targets[4];
    default: return nullptr;
    }
}

// The local copy as the grid shows it.
class TLocalCopyModel : public QAbstractTableModel {
public:
    TLocalCopyModel(const TQrExportDataSetForm& form, platform::MemTable& table)
        : QAbstractTableModel(&table), FForm(form), FTable(table)
    {
        // Any data change resets the whole model, since rows and columns may have been replaced.
        connect(&table, &platform::MemTable::dataChanged, this, [this] {
            beginResetModel();
            endResetModel();
        });
    }
    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : int(FTable.data().rows.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : FTable.fieldCount(); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Cells format by FLocalColumns, which Feed and CopyToExportDataSet keep parallel to the
        // table's fields; a column beyond it shows nothing.
        if (role != Qt::DisplayRole || index.column() >= FForm.LocalColumns().size())
            return {};
        return ExportCellText(FForm.LocalColumns().at(index.column()),
                              FTable.data().rows.at(size_t(index.row())).value(index.column()),
                              TFormatSettings::Current());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section < FTable.fieldCount())
            return FTable.fieldDefs().at(section).name;
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    const TQrExportDataSetForm& FForm;
    platform::MemTable& FTable;
};

} // namespace

// Only the data source and the empty local table are made here; the grid and button wait for
// SaveButton.
TQrExportDataSetForm::TQrExportDataSetForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("QrExportDataSetForm"));
    setWindowTitle(QStringLiteral("QrExportDataSetForm"));
    resize(654, 422);
    dsExport = new TDataSource(this);
    dsExport->SetName(QStringLiteral("dsExport"));
    qrLocalExportDataBase = new platform::MemTable(QStringLiteral("qrLocalExportDataBase"), this);
}

TQrExportDataSetForm::~TQrExportDataSetForm() = default;

QPushButton* TQrExportDataSetForm::SaveButton()
{
    // A second call returns the existing button, so the widgets and layout are built once.
    if (btSave)
        return btSave;
    DBAdvExportGrid = new QTableView(this);
    DBAdvExportGrid->setObjectName(QStringLiteral("DBAdvExportGrid"));
    DBAdvExportGrid->setModel(new TLocalCopyModel(*this, *qrLocalExportDataBase));
    btSave = new QPushButton(QStringLiteral("btSave"), this);
    btSave->setObjectName(QStringLiteral("btSave"));
    connect(btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBAdvExportGrid);
    layout->addWidget(btSave, 0, Qt::AlignLeft);
    return btSave;
}

void TQrExportDataSetForm::showEvent(QShowEvent* event)
{
    // The widgets are built before the base class shows the window, so it appears with its grid.
    SaveButton();
    QWidget::showEvent(event);
}

void TQrExportDataSetForm::Feed(TDataSet* dataSet)
{
    // The table is closed and the columns cleared before the null check, so a null data set leaves
    // the window empty.
    qrLocalExportDataBase->close();
    FLocalColumns.clear();
    if (!dataSet)
        return;
    EnsureFieldDefs(*dataSet);
    dsExport->SetDataSet(dataSet);
    qrLocalExportDataBase->clearFields();
    QStringList taken;
    // Every field definition is taken, exportable or not, with names made unique and no display
    // format.
    for (const TDataSet::TFieldDefinition& def : dataSet->FieldDefs()) {
        const TExportColumn column{UniqueName(def.Name, taken), ExportFieldType(def.DataType), def.Size, {}};
        qrLocalExportDataBase->addField(DefOf(column));
        FLocalColumns << column;
    }
    // A table with no fields is left uncreated.
    if (qrLocalExportDataBase->fieldCount() > 0)
        qrLocalExportDataBase->createDataSet();
}

bool TQrExportDataSetForm::CopyToExportDataSet(TDataSet& source, bool progressDialog)
{
    // The optional lets the walk end at reset below, restoring the source before the copy is
    // trimmed, while an early return still restores it through the destructor.
    std::optional<TSourceWalk> walk(std::in_place, source);
    // The copy reads every row, ignoring the source's filter.
    walk->Begin(true);
    QVector<int> indices;
    QVector<TExportColumn> columns = ExportColumns(source, indices);
    platform::MemTableData copy;
    for (int c = 0; c < columns.size(); ++c) {
        // Memos become text fields of 512 characters; their texts are kept whole.
        const QString type = source.Fields(indices.at(c))->DataType();
        if (type.compare(QLatin1String("Memo"), Qt::CaseInsensitive) == 0
            || type.compare(QLatin1String("FmtMemo"), Qt::CaseInsensitive) == 0) {
            columns[c].Type = FieldType::String;
            columns[c].Size = 512;
        }
        copy.fields << DefOf(columns.at(c));
    }

    std::optional<QProgressDialog> progress;
    // RecordCount is read after Begin, so it counts the unfiltered rows the loop walks.
    const int count = progressDialog ? source.RecordCount() : 0;
    if (progressDialog) {
        progress.emplace(QStringLiteral("0%  Completed"), QStringLiteral("Anuluj"), 0, 100);
        progress->setWindowModality(Qt::ApplicationModal);
        progress->setMinimumDuration(0);
        progress->setValue(0);
    }
    int percent = 0;
    for (int row = 1; !source.Eof(); ++row) {
        MemRow values(columns.size());
        for (int c = 0; c < columns.size(); ++c)
            values[c] = CellValue(copy.fields.at(c), source.FieldValue(indices.at(c)));
        copy.rows.push_back(std::move(values));
        // The label changes only when the whole percent does: with 400 rows, rows 1 to 3 give 0
        // and row 4 gives 1; min caps it at 100 when more rows come than were counted.
        if (progress && count > 0 && row * 100 / count != percent) {
            percent = std::min(100, row * 100 / count);
            progress->setLabelText(QString::number(percent) + QStringLiteral("% ") + QStringLiteral(" Completed"));
            progress->setValue(percent);
        }
        // A cancel returns before FLocalColumns or the local table are touched, so the grid keeps
        // its earlier contents.
        if (progress && progress->wasCanceled())
            return false;
        source.Next();
    }
    walk.reset();
    progress.reset();

    // Empty columns are left out of the copy.
    platform::MemTableData kept;
    QVector<int> keep;
    FLocalColumns.clear();
    for (int c = 0; c < columns.size(); ++c)
        if (!IsExportColumnEmpty(copy, c)) {
            keep << c;
            kept.fields << copy.fields.at(c);
            FLocalColumns << columns.at(c);
        }
    kept.rows.reserve(copy.rows.size());
    for (MemRow& row : copy.rows) {
        MemRow values(keep.size());
        for (int k = 0; k < keep.size(); ++k)
            values[k] = std::move(row[keep.at(k)]);
        kept.rows.push_back(std::move(values));
    }
    qrLocalExportDataBase->setData(std::move(kept));
    return true;
}

void TQrExportDataSetForm::WriteLocalCopy(TExportFileKind kind, const QString& fileName, bool titles)
{
    const std::unique_ptr<TExportWriter> writer = MakeExportWriter(kind, TFormatSettings::Current());
    platform::AtomicFile file(fileName);
    // Begin's output is taken together with the first row's, or, for an empty table, with End's
    // below.
    writer->Begin(FLocalColumns, titles);
    QByteArray pending;
    for (const MemRow& row : qrLocalExportDataBase->data().rows) {
        writer->Row(row);
        pending += writer->Take();
        // Bytes gather until at least kChunk (65536) are pending, then go to the file in one
        // write.
        if (pending.size() >= kChunk)
            file.write(std::exchange(pending, QByteArray()));
    }
    writer->End();
    file.write(pending + writer->Take());
    // Commit is reached only after End's bytes are written; an exception on the way leaves it
    // uncalled.
    file.commit();
}

bool TQrExportDataSetForm::SetExportDataBase(TDataBaseExportFormat DataBaseExportFormat, QWidget* ActiveFormHandle,
                                             bool ProgressDialog)
{
    const TCopyTarget* target = CopyTarget(DataBaseExportFormat);
    TDataSet* source = dsExport->DataSet();
    // These early returns are the only ways out that leave the window open; every later path
    // reaches close.
    if (!target || !source)
        return false;
    bool written = false;
    try {
        bool copied = false;
        {
            // The braces limit the wait cursor to the copy, so it is gone while the file dialog is
            // open.
            const OverrideCursor wait;
            copied = CopyToExportDataSet(*source, ProgressDialog);
        }
        QString fileName;
        // A cancelled copy leaves the name empty, as does a cancelled dialog, so nothing is
        // written in either case.
        if (copied)
            fileName = AskExportFile(target->overActiveWindow ? QApplication::activeWindow() : ActiveFormHandle,
                                     QString::fromLatin1(target->fileName), QString::fromLatin1(target->filter));
        if (!fileName.isEmpty()) {
            {
                const OverrideCursor wait;
                // The guards go in reverse order: the main window (hidden for the spreadsheet
                // target only) comes back before the cursor does, and both before the file is
                // opened.
                const TMainWindowHidden hidden(target->hideMainWindow);
                WriteLocalCopy(target->kind, fileName, target->titles);
            }
            // Set only once WriteLocalCopy has returned without throwing.
            written = true;
            OpenExported(fileName);
        }
    } catch (...) {
        shell::ReportException();
    }
    close();
    return written;
}

void TQrExportDataSetForm::btSaveClick()
{
    // Kinds follow the filter list, which is 1-based: index 1 (Word) writes RTF and the starting
    // index 2 preselects Excel.
    static const TExportFileKind kinds[] = {TExportFileKind::Rtf, TExportFileKind::Spreadsheet, TExportFileKind::Html,
                                            TExportFileKind::Csv, TExportFileKind::Xml};
    try {
        int filterIndex = 2;
        const QString fileName = AskExportFile(
            this, QStringLiteral("DBGridExport.doc"),
            QStringLiteral("MS Word (*.doc)|*.doc|MS Excel (*.xls)|*.xls|HTML (*.htm;*.html)|*.htm;"
                           "*.html|CSV (*.csv;*.txt)|*.csv;*.txt|XML files (*.xml)|*.xml"),
            &filterIndex);
        // An index outside 1 to 5 is rejected before it indexes kinds.
        if (fileName.isEmpty() || filterIndex < 1 || filterIndex > 5)
            return;
        if (SaveDoc(kinds[filterIndex - 1], fileName))
            OpenExported(fileName);
    } catch (...) {
        shell::ReportException();
    }
}

namespace {

// The exporter's progress in the dialog; false when the user cancelled.
bool DoExportProgress(QProgressDialog& dialog, int min, int max, int position)
{
    dialog.setRange(min, max);
    // The percentage is shown only for a non-zero maximum, avoiding a division by zero.
    if (max != 0)
        dialog.setLabelText(QStringLiteral("Export danych : (%1%)").arg(qRound(100.0 * position / max)));
    dialog.setValue(position);
    const bool cancelled = dialog.wasCanceled();
    // The dialog hides at the last position as well as on cancel.
    if (cancelled || position >= max)
        dialog.hide();
    return !cancelled;
}

} // namespace

bool TQrExportDataSetForm::SaveDoc(TExportFileKind kind, const QString& fileName)
{
    TDataSet* source = dsExport->DataSet();
    if (!source)
        return false;
    const OverrideCursor wait;
    // Begin(false) keeps the source's filter, so only the rows the user sees are written,
    // including columns with no values.
    TSourceWalk walk(*source);
    walk.Begin(false);
    QVector<int> indices;
    const QVector<TExportColumn> columns = ExportColumns(*source, indices);
    const int count = source->RecordCount();

    // The range is 0 to the filtered count; an empty source gives 0 to 0.
    QProgressDialog progress(QString(), QString(), 0, count);
    progress.setWindowTitle(QStringLiteral("Export danych do Excel'a"));
    progress.setCancelButton(nullptr);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.show();

    const std::unique_ptr<TExportWriter> writer = MakeExportWriter(kind, TFormatSettings::Current());
    platform::AtomicFile file(fileName);
    writer->Begin(columns, true);
    QByteArray pending;
    // -1 matches no computed percentage, so the first row always reports progress.
    int percent = -1;
    for (int row = 1; !source->Eof(); ++row) {
        MemRow values(columns.size());
        for (int c = 0; c < columns.size(); ++c)
            values[c] = CellValue(DefOf(columns.at(c)), source->FieldValue(indices.at(c)));
        writer->Row(values);
        pending += writer->Take();
        if (pending.size() >= kChunk)
            file.write(std::exchange(pending, QByteArray()));
        // With 250 rows, row 5 gives 2; with a count of 0 each row gives 100, and the position
        // passed is capped at count so it never exceeds the range.
        const int now = count > 0 ? std::min(100, row * 100 / count) : 100;
        if (now != percent) {
            percent = now;
            if (!DoExportProgress(progress, 0, count, std::min(row, count)))
                return false;
        }
        source->Next();
    }
    writer->End();
    file.write(pending + writer->Take());
    file.commit();
    progress.hide();
    return true;
}

void RegisterExportWindow()
{
    // The report argument is unused; each report gets its own new window.
    TQuickRep::SetExportWindowFactory(
        [](TQuickRep&) -> std::unique_ptr<TQRExportWindow> { return std::make_unique<TQrExportDataSetForm>(); });
}
