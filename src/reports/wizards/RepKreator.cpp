// The new-report wizard's window and the way through its pages.
#include "reports/wizards/RepKreator.h"
#include "platform/Dialogs.h"
#include "platform/OverrideCursor.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DataSource.h"
#include "reports/QuickRepExt.h"
#include "reports/wizards/DataSetForm.h"
#include "reports/wizards/WizardLogos.h"
#include "shell/ModalResult.h"
#include "shell/QrSlave.h"
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// An on/off switch reading "Tak" or "Nie".
QPushButton* NewSlider(QWidget* parent, const char* name)
{
    // Starts unchecked with the caption "Nie"; the toggled handler then keeps the caption in step
    // with the checked state, also when code calls setChecked.
    auto* slider = new QPushButton(QStringLiteral("Nie"), parent);
    // Named like the member each switch is stored in, e.g. "cbColHeader".
    slider->setObjectName(QString::fromLatin1(name));
    slider->setCheckable(true);
    slider->setFixedWidth(60);
    QObject::connect(slider, &QPushButton::toggled, slider,
                     [slider](bool on) { slider->setText(on ? QStringLiteral("Tak") : QStringLiteral("Nie")); });
    return slider;
}

QListWidget* NewList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    return list;
}

} // namespace

// Builds the four pages in tab order: kind, report elements, master fields, detail fields;
// ButtonBack depends on this order because it steps to the previous tab index.
TfrmRepKreator::TfrmRepKreator(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRepKreator"));
    setWindowTitle(QStringLiteral("Kreator raportu"));
    host = gui::CreateFormBarHost(this);

    tsQRKind = new QWidget;
    auto* kind = new QVBoxLayout(tsQRKind);
    auto* kindHint = new QLabel(
        QStringLiteral("Wybierz  rodzaj  raportu jaki chcesz utworzyć używając przycisków z lewej strony menu a "
                       "następnie naciśnij przycisk 'Dalej' aby kontynuować kreowanie raportu."),
        tsQRKind);
    kindHint->setWordWrap(true);
    kind->addWidget(kindHint);
    kind->addStretch(1);
    // The logo strip starts on the first page; ShowPage moves it onto every page shown later.
    Logos = new TWizardLogos(tsQRKind);
    host.pcMain->addTab(tsQRKind, QStringLiteral("Rodzaj raportu"));

    tsQRElems = new QWidget;
    auto* elems = new QGridLayout(tsQRElems);
    int row = 0;
    // The lambda captures row by reference, so each call goes one grid row lower: cbColHeader in
    // row 0 through cbPageFootre in row 4, then the hint in row 5 and the stretching empty row 6.
    const auto slider = [&](const char* name, const QString& caption) {
        QPushButton* s = NewSlider(tsQRElems, name);
        auto* label = new QLabel(caption, tsQRElems);
        // With the buddy set, the label's & mnemonic, e.g. Alt+N for "&Nagłówek kolumny", moves
        // focus to the switch.
        label->setBuddy(s);
        elems->addWidget(s, row, 0);
        elems->addWidget(label, row, 1);
        ++row;
        return s;
    };
    cbColHeader = slider("cbColHeader", QStringLiteral("&Nagłówek kolumny"));
    cbDetail = slider("cbDetail", QStringLiteral("Pasek szcze&gółowy (detail)"));
    cbPageHeader = slider("cbPageHeader", QStringLiteral("Nagłówek &strony"));
    cbTitle = slider("cbTitle", QStringLiteral("&Tytuł raportu"));
    cbPageFootre = slider("cbPageFootre", QStringLiteral("Sto&pka strony"));
    auto* elemsHint = new QLabel(QStringLiteral("Zaznacz elementy jakie mają się pojawić na raporcie i naciśnij "
                                                "przycisk 'Dalej' aby kontyunować kreowanie raportu"),
                                 tsQRElems);
    elemsHint->setWordWrap(true);
    elems->addWidget(elemsHint, row, 0, 1, 2);
    elems->setRowStretch(row + 1, 1);
    elems->setColumnStretch(1, 1);
    host.pcMain->addTab(tsQRElems, QStringLiteral("Elementy raportu"));

    // Builds one field page: the data set's fields on the left, the chosen fields on the right; a
    // double click on either list moves that item to the other list through MoveField.
    const auto fieldPage = [&](QWidget*& page, QListWidget*& all, QListWidget*& chosen, QPushButton*& change,
                               const QString& allCaption, const QString& chosenCaption, const QString& changeCaption,
                               const char* allName, const char* chosenName) {
        page = new QWidget;
        auto* grid = new QGridLayout(page);
        all = NewList(page, allName);
        chosen = NewList(page, chosenName);
        grid->addWidget(new QLabel(allCaption, page), 0, 0);
        grid->addWidget(new QLabel(chosenCaption, page), 0, 1);
        grid->addWidget(all, 1, 0);
        grid->addWidget(chosen, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("Dwukrotne kliknięcie pola przenosi je na drugą listę."), page), 2, 0,
                        1, 2);
        change = new QPushButton(changeCaption, page);
        // The change button stays hidden; its clicked signal is still connected to DataSourceStep
        // below.
        change->hide();
        // Each list gets its own lambda capturing that list, so MoveField knows which side the
        // item comes from and Partner gives the other side.
        for (QListWidget* list : {all, chosen})
            connect(list, &QListWidget::itemDoubleClicked, this,
                    [this, list](QListWidgetItem* item) { MoveField(list, list->row(item)); });
    };
    fieldPage(tsMaster, lbMasterFields, lbQRMasterFields, bbMaster, QStringLiteral("Pola głównego źródła danych :"),
              QStringLiteral("Wybrane pola źródła danych "), QStringLiteral("&Zmień źródło "), "lbMasterFields",
              "lbQRMasterFields");
    host.pcMain->addTab(tsMaster, QStringLiteral("Nadrzędne źródło danych"));
    fieldPage(tsDetail, lbDetailFields, lbQRDetailFields, bbCreateDetail,
              QStringLiteral("Pola szczegółowego źródła danych :"), QStringLiteral("Wybrane pola źródła danych :"),
              QStringLiteral("&Zmień aktualne źródło "), "lbDetailFields", "lbQRDetailFields");
    host.pcMain->addTab(tsDetail, QStringLiteral("Podrzędne źródło danych"));
    connect(bbMaster, &QPushButton::clicked, this, [this] { DataSourceStep(false); });
    connect(bbCreateDetail, &QPushButton::clicked, this, [this] { DataSourceStep(true); });

    // The kind numbers passed to ChooseKind are the values stored in iClickedFlag and tested later
    // by ButtonNext, CreateReport and RunNewReportWizard.
    gui::TActionList& actions = host.acFormAction->actions();
    actions.add(QStringLiteral("AC_REP_CLEAR_PAGE"), [this](QObject*) { ChooseKind(0); });
    actions.add(QStringLiteral("AC_REP_STIPS"), [this](QObject*) { ChooseKind(1); });
    actions.add(QStringLiteral("AC_REP_ONE_DATASOURCE"), [this](QObject*) { ChooseKind(2); });
    actions.add(QStringLiteral("AC_REP_MASTER_DETAIL"), [this](QObject*) { ChooseKind(3); });
    actions.add(QStringLiteral("AC_REP_OPEN_REPORT"), [this](QObject*) { ChooseKind(4); });
    actions.add(QStringLiteral("AC_REP_OPEN_TEMPLATE"), [this](QObject*) { ChooseKind(5); });
    actions.add(QStringLiteral("AC_BUTTON_NEXT"), [this](QObject*) { ButtonNext(); });
    actions.add(QStringLiteral("AC_BUTTON_BACK"), [this](QObject*) { ButtonBack(); });
    actions.add(QStringLiteral("AC_BUTTON_CANCEL"), [this](QObject*) { ButtonCancel(); });

    // The logos already sit on the first page, so here ShowPage only selects the tab.
    ShowPage(tsQRKind);
    move(10, 65);
    // 255 means no kind chosen; ButtonNext and ButtonBack do nothing until ChooseKind sets a kind.
    iClickedFlag = 255;
    resize(820, 560);
}

