/*
 * Lists the data sets of the active designer's report in a two-column grid of name and
 * description, and adds or removes them. Insert runs the data-source wizard and hands the data set
 * and link it returns to the designer. Delete asks for confirmation, closes all data sets, and
 * removes every one with the chosen name through RemoveReportDataSource. It then reopens the rest.
 * Each change ends with GetDataSources refilling the grid. ShowDataSourceList runs the dialog on
 * the stack, and g_list points to it only while it is executing.
 */
#include "reports/wizards/DataSoursList.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "platform/OverrideCursor.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DataSource.h"
#include "reports/Log.h"
#include "reports/QuickRepExt.h"
#include "reports/commands/QrAppActionForm.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/wizards/DataSetForm.h"
#include "shell/Komunikaty.h"
#include "shell/ModalResult.h"
#include "shell/QrSlave.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Set and cleared only by ShowDataSourceList around its modal run.
TfrmDataSoursList* g_list = nullptr;

// What column 1 tells of a data source.
QString Description(const TDataSet* ds)
{
    // For example, a query whose master is qHead gives "Zapytanie SQL, podrzędne do qHead", a
    // plain table gives "Tabela <name>", and a data set that is neither gets an empty text.
    QString text;
    if (const auto* table = qobject_cast<const TADOTable*>(ds))
        text = QStringLiteral("Tabela %1").arg(table->TableName());
    else if (qobject_cast<const TADOQuery*>(ds))
        text = QStringLiteral("Zapytanie SQL");
    if (const auto* ado = qobject_cast<const TCustomADODataSet*>(ds); ado && ado->MasterDataSet())
        text += QStringLiteral(", podrzędne do %1").arg(ado->MasterDataSet()->Name());
    return text;
}

} // namespace

TfrmDataSoursList* frmDataSoursList()
{
    return g_list;
}

