// The new-report wizard: the kind of report (empty, bands, one data source, master/detail, an
// opened report or template), the bands wanted, the master (and detail) data source made with the
// data-source wizard and the fields to place; CreateReport then builds the report.
#pragma once
#include "GUI/FormBars.h"
#include <QDialog>
#include <memory>

class QAbstractButton;
class QListWidget;
class QPushButton;
class TDataSet;
class TDataSource;
class TQRCustomBand;
class TQuickRepExt;
class TWizardLogos;

class TfrmRepKreator : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRepKreator(QWidget* parent = nullptr);
    ~TfrmRepKreator() override;

    // Report kind (0 empty ... 5 template); 255 none chosen.
    quint8 iClickedFlag = 255;
    TDataSet* dsMaster = nullptr;
    TDataSet* dsDetail = nullptr;
    // The file chosen when the kind opens a report or template.
    QString FileName;

    // The report the choices describe; nullptr after a failure (the user has been told). The data
    // sources pass into it.
    std::unique_ptr<TQuickRepExt> CreateReport();

    // Commands of the bars.
    void ChooseKind(quint8 kind);
    void ButtonNext();
    void ButtonBack();
    void ButtonCancel();
    // The data-source wizard for the master (false) or the detail (true).
    void DataSourceStep(bool detail);
    // Moves the item (a field) to the end of its partner list.
    void MoveField(QListWidget* from, int row);

    gui::FormBarHost host;
    QWidget* tsQRKind = nullptr;
    QWidget* tsQRElems = nullptr;
    QWidget* tsMaster = nullptr;
    QWidget* tsDetail = nullptr;
    // The logo pictures of the first page; they follow every page change.
    TWizardLogos* Logos = nullptr;
    QAbstractButton* cbColHeader = nullptr;
    QAbstractButton* cbDetail = nullptr;
    QAbstractButton* cbPageHeader = nullptr;
    QAbstractButton* cbTitle = nullptr;
    QAbstractButton* cbPageFootre = nullptr;
    QListWidget* lbMasterFields = nullptr;
    QListWidget* lbQRMasterFields = nullptr;
    QListWidget* lbDetailFields = nullptr;
    QListWidget* lbQRDetailFields = nullptr;
    QPushButton* bbMaster = nullptr;
    QPushButton* bbCreateDetail = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowPage(QWidget* page);
    QListWidget* Partner(QListWidget* list) const;
    // Places the chosen fields on the band; returns "NAME (type)" of each field no control shows.
    QStringList PlaceFields(TQuickRepExt& report, TQRCustomBand* band, TDataSet* dataSet, const QListWidget* fields);

    std::unique_ptr<TDataSet> FMaster;
    std::unique_ptr<TDataSet> FDetail;
    std::unique_ptr<TDataSource> FDetailLink;
};

// Asks for a new report with the wizard; the report (nullptr when cancelled or failed) and the
// caption its window gets when it opened a file (empty otherwise).
std::unique_ptr<TQuickRepExt> RunNewReportWizard(QWidget* parent, QString& fileCaption);
