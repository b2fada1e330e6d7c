// The data-source wizard's window, its pages and the way through them.
#include "reports/wizards/DataSetForm.h"
#include "platform/data/FieldsOnly.h"
#include "GUI/widgets/AlignLayout.h"
#include "GUI/widgets/ImageListBox.h"
#include "platform/Log.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DataSource.h"
#include "reports/Log.h"
#include "reports/QuickRepExt.h"
#include "reports/commands/QrAppActionForm.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/wizards/WizardLogos.h"
#include "query/VisualQuery.h"
#include "shell/ADODBLogic.h"
#include "shell/FormProgress.h"
#include "shell/Globals.h"
#include "shell/Komunikaty.h"
#include "shell/ModalResult.h"
#include "shell/QrSlave.h"
#include <QCalendarWidget>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Builds the data-source wizard dialog and moves the user through its pages, from choosing table
// or SQL, through the alias, table or SQL, parameters and master/detail pages, to the name page
// whose Next calls Finish. FormCreate builds every page into host.pcMain and wires the window's
// buttons and the bar commands to the same ButtonNext, ButtonBack and ButtonCancel. iClickedFlag
// holds the chosen kind (0 table, 1 SQL, 255 none yet), and both navigation buttons do nothing
// until it is set. EditDataSet loads an existing data set into the pages, and the master/detail
// page fills its lists from the settings object and from the first ticked master.
const QString kStartHint = QStringLiteral(
    "Wybierz rodzaj źródła danych jakie chcesz utworzyć używając przycisków z lewej strony menu oraz określ jego "
    "stopień ważności i naciśnij 'Dalej' aby kontynuować tworzenie nowego źródła");

QWidget* NewPage(const char* name)
{
    // Each page's object name matches the member it is stored in, such as "tsStart".
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    return page;
}

} // namespace

TfrmDataSet::TfrmDataSet(QWidget* owner) : QDialog(owner), tblParamsType(QStringLiteral("tblParamsType"))
{
    FormCreate();
}

