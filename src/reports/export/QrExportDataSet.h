// The data-set export window every report owns (created and freed with the report): it mirrors
// the report's main data set and exports it to a file, either through a local copy
// (SetExportDataBase) or straight from the data set (btSave). No command shows it.
#pragma once
#include "engine/model/QuickRep.h"
#include "reports/export/ExportWriters.h"
#include <QWidget>

class QPushButton;
class QShowEvent;
class QTableView;
class TDataSource;
namespace platform {
class MemTable;
}

enum TDataBaseExportFormat {
    dbXmlFormat,
    dbDocFormat,
    dbXlsFormat,
    dbHtmlFormat,
    dbCsvFormat,
    dbQrpFormat,
    dbWmfFormat,
    dbRtfFormat,
    dbPdfFormat,
    dbNativeXlsFormat,
    dbTxtFormat
};

class TQrExportDataSetForm : public QWidget, public TQRExportWindow {
    Q_OBJECT
public:
    explicit TQrExportDataSetForm(QWidget* parent = nullptr);
    ~TQrExportDataSetForm() override;

    // The local copy is closed; with a data set: it gets field definitions when it has none,
    // dsExport shows it and the local copy takes its definitions, created empty when there is one.
    void Feed(TDataSet* dataSet) override;

    // The copy export: the exportable, non-empty fields of dsExport's data set are copied to the
    // local copy (with a progress window when ProgressDialog), a file name is asked over
    // ActiveFormHandle and the copy is written in the format and opened. Formats without a
    // writer (qrp, wmf, pdf, txt) do nothing. True when a file was written; a failure is shown.
    bool SetExportDataBase(TDataBaseExportFormat DataBaseExportFormat, QWidget* ActiveFormHandle, bool ProgressDialog);
    // The direct export: asks for a file (the spreadsheet filter selected), writes dsExport's data
    // set by the chosen filter (1 Word, 2 Excel, 3 HTML, 4 CSV, 5 XML) and opens the file.
    void btSaveClick();
    // Writes the exportable fields of dsExport's data set with their titles, showing the
    // progress; false when cancelled (nothing written). Throws when the file cannot be written.
    bool SaveDoc(TExportFileKind kind, const QString& fileName);

    // Display formats of the local copy's columns, in field order.
    const QVector<TExportColumn>& LocalColumns() const { return FLocalColumns; }

    // The window's grid of the local copy and its save button, made when it is first shown (every
    // report owns the window, hardly any shows it); the button asks for them.
    QPushButton* SaveButton();

    TDataSource* dsExport = nullptr;
    platform::MemTable* qrLocalExportDataBase = nullptr;
    QTableView* DBAdvExportGrid = nullptr;
    QPushButton* btSave = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool CopyToExportDataSet(TDataSet& source, bool progressDialog);
    void WriteLocalCopy(TExportFileKind kind, const QString& fileName, bool titles);

    QVector<TExportColumn> FLocalColumns;
};

// Every report created afterwards gets its own export window.
void RegisterExportWindow();