TfrmDataSoursList::TfrmDataSoursList(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDataSoursList"));
    setWindowTitle(QStringLiteral("Lista źródeł danych"));
    auto* layout = new QVBoxLayout(this);
    pnMenu = new QWidget(this);
    auto* menu = new QHBoxLayout(pnMenu);
    menu->setContentsMargins(0, 0, 0, 0);
    const auto button = [&](const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, pnMenu);
        b->setToolTip(hint);
        // Keeps Enter from triggering these buttons as the dialog's default.
        b->setAutoDefault(false);
        menu->addWidget(b);
        return b;
    };
    sbInsertDS = button(QStringLiteral("&Nowe źródło"), QStringLiteral("Utworzenie źródła danych "));
    sbDeleteDS = button(QStringLiteral("&Usuń źródło"), QStringLiteral("Usunięcie źródła danych"));
    SpeedButton2 = button(QStringLiteral("&Zamknij"), QStringLiteral("Zamknięcie okna"));
    menu->addStretch(1);
    layout->addWidget(pnMenu);
    sgProps = new QTableWidget(0, 2, this);
    sgProps->horizontalHeader()->hide();
    sgProps->verticalHeader()->hide();
    sgProps->verticalHeader()->setDefaultSectionSize(18);
    sgProps->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgProps->setSelectionMode(QAbstractItemView::SingleSelection);
    sgProps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgProps->setToolTip(QStringLiteral("Lista ostatatnio wykonanych 10-ciu dekretów"));
    sgProps->setColumnWidth(0, 180);
    sgProps->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(sgProps, 1);
    connect(sbInsertDS, &QPushButton::clicked, this, [this] { sbInsertDSClick(); });
    connect(sbDeleteDS, &QPushButton::clicked, this, [this] { sbDeleteDSClick(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    move(25, 90);
    resize(440, 300);
    // Fills the grid before the dialog is first shown.
    GetDataSources();
}

void TfrmDataSoursList::GetDataSources()
{
    TfrmRaportDesigner* designer = ActiveReportDesigner();
    if (!designer)
        return;
    try {
        sgProps->setColumnWidth(1, 220);
        // Rows are cleared and recreated on every refill, so cached item pointers do not survive
        // it.
        sgProps->clearContents();
        TNamedObjectList sources;
        designer->GetDataSets(sources);
        sgProps->setRowCount(int(sources.size()));
        for (int r = 0; r < sources.size(); ++r) {
            sgProps->setItem(r, 0, new QTableWidgetItem(sources[r].text));
            sgProps->setItem(r, 1, new QTableWidgetItem(Description(qobject_cast<TDataSet*>(sources[r].object))));
        }
        // An existing current row is kept; the first row is selected only when none is.
        if (!sources.isEmpty() && sgProps->currentRow() < 0)
            sgProps->setCurrentCell(0, 0);
        // Deleting is possible only while at least one data set is listed.
        sbDeleteDS->setEnabled(!sources.isEmpty());
    } catch (...) {
        platform::LogDropped(lcReports, "data-source list not filled");
    }
}

void TfrmDataSoursList::sbInsertDSClick()
{
    TfrmRaportDesigner* designer = ActiveReportDesigner();
    if (designer) {
        TfrmDataSet wizard(this);
        wizard.SetTargetReport(designer->QuickRepExt());
        if (gui::PrepareFormGUI(&wizard) && platform::execDialog(wizard) == shell::mrOk) {
            // Ownership leaves the wizard here; if no data set comes back, the taken link is freed
            // when `link` goes out of scope.
            std::unique_ptr<TDataSet> dataSet = wizard.TakeDataSet();
            std::unique_ptr<TDataSource> link = wizard.TakeDataSource();
            if (dataSet)
                designer->AddDataSet(dataSet.release(), link.release());
        }
    }
    // Also runs without a designer, where GetDataSources returns at once.
    GetDataSources();
    update();
}

void TfrmDataSoursList::sbDeleteDSClick()
{
    TfrmRaportDesigner* designer = ActiveReportDesigner();
    // With no current row (-1) the item is null and nothing happens.
    const QTableWidgetItem* cell = sgProps->item(sgProps->currentRow(), 0);
    if (!designer || !cell)
        return;
    if (shell::ShowMessageDialog(QString(), QStringLiteral("Czy na pewno usuną wskazany kontener danych ?"),
                                 QStringLiteral("P"), 6)
        != shell::mrYes)
        return;
    // Redraws the dialog so the closed confirmation does not linger during the busy work.
    repaint();
    // The name is copied because the grid is rebuilt afterwards.
    const QString name = cell->text();
    {
        const OverrideCursor wait(Qt::BusyCursor);
        TQuickRepExt* report = designer->QuickRepExt();
        // All data sets are closed before removal and reopened after it; a failure to reopen is
        // reported and the grid is still refilled.
        designer->CloseAllDataSets();
        for (TDataSet* ds : report->DataSets())
            if (ds->Name() == name)
                RemoveReportDataSource(*report, ds);
        try {
            designer->OpenAllDataSets();
        } catch (...) {
            shell::ReportException();
        }
    }
    GetDataSources();
    designer->update();
}

void TfrmDataSoursList::SpeedButton2Click()
{
    close();
}

// Collects three kinds of link: the data set's own link to its master, the links of details that
// read from it, and any report component that is a TDataSource pointing to it. The same link can
// be found by more than one pass, so the list is sorted and made unique before deleting. Only
// links and a data set whose owner is the report are freed.
void RemoveReportDataSource(TQuickRepExt& report, TDataSet* dataSet)
{
    std::vector<TDataSource*> links;
    auto* ado = qobject_cast<TCustomADODataSet*>(dataSet);
    if (ado && ado->DataSource())
        links.push_back(ado->DataSource()); // its own "ds" link to its master
    for (TDataSet* other : report.DataSets()) {
        auto* detail = qobject_cast<TCustomADODataSet*>(other);
        if (detail && detail != dataSet && detail->DataSource() && detail->DataSource()->DataSet() == dataSet) {
            links.push_back(detail->DataSource()); // a detail of it reads all its rows from now on
            // The detached detail keeps no master, so it reads all its rows.
            detail->SetDataSource(nullptr);
        }
    }
    for (TComponent* c : report.Components())
        if (auto* link = qobject_cast<TDataSource*>(c->Object()); link && link->DataSet() == dataSet)
            links.push_back(link);
    std::sort(links.begin(), links.end());
    links.erase(std::unique(links.begin(), links.end()), links.end());
    for (TDataSource* link : links)
        if (link->Owner() == &report)
            delete link;
    if (AsComponent(dataSet) && AsComponent(dataSet)->Owner() == &report)
        delete dataSet;
}

void ShowDataSourceList()
{
    // The dialog lives on the stack, parented to the active window.
    TfrmDataSoursList list(QApplication::activeWindow());
    g_list = &list;
    platform::execDialog(list);
    g_list = nullptr;
}