// Opening with a master lists it already ticked and selects Detail, so the master/detail page has
// a master to join.
TfrmDataSet::TfrmDataSet(QWidget* owner, TDataSet* masterDataSet)
    : QDialog(owner), tblParamsType(QStringLiteral("tblParamsType"))
{
    FormCreate();
    if (masterDataSet) {
        auto* item = new QListWidgetItem(masterDataSet->Name(), clbDataSets);
        item->setData(Qt::UserRole, QVariant::fromValue<QObject*>(masterDataSet));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    rbDetail->setChecked(true);
}

TfrmDataSet::~TfrmDataSet()
{
    disconnect(FCalendarFocus); // the dialog's own destructor still moves the focus
    // Undoes the master link and the edits of an unfinished wizard, so Cancel and closing the
    // window need no undo of their own.
    ReleaseLinkOnCancel();
}

void TfrmDataSet::FormCreate()
{
    setObjectName(QStringLiteral("frmDataSet"));
    setWindowTitle(QStringLiteral("Określanie źródła danych - parametrów SQL"));
    host = gui::CreateFormBarHost(this);
    BuildStartPage();
    BuildAliasPage();
    BuildTablePage();
    // Pages are added to the tab widget in build order; navigation goes by page pointer, not by
    // tab index.
    BuildSQLPage();
    BuildParamsPage();
    BuildMasterDetailPage();
    BuildNamePage();

    // The window's own buttons; the bars run the same commands.
    auto* own = new QWidget;
    auto* ownLayout = new QHBoxLayout(own);
    ownLayout->setContentsMargins(4, 2, 4, 2);
    btnBack = new QPushButton(QStringLiteral("&Wstecz"), own);
    btnNext = new QPushButton(QStringLiteral("&Dalej"), own);
    btnCancel = new QPushButton(QStringLiteral("&Anuluj"), own);
    for (QPushButton* b : {btnBack, btnNext, btnCancel}) {
        // With auto-default off, no button takes Enter; keyPressEvent drops Enter as well.
        b->setAutoDefault(false);
        ownLayout->addWidget(b);
    }
    host.pnBottomPanel->addDocked(own, gui::TAlign::Right);
    connect(btnBack, &QPushButton::clicked, this, [this] { ButtonBack(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { ButtonNext(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { ButtonCancel(); });

    gui::TActionList& actions = host.acFormAction->actions();
    // Kind 0 builds a table and kind 1 a query; see ChooseKind.
    actions.add(QStringLiteral("AC_REP_TABLE"), [this](QObject*) { ChooseKind(0); });
    actions.add(QStringLiteral("AC_REP_SQL"), [this](QObject*) { ChooseKind(1); });
    actions.add(QStringLiteral("AC_REP_NEWCONNECT"), [this](QObject*) {
        // On the first page too: the new alias waits, chosen, on the alias page.
        if (CurrentPage() == tsAliasDir || CurrentPage() == tsStart)
            NewConnection();
    });
    actions.add(QStringLiteral("AC_REP_OPEN_SQL"), [this](QObject*) {
        // The SQL file commands act only while the SQL page is shown.
        if (CurrentPage() == tsSQL)
            OpenSQL();
    });
    actions.add(QStringLiteral("AC_REP_SAVE_SQL"), [this](QObject*) {
        if (CurrentPage() == tsSQL)
            SaveSQL();
    });
    actions.add(QStringLiteral("AC_BUTTON_BACK"), [this](QObject*) { ButtonBack(); });
    actions.add(QStringLiteral("AC_BUTTON_NEXT"), [this](QObject*) { ButtonNext(); });
    actions.add(QStringLiteral("AC_BUTTON_CANCEL"), [this](QObject*) { ButtonCancel(); });

    // 255 marks that no kind is chosen yet; ButtonNext and ButtonBack return at once while it
    // stays.
    iClickedFlag = 255;
    move(25, 85);
    FWaitWindow = std::make_unique<shell::TOpenSQL_form>();
    FTestTimer = new QTimer(this);
    // Each start of the single-shot timer runs TestQuery once, 1.2 s later.
    FTestTimer->setSingleShot(true);
    FTestTimer->setInterval(1200);
    connect(FTestTimer, &QTimer::timeout, this, [this] { TestQuery(); });
    // The parameter table is created before the first page is shown.
    CreateParamTable();
    // A caller can set OpenDataSetAtSQLPage to open straight onto the SQL page; Finish clears it
    // again.
    ShowPage(shell::OpenDataSetAtSQLPage ? tsSQL : tsStart);
    ReadAliasesToNodes();
    resize(980, 640);
}

void TfrmDataSet::BuildStartPage()
{
    tsStart = NewPage("tsStart");
    auto* layout = new QVBoxLayout(tsStart);
    auto* hint = new QLabel(kStartHint, tsStart);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    rgMasterDetail = new QGroupBox(QStringLiteral("Priorytet ważności źródła"), tsStart);
    auto* priority = new QVBoxLayout(rgMasterDetail);
    rbMaster = new QRadioButton(QStringLiteral("Master"), rgMasterDetail);
    rbDetail = new QRadioButton(QStringLiteral("Detail"), rgMasterDetail);
    priority->addWidget(rbMaster);
    priority->addWidget(rbDetail);
    // Master is the default. The group stays hidden, and SetDataSetType and the master constructor
    // set it instead.
    rbMaster->setChecked(true);
    rgMasterDetail->hide();
    layout->addWidget(rgMasterDetail);
    layout->addStretch(1);
    // The logos start on the first page; ChooseKind, ButtonNext and ButtonBack move them to the
    // page shown.
    Logos = new TWizardLogos(tsStart);
    host.pcMain->addTab(tsStart, QString());
}

void TfrmDataSet::BuildAliasPage()
{
    tsAliasDir = NewPage("tsAliasDir");
    auto* layout = new QVBoxLayout(tsAliasDir);
    layout->addWidget(new QLabel(
        QStringLiteral("Wybierz alias i tabelę (dwukrotne kliknięcie aliasu pokazuje jego tabele; prawy przycisk "
                       "myszy: nowy alias, edycja, usunięcie)."),
        tsAliasDir));
    tvAliases = new QTreeWidget(tsAliasDir);
    tvAliases->setObjectName(QStringLiteral("tvAliases"));
    tvAliases->setHeaderHidden(true);
    // Double-click is taken by AliasDoubleClicked, which shows the alias's tables, so Qt's own
    // expand on double-click is turned off.
    tvAliases->setExpandsOnDoubleClick(false);
    tvAliases->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(tvAliases, 1);
    pmAlias = new QMenu(this);
    pmAlias->addAction(QStringLiteral("Utwórz nowy"), this, [this] { NewConnection(); });
    pmAlias->addAction(QStringLiteral("Edytuj"), this, [this] { EditAlias(); });
    pmAlias->addAction(QStringLiteral("Usuń"), this, [this] { DeleteAlias(); });
    connect(tvAliases, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The item under the cursor becomes current before the menu opens, so Edit and Delete act
        // on the alias that was right-clicked.
        if (QTreeWidgetItem* item = tvAliases->itemAt(at))
            tvAliases->setCurrentItem(item);
        pmAlias->popup(tvAliases->viewport()->mapToGlobal(at));
    });
    connect(tvAliases, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { AliasClicked(item); });
    connect(tvAliases, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { AliasDoubleClicked(item); });
    auto* newConnection = new QPushButton(QStringLiteral("Nowe połączenie"), tsAliasDir);
    // The button stays hidden; a new connection comes from the context menu or the
    // AC_REP_NEWCONNECT command.
    newConnection->hide();
    connect(newConnection, &QPushButton::clicked, this, [this] { NewConnection(); });
    host.pcMain->addTab(tsAliasDir, QStringLiteral("Miejsce danych"));
}

void TfrmDataSet::BuildTablePage()
{
    tsTable = NewPage("tsTable");
    auto* layout = new QVBoxLayout(tsTable);
    layout->addWidget(new QLabel(QStringLiteral("Indeks porządkujący wiersze tabeli (tabela: bez indeksu):"), tsTable));
    tvIndexDefs = new QTreeWidget(tsTable);
    tvIndexDefs->setObjectName(QStringLiteral("tvIndexDefs"));
    tvIndexDefs->setHeaderHidden(true);
    layout->addWidget(tvIndexDefs, 1);
    host.pcMain->addTab(tsTable, QStringLiteral("Tabela"));
}

void TfrmDataSet::BuildMasterDetailPage()
{
    tsMasterDetail = NewPage("tsMasterDetail");
    auto* layout = new QGridLayout(tsMasterDetail);
    cbIndex = new QComboBox(tsMasterDetail);
    lbIndexFields = new QListWidget(tsMasterDetail);
    lbTableFields = new QListWidget(tsMasterDetail);
    lbJoinedFields = new QListWidget(tsMasterDetail);
    clbDataSets = new QListWidget(tsMasterDetail);
    auto* join = new QPushButton(QStringLiteral("Połącz"), tsMasterDetail);
    auto* remove = new QPushButton(QStringLiteral("Usuń"), tsMasterDetail);
    layout->addWidget(new QLabel(QStringLiteral("Źródło nadrzędne:"), tsMasterDetail), 0, 0);
    layout->addWidget(clbDataSets, 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("Indeks:"), tsMasterDetail), 2, 0);
    layout->addWidget(cbIndex, 3, 0);
    layout->addWidget(new QLabel(QStringLiteral("Pola źródła podrzędnego:"), tsMasterDetail), 4, 0);
    layout->addWidget(lbIndexFields, 5, 0);
    layout->addWidget(new QLabel(QStringLiteral("Pola źródła nadrzędnego:"), tsMasterDetail), 4, 1);
    layout->addWidget(lbTableFields, 5, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(join);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    // The join buttons sit between the detail fields (column 0) and master fields (column 1) on
    // one side and the joined list (column 3) on the other.
    layout->addLayout(buttons, 5, 2);
    layout->addWidget(new QLabel(QStringLiteral("Połączone pola:"), tsMasterDetail), 4, 3);
    layout->addWidget(lbJoinedFields, 5, 3);
    layout->setRowStretch(5, 1);
    connect(cbIndex, &QComboBox::currentIndexChanged, this, [this] { IndexChanged(); });
    connect(join, &QPushButton::clicked, this, [this] { JoinFields(); });
    connect(remove, &QPushButton::clicked, this, [this] { RemoveJoin(); });
    // itemChanged also fires when a tick changes, which is how a master being ticked or unticked
    // reaches MasterTicked.
    connect(clbDataSets, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { MasterTicked(clbDataSets->row(item)); });
    host.pcMain->addTab(tsMasterDetail, QStringLiteral("Nadrzędny/podrzędny"));
}

void TfrmDataSet::BuildNamePage()
{
    tsDataSourceName = NewPage("tsDataSourceName");
    auto* layout = new QVBoxLayout(tsDataSourceName);
    layout->addWidget(new QLabel(QStringLiteral("Nazwa źródła danych:"), tsDataSourceName));
    edDataSourceName = new QLineEdit(tsDataSourceName);
    layout->addWidget(edDataSourceName);
    layout->addStretch(1);
    host.pcMain->addTab(tsDataSourceName, QStringLiteral("Nazwa źródła danych"));
}

void TfrmDataSet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window's own buttons stand in for a footer bar that was not set up.
    const bool bar = host.FormBTN && host.FormBTN->count() > 0;
    for (QPushButton* b : {btnBack, btnNext, btnCancel})
        b->setVisible(!bar);
    // Pops one level of the application's override cursor.
    QApplication::restoreOverrideCursor();
}

void TfrmDataSet::keyPressEvent(QKeyEvent* event)
{
    // Escape cancels only while the Cancel button is enabled.
    if (event->key() == Qt::Key_Escape && btnCancel->isEnabled()) {
        ButtonCancel();
        return;
    }
    // Enter belongs to the page (a tree, a grid, the name); the window is closed by its buttons only.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

void TfrmDataSet::ShowPage(QWidget* page)
{
    host.pcMain->setCurrentWidget(page);
}

QWidget* TfrmDataSet::CurrentPage() const
{
    return host.pcMain->currentWidget();
}

bool TfrmDataSet::IsDetail() const
{
    // The radio button is the only record of master or detail; creation and navigation all read it
    // here.
    return rbDetail->isChecked();
}

TDataSet* TfrmDataSet::FirstTickedMaster() const
{
    // Only the first ticked row counts, even when several are ticked.
    for (int i = 0; i < clbDataSets->count(); ++i)
        if (clbDataSets->item(i)->checkState() == Qt::Checked)
            return qobject_cast<TDataSet*>(clbDataSets->item(i)->data(Qt::UserRole).value<QObject*>());
    return nullptr;
}

void TfrmDataSet::SetTargetReport(TQuickRepExt* report)
{
    FTargetReport = report;
    // Marks the target as chosen even for a null report, which keeps NameAccepted from falling
    // back to the active report.
    FTargetChosen = true;
}

void TfrmDataSet::SetDataSetType(bool boMaster)
{
    (boMaster ? rbMaster : rbDetail)->setChecked(true);
    // Disabled so that the user cannot change the priority the caller fixed.
    rgMasterDetail->setEnabled(false);
}

void TfrmDataSet::ChooseKind(quint8 kind)
{
    iClickedFlag = kind;
    // Closes the holder's shared connection before the alias page is shown; ButtonNext does the
    // same on every step.
    shell::HolderForm().ADOConnection1.Close();
    ShowPage(tsAliasDir);
    Logos->MoveTo(CurrentPage());
}

void TfrmDataSet::ButtonNext()
{
    if (iClickedFlag == 255)
        return;
    shell::HolderForm().ADOConnection1.Close();
    QWidget* page = CurrentPage();
    // The logos follow onto the page shown, but for the master/detail and parameter pages.
    const auto follow = qScopeGuard([this, page] {
        QWidget* shown = CurrentPage();
        if (shown != page && shown != tsMasterDetail && shown != tsParams)
            Logos->MoveTo(shown);
    });
    if (page == tsStart) {
        ShowPage(tsAliasDir);
    } else if (page == tsAliasDir) {
        if (iClickedFlag == 0) {
            // A table needs a chosen table; the user stays on the alias page with a message.
            if (TableName.isEmpty()) {
                shell::ShowMessageDialog(QString(),
                                         QStringLiteral("Musisz wybrać alias i tabelę, która ma być źródłem danych!"),
                                         QStringLiteral("I"), 1);
                return;
            }
            FillIndexTree();
            ShowPage(tsTable);
        } else {
            const QString connection = shell::Settings()->ConnectionString();
            // An empty connection string, or one that is only ";", keeps the user on the alias
            // page without a message.
            if (connection.isEmpty() || connection == QLatin1String(";"))
                return;
            EnterSQLPage();
        }
    } else if (page == tsTable) {
        if (IsDetail()) {
            // A failure to read the index names keeps the user on the table page.
            if (FillIndexCombo())
                ShowPage(tsMasterDetail);
        } else {
            ShowNamePage();
        }
    } else if (page == tsSQL) {
        // A query with parameters goes to the parameter page first; one without goes straight to
        // the name.
        if (BuildParamTable())
            ShowPage(tsParams);
        else
            ShowNamePage();
    } else if (page == tsParams) {
        if (tblParamsType.state() != platform::MemTable::State::Browse)
            tblParamsType.post();
        ShowNamePage();
        if (EditParams || EditSQL) {
            // ShowNamePage has just made the name page current, so this nested call reaches Finish
            // with the proposed name.
            ButtonNext(); // an edit finishes with the name it has
            if (TfrmRaportDesigner* designer = ActiveReportDesigner())
                designer->update();
            EditParams = false;
            EditSQL = false;
        }
    } else if (page == tsMasterDetail) {
        // A detail table needs at least one joined pair.
        if (lbJoinedFields->count() == 0)
            return;
        ShowNamePage();
    } else if (page == tsDataSourceName) {
        Finish();
    }
}

void TfrmDataSet::ButtonBack()
{
    if (iClickedFlag == 255)
        return;
    QWidget* page = CurrentPage();
    const auto follow = qScopeGuard([this] { Logos->MoveTo(CurrentPage()); });
    // Editing SQL or parameters, or the bOLP_DS holder flag, pins the user to the SQL or table
    // page so the alias cannot be changed from there.
    const bool stay = EditSQL || EditParams || ReportHolder().bOLP_DS;
    if (page == tsDataSourceName)
        ShowPage(iClickedFlag == 1 ? tsSQL : IsDetail() ? tsMasterDetail : tsTable);
    else if (page == tsMasterDetail)
        ShowPage(tsTable);
    else if ((page == tsSQL || page == tsTable) && !stay)
        ShowPage(tsAliasDir);
    else if (page == tsAliasDir)
        ShowPage(tsStart);
    else if (page == tsParams)
        ShowPage(tsSQL);
}

void TfrmDataSet::ButtonCancel()
{
    // The undo happens in the destructor through ReleaseLinkOnCancel.
    reject();
}

void TfrmDataSet::ShowNamePage()
{
    // An edited data source keeps its own name (a table's is not its table name).
    QString name = DataSetEdited && fdataset ? fdataset->Name() : TableName;
    // A query names no table: it is proposed as the report's next free "Zapytanie<n>".
    for (int n = 1; name.isEmpty() && n < 10000; ++n)
        if (NameAccepted(QStringLiteral("Zapytanie%1").arg(n)))
            name = QStringLiteral("Zapytanie%1").arg(n);
    edDataSourceName->setText(name);
    ShowPage(tsDataSourceName);
    edDataSourceName->setFocus();
}

void TfrmDataSet::EditDataSet(TDataSet* dataSet)
{
    if (!dataSet)
        return;
    DataSetEdited = true;
    // Closed so that the creation steps can change its settings; FEditedState records them first
    // so that Cancel can put them back.
    dataSet->Close();
    fdataset = dataSet;
    FEditedState.Save(dataSet);
    auto* ado = qobject_cast<TCustomADODataSet*>(dataSet);
    TReportHolder& holder = shell::HolderForm();
    // Cleared for every edit, so a string kept for an earlier offline data set does not decide the
    // login hook in CreateQueryDataSet.
    holder.sConnectString.clear();
    if (ado) {
        // A data source of an offline package keeps its own string; another selects its alias.
        try {
            if (dataSet->Tag() != 0)
                holder.sConnectString = ado->ConnectionString();
            else if (ConnectGateAllows(*ado))
                shell::Settings()->SetConnectionString(ado->ConnectionString());
        } catch (const EAbort&) {
        } catch (const std::exception& e) {
            shell::TADOLogic::ShowErrorMessage(e);
        }
    }
    if (auto* table = qobject_cast<TADOTable*>(dataSet)) {
        // A table's TableName here is its database table; for a query it is the data set's name,
        // so that ShowNamePage proposes the query's own name.
        TableName = table->TableName();
    } else if (auto* query = qobject_cast<TADOQuery*>(dataSet)) {
        TableName = dataSet->Name();
        // The flag is raised only while the memo is filled from the query.
        FLoadingSQL = true;
        memSQL->setPlainText(query->SQLText().trimmed());
        FLoadingSQL = false;
        // A query has no table or index page to visit.
        tsTable->setEnabled(false);
        RestoreBuilder(query);
    } else {
        tsSQL->setEnabled(false);
    }
    edDataSourceName->setText(dataSet->Name());
    // The edited data set is removed from the master list, so it cannot be chosen as its own
    // master.
    for (int i = clbDataSets->count() - 1; i >= 0; --i)
        if (clbDataSets->item(i)->data(Qt::UserRole).value<QObject*>() == dataSet)
            delete clbDataSets->takeItem(i);
}

// ---- master/detail page

bool TfrmDataSet::FillIndexCombo()
{
    QStringList names;
    QStringList captions;
    try {
        // Only this failure returns false; errors while reading the master's fields are reported,
        // but the page still opens.
        shell::Settings()->GetIndexNames(TableName, names, &captions);
    } catch (...) {
        shell::ReportException();
        return false;
    }
    // Signals are blocked while the combo is refilled, and IndexChanged is called once at the end
    // instead.
    const QSignalBlocker block(cbIndex);
    cbIndex->clear();
    // The first entry has no item data, so IndexChanged passes its caption as the index name.
    cbIndex->addItem(QStringLiteral("(wszystkie pola)"));
    for (qsizetype i = 0; i < names.size(); ++i)
        cbIndex->addItem(captions.value(i, names.at(i)), names.at(i));
    lbTableFields->clear();
    if (TDataSet* master = FirstTickedMaster()) {
        try {
            OpenForFields(*master); // only its fields are shown
            lbTableFields->addItems(master->FieldNames());
        } catch (const EAbort&) {
        } catch (...) {
            shell::ReportException();
        }
    }
    cbIndex->setCurrentIndex(0);
    IndexChanged();
    return true;
}

void TfrmDataSet::IndexChanged()
{
    lbIndexFields->clear();
    // The combo is empty only after clear, before its first entry is added.
    if (cbIndex->currentIndex() < 0)
        return;
    QStringList fields;
    try {
        const QVariant name = cbIndex->currentData();
        shell::Settings()->ReadIndexFields(name.isValid() ? name.toString() : cbIndex->currentText(), fields);
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        shell::TADOLogic::ShowErrorMessage(e);
        return;
    }
    // An index's field list is offered field by field, so that each can be joined.
    for (const QString& line : fields)
        for (const QString& field : line.split(u';', Qt::SkipEmptyParts))
            lbIndexFields->addItem(field.trimmed());
}

void TfrmDataSet::JoinFields()
{
    QListWidgetItem* index = lbIndexFields->currentItem();
    QListWidgetItem* master = lbTableFields->currentItem();
    // A pair is added only when each list has a current item that is also selected.
    if (!index || !master || !index->isSelected() || !master->isSelected())
        return;
    // The "detail->master" text is the format CreateTableDataSet splits on "->".
    lbJoinedFields->addItem(index->text() + QStringLiteral("->") + master->text());
}

void TfrmDataSet::RemoveJoin()
{
    if (QListWidgetItem* item = lbJoinedFields->currentItem(); item && item->isSelected())
        delete lbJoinedFields->takeItem(lbJoinedFields->row(item));
}

void TfrmDataSet::MasterTicked(int row)
{
    if (row < 0)
        return;
    // Unticking the last master ticks the first row again, with signals blocked so this handler is
    // not re-entered; a detail is never left without a master.
    if (!FirstTickedMaster() && clbDataSets->count() > 0) {
        const QSignalBlocker block(clbDataSets);
        clbDataSets->item(0)->setCheckState(Qt::Checked);
    }
    // The field lists are refilled only while their page is shown; otherwise ButtonNext fills them
    // on arrival.
    if (CurrentPage() == tsMasterDetail)
        FillIndexCombo();
}