TfrmRepKreator::~TfrmRepKreator() = default;

void TfrmRepKreator::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A setup failure is reported to the user instead of leaving the event handler, so the window
    // is still raised and activated.
    try {
        gui::SetupFormGUI(this);
    } catch (...) {
        shell::ReportException();
    }
    raise();
    activateWindow();
}

void TfrmRepKreator::ShowPage(QWidget* page)
{
    host.pcMain->setCurrentWidget(page);
    Logos->MoveTo(page);
}

// Kinds 0 and 4 close the dialog at once with mrOk, and CreateReport then builds a report without
// bands (0) or asks for a report file (4); kind 5 only records the choice, and Next then walks to
// the elements page and closes.
void TfrmRepKreator::ChooseKind(quint8 kind)
{
    iClickedFlag = kind;
    switch (kind) {
    case 0:
    case 4: done(shell::mrOk); break;
    case 1:
        cbDetail->setEnabled(true);
        ShowPage(tsQRElems);
        break;
    case 2:
    case 3:
        // For kinds 2 and 3 the detail band is forced on and locked, because CreateReport places
        // the master fields on it and hangs the sub-detail band on it.
        cbDetail->setChecked(true);
        cbDetail->setEnabled(false);
        ShowPage(tsQRElems);
        break;
    default: break;
    }
}

