// The list of the data sources of the active designer's report: a new one is added with the
// data-source wizard, the chosen one removed with its master link and its details' links.
#pragma once
#include <QDialog>

class QPushButton;
class QTableWidget;
class TDataSet;
class TQuickRepExt;

class TfrmDataSoursList : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDataSoursList(QWidget* parent = nullptr);

    // Refills the grid from the active report (nothing changes without a designer).
    void GetDataSources();
    void sbInsertDSClick();
    void sbDeleteDSClick();
    void SpeedButton2Click();

    QWidget* pnMenu = nullptr;
    QPushButton* sbInsertDS = nullptr;
    QPushButton* sbDeleteDS = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QTableWidget* sgProps = nullptr;
};

// Takes the data source out of the report and frees it, with the link that makes it a detail and
// the links of its own details (which then read all their rows).
void RemoveReportDataSource(TQuickRepExt& report, TDataSet* dataSet);

// The window of the run while acDataSet shows it; nullptr otherwise.
TfrmDataSoursList* frmDataSoursList();
// acDataSet: the list, shown modally.
void ShowDataSourceList();