// Walk for kind 3: kind page to elements; elements to the master page, or first the data-source
// wizard when no master exists; master to the detail page, opening the wizard when no detail
// exists; any other case closes with mrOk. Kind 2 closes from the master page, kind 1 from the
// elements page.
void TfrmRepKreator::ButtonNext()
{
    if (iClickedFlag == 255)
        return;
    if (iClickedFlag == 0 || iClickedFlag == 4) {
        done(shell::mrOk);
        return;
    }
    // The wait cursor stays up while any data-source wizard opened below runs.
    const OverrideCursor wait;
    const bool withSources = iClickedFlag == 2 || iClickedFlag == 3;
    QWidget* page = host.pcMain->currentWidget();
    // Same detail-band rule as ChooseKind, applied again when the kind page is reached with Back
    // and left with Next.
    if (page == tsQRKind) {
        cbDetail->setEnabled(!withSources);
        if (withSources)
            cbDetail->setChecked(true);
        ShowPage(tsQRElems);
    } else if (page == tsQRElems && withSources) {
        if (dsMaster)
            ShowPage(tsMaster);
        else
            DataSourceStep(false);
    } else if (page == tsMaster && iClickedFlag == 3) {
        ShowPage(tsDetail);
        if (!dsDetail)
            DataSourceStep(true);
    } else if (page == tsDetail && !dsDetail) {
        DataSourceStep(true); // a master/detail report needs its detail
    } else {
        done(shell::mrOk);
    }
}

// Steps one tab back; on the first tab it forgets the kind instead, so Next stays idle until a
// kind is chosen again.
void TfrmRepKreator::ButtonBack()
{
    if (iClickedFlag == 255)
        return;
    const int at = host.pcMain->currentIndex();
    if (at <= 0) {
        iClickedFlag = 255; // the kind is forgotten
        return;
    }
    ShowPage(host.pcMain->widget(at - 1));
}

void TfrmRepKreator::ButtonCancel()
{
    reject();
}

// A detail needs its master first, since the detail wizard is built with dsMaster. An existing
// data set is edited in place; a new one is taken into FMaster or FDetail, with the detail's data
// source in FDetailLink, until CreateReport hands them to the report.
void TfrmRepKreator::DataSourceStep(bool detail)
{
    if (detail && !dsMaster)
        return;
    const OverrideCursor wait;
    TDataSet* existing = detail ? dsDetail : dsMaster;
    auto wizard = detail ? std::make_unique<TfrmDataSet>(this, dsMaster) : std::make_unique<TfrmDataSet>(this);
    wizard->SetDataSetType(!detail);
    // The data source goes to the report this wizard makes; the other one's names are taken.
    wizard->SetTargetReport(nullptr);
    // The other data set's name and its "ds" form are reserved: a master named "Klienci" reserves
    // "Klienci" and "dsKlienci" for the detail.
    if (TDataSet* other = detail ? dsMaster : dsDetail)
        wizard->ReservedNames << other->Name() << QStringLiteral("ds") + other->Name();
    if (existing)
        wizard->EditDataSet(existing);
    try {
        gui::SetupFormGUI(wizard.get());
    } catch (...) {
        shell::ReportException();
    }
    wizard->setSizeGripEnabled(true);
    // A cancelled wizard leaves the data sets and both field lists as they were.
    if (platform::execDialog(*wizard) != shell::mrOk)
        return;
    // When an existing data set was edited it stays owned where it already is; only a newly made
    // one is taken from the wizard.
    TDataSet* result = existing;
    if (!result) {
        std::unique_ptr<TDataSet> made = wizard->TakeDataSet();
        result = made.get();
        (detail ? FDetail : FMaster) = std::move(made);
        if (detail)
            FDetailLink = wizard->TakeDataSource();
    }
    if (!result)
        return;
    (detail ? dsDetail : dsMaster) = result;
    // The available list is refilled from the data set and the chosen list emptied, because
    // earlier picks are looked up by name in this data set when fields are placed.
    QListWidget* fields = detail ? lbDetailFields : lbMasterFields;
    fields->clear();
    (detail ? lbQRDetailFields : lbQRMasterFields)->clear();
    fields->addItems(result->FieldNames());
    ShowPage(detail ? tsDetail : tsMaster);
}

// Pairs each available list with its chosen list and back; any other list gives nullptr, which
// MoveField ignores.
QListWidget* TfrmRepKreator::Partner(QListWidget* list) const
{
    if (list == lbMasterFields)
        return lbQRMasterFields;
    if (list == lbQRMasterFields)
        return lbMasterFields;
    if (list == lbDetailFields)
        return lbQRDetailFields;
    if (list == lbQRDetailFields)
        return lbDetailFields;
    return nullptr;
}

// takeItem detaches the item and addItem gives it to the partner list, so the item moves to the
// end of the other list; a row out of range or an unknown list does nothing.
void TfrmRepKreator::MoveField(QListWidget* from, int row)
{
    QListWidget* to = Partner(from);
    if (!to || row < 0 || row >= from->count())
        return;
    to->addItem(from->takeItem(row));
}

std::unique_ptr<TQuickRepExt> RunNewReportWizard(QWidget* parent, QString& fileCaption)
{
    // Cleared first, so a cancelled or failed wizard leaves the caller an empty caption.
    fileCaption.clear();
    TfrmRepKreator wizard(parent);
    // Its buttons are on its bars, which come from the users database.
    if (!shell::UsersDatabaseAnswers())
        return nullptr;
    if (platform::execDialog(wizard) != shell::mrOk)
        return nullptr;
    const OverrideCursor wait;
    std::unique_ptr<TQuickRepExt> report = wizard.CreateReport();
    // Only the file kinds set FileName in CreateReport; it is empty when the file dialog was
    // cancelled.
    if (report && (wizard.iClickedFlag == 4 || wizard.iClickedFlag == 5))
        fileCaption = wizard.FileName;
    return report;
}
