// The chart editor's binding page: a series takes its values from a data set's fields or
// computes them from other series by a function.
#include "platform/Dialogs.h"
#include "platform/OverrideCursor.h"
#include "reports/QuickRepExt.h"
#include "reports/chart/ChartEditorParts.h"
#include <QGridLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace chartui;

namespace {

// What each value combo stands for with a kind of series: its caption, or empty when hidden,
// and which value list it fills: 0 x, 1 y, 2 z, 3 v.
struct ValueCombo {
    // A null caption hides the combo, its label and its Data box in SetupDataSourcePage, and
    // ApplyDataSourceBinding then writes nothing for that row; the list value is ignored in that
    // case.
    const char* caption;
    // Used as the switch key of SourceOf, DateTimeOf and SetSource, where any value other than 0,
    // 1 or 2 falls to the v case.
    int list;
};

// The four members stand for cbX, cbY, cbZ and cbV in screen order; a member's list need not match
// its position, since a pie series feeds its first combo into the Y values.
struct KindCombos {
    ValueCombo x, y, z, v;
};

// Example: a pie series shows only the first row, captioned Kawałek and bound to the Y source; a
// Gantt series shows all four rows, with Start on X and Następne zadanie on V; a kind not listed
// gets the X and Y rows only.
KindCombos CombosOf(const TChartSeries& s)
{
    switch (s.SeriesKind()) {
    case QRC::skPie: return {{"Kawałek", 1}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}};
    case QRC::skGantt: return {{"Start", 0}, {"Y", 1}, {"Koniec", 2}, {"Następne zadanie", 3}};
    case QRC::skArrows: return {{"X", 0}, {"Y", 1}, {"Koniec X", 2}, {"Koniec Y", 3}};
    case QRC::skBubbel: return {{"X", 0}, {"Y", 1}, {"Promień", 2}, {nullptr, 0}};
    default: return {{"X", 0}, {"Y", 1}, {nullptr, 0}, {nullptr, 0}};
    }
}

// X and Y are read through accessor methods, Z and V as plain fields; list 3 and any other value
// read V.
QString SourceOf(const TChartSeries& s, int list)
{
    switch (list) {
    case 0: return s.XValuesSource();
    case 1: return s.YValuesSource();
    case 2: return s.ZValuesSource;
    default: return s.VValuesSource;
    }
}

// Gives the date-time flag of the same value list that SourceOf reads, so a row's combo and Data
// box load as a pair.
bool DateTimeOf(const TChartSeries& s, int list)
{
    switch (list) {
    case 0: return s.XDateTime;
    case 1: return s.YDateTime;
    case 2: return s.ZDateTime;
    default: return s.VDateTime;
    }
}

// Each branch writes the field name and its date-time flag together, so the two always come from
// the same combo row.
void SetSource(TChartSeries& s, int list, const QString& field, bool dateTime)
{
    switch (list) {
    case 0:
        s.SetXValuesSource(field);
        s.XDateTime = dateTime;
        break;
    case 1:
        s.SetYValuesSource(field);
        s.YDateTime = dateTime;
        break;
    case 2:
        s.ZValuesSource = field;
        s.ZDateTime = dateTime;
        break;
    default:
        s.VValuesSource = field;
        s.VDateTime = dateTime;
        break;
    }
}

// Index 0, Copy, has no entry in kFunctionKinds, so a combo index i above 0 maps to
// kFunctionKinds[i - 1]; for example index 3, wysokość, maps to tfHigh.
const QStringList kFunctions = {"Copy",    "średnia",  "malejąca",    "wysokość",
                                "dzielna", "mnożenie", "odejmowanie", "dodawanie"};
// The functions of the list after "Copy", in its order.
constexpr QRC::TChartFunction kFunctionKinds[] = {QRC::tfAverage,  QRC::tfLow,      QRC::tfHigh, QRC::tfDivide,
                                                  QRC::tfMultiply, QRC::tfSubtract, QRC::tfAdd};

// The item shows the series name and carries the series itself in Qt::UserRole, which
// ApplyDataSourceBinding reads back with qobject_cast; constructing the item with the list as
// parent adds it to that list.
void AddSeriesItem(QListWidget* list, TChartSeries* s)
{
    auto* item = new QListWidgetItem(s->Name(), list);
    item->setData(Qt::UserRole, QVariant::fromValue<QObject*>(s));
}

} // namespace

// Only builds and wires the page; its values are loaded by SetupDataSourcePage and written to the
// series only by ApplyDataSourceBinding, so none of these handlers touches the series.
QWidget* TfrmChartProp::BuildDataSourcePage()
{
    auto* page = Named(new QWidget, "tsDataSource");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    // Item 0 is the data set page and item 1 the function page, the same indexes as the stack
    // below and as the mode test in ApplyDataSourceBinding.
    rgDataType = Radio(page, "rgDataType", QStringLiteral("Typ danych"),
                       {QStringLiteral("żródło danych"), QStringLiteral("funkcja")}, 2);
    layout->addWidget(rgDataType);
    pcDataType = Named(new QStackedWidget(page), "pcDataType");
    layout->addWidget(pcDataType, 1);

    tsDataset = Named(new QWidget, "tsDataset");
    auto* grid = new QGridLayout(tsDataset);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(3);
    cbDataSets = Combo(tsDataset, "cbDataSets", {}, true);
    cbLineDataSourceLabel = Combo(tsDataset, "cbLineDataSourceLabel", {}, true);
    grid->addWidget(new QLabel(QStringLiteral("Źródło danych"), tsDataset), 0, 0);
    grid->addWidget(cbDataSets, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Opisy"), tsDataset), 1, 0);
    grid->addWidget(cbLineDataSourceLabel, 1, 1);
    // Makes one value row and stores its label, combo and Data box through the reference arguments
    // into the members; the label text stays empty until SetupDataSourcePage sets the caption for
    // the series kind.
    const auto valueRow = [&](int row, const char* combo, const char* label, const char* date, QComboBox*& cb,
                              QLabel*& lb, QCheckBox*& dt) {
        lb = Named(new QLabel(tsDataset), label);
        cb = Combo(tsDataset, combo, {}, true);
        dt = Check(tsDataset, date, QStringLiteral("Data"));
        grid->addWidget(lb, row, 0);
        grid->addWidget(cb, row, 1);
        grid->addWidget(dt, row, 2);
    };
    valueRow(2, "cbX", "lbX", "cbLineDataSourceXDT", cbX, lbX, cbLineDataSourceXDT);
    valueRow(3, "cbY", "lbY", "cbLineDataSourceYDT", cbY, lbY, cbLineDataSourceYDT);
    valueRow(4, "cbZ", "lbZ", "cbLineDataSourceZDT", cbZ, lbZ, cbLineDataSourceZDT);
    valueRow(5, "cbV", "lbV", "cbLineDataSourceVDT", cbV, lbV, cbLineDataSourceVDT);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(6, 1);
    pcDataType->addWidget(tsDataset);

    tsFunction = Named(new QWidget, "tsFunction");
    auto* functions = new QGridLayout(tsFunction);
    functions->setContentsMargins(0, 0, 0, 0);
    // Filled from kFunctions, so its indexes line up with the mapping to kFunctionKinds.
    cbFunctions = Combo(tsFunction, "cbFunctions", kFunctions);
    lbAvailableSeries = Named(new QListWidget(tsFunction), "lbAvailableSeries");
    lbSelectedSeries = Named(new QListWidget(tsFunction), "lbSelectedSeries");
    btAddFunctionSeries = Button(tsFunction, "btAddFunctionSeries", QStringLiteral(">>"));
    btRemoveFunctionSeries = Button(tsFunction, "btRemoveFunctionSeries", QStringLiteral("<<"));
    functions->addWidget(Labelled(tsFunction, QStringLiteral("Dostępne funkcje"), cbFunctions), 0, 0, 1, 3);
    functions->addWidget(new QLabel(QStringLiteral("Dostępne serie"), tsFunction), 1, 0);
    functions->addWidget(new QLabel(QStringLiteral("Wybrane funkcje:"), tsFunction), 1, 2);
    functions->addWidget(lbAvailableSeries, 2, 0, 2, 1);
    functions->addWidget(btAddFunctionSeries, 2, 1, Qt::AlignBottom);
    functions->addWidget(btRemoveFunctionSeries, 3, 1, Qt::AlignTop);
    functions->addWidget(lbSelectedSeries, 2, 2, 2, 1);
    pcDataType->addWidget(tsFunction);

    // A click only flips the stack; the series keeps its binding until the page is applied.
    connect(rgDataType, &TRadioGroup::Clicked, this, [this](int i) { pcDataType->setCurrentIndex(i); });
    // activated fires only on a choice by the user, so loading the page opens no data set; opening
    // comes first so that FillFieldCombos finds the set's fields.
    connect(cbDataSets, &QComboBox::activated, this, [this] {
        OpenChosenDataSet();
        FillFieldCombos();
    });
    // Moves the current item, with the series it carries, from one list to the other; with no
    // current item nothing moves.
    const auto move = [](QListWidget* from, QListWidget* to) {
        if (QListWidgetItem* item = from->currentItem())
            to->addItem(from->takeItem(from->row(item)));
    };
    connect(btAddFunctionSeries, &QPushButton::clicked, this,
            [this, move] { move(lbAvailableSeries, lbSelectedSeries); });
    connect(btRemoveFunctionSeries, &QPushButton::clicked, this,
            [this, move] { move(lbSelectedSeries, lbAvailableSeries); });
    return page;
}

void TfrmChartProp::OpenChosenDataSet()
{
    // A closed data set has no fields to offer: it is opened for them, as the designer opens
    // the report's data sets, and stays open so that a bound series shows its rows at once.
    const int index = cbDataSets->findText(cbDataSets->currentText(), Qt::MatchExactly);
    // The set is looked up by exact combo text, so text that matches no item gives no set and
    // nothing is opened.
    auto* ds = index < 0 ? nullptr : qobject_cast<TDataSet*>(cbDataSets->itemData(index).value<QObject*>());
    // Only a closed set with no field definitions is opened.
    if (!ds || ds->Active() || !ds->FieldDefs().empty())
        return;
    try {
        const OverrideCursor wait;
        ds->Open();
        // The series reads the rows it shows when it is bound.
        ds->FinishStatement();
    } catch (const EDatabaseError& e) {
        // A failed open is shown as a warning, and the combos are then filled from whatever the
        // set offers.
        platform::messageBox(this, QStringLiteral("Uwaga"), e.Message(), QMessageBox::Ok, QMessageBox::Warning);
    }
}

void TfrmChartProp::FillFieldCombos()
{
    // The fields of the data source named in the combo; nothing when none has that name.
    QStringList fields;
    const int index = cbDataSets->findText(cbDataSets->currentText(), Qt::MatchExactly);
    if (auto* ds = index < 0 ? nullptr : qobject_cast<TDataSet*>(cbDataSets->itemData(index).value<QObject*>())) {
        // Field names are used first; a set without them falls back to the names in its field
        // definitions.
        fields = ds->FieldNames();
        if (fields.isEmpty())
            for (const TDataSet::TFieldDefinition& def : ds->FieldDefs())
                fields << def.Name;
    }
    // Every combo gets the same list and then has its previous text put back with setCurrentText,
    // so a choice survives a refill when its field is still listed.
    for (QComboBox* combo : {cbX, cbY, cbLineDataSourceLabel, cbZ, cbV}) {
        const QString text = combo->currentText();
        combo->clear();
        combo->addItems(fields);
        combo->setCurrentText(text);
    }
}

void TfrmChartProp::SetupDataSourcePage()
{
    TChartSeries* s = SelectedSeries();
    if (!s)
        return;
    // FLoading is saved and restored instead of cleared, so a caller that is itself loading stays
    // in loading state afterwards.
    const bool wasLoading = FLoading;
    FLoading = true;
    // The set name goes in before FillFieldCombos, which reads it to choose the fields.
    cbDataSets->setCurrentText(s->DataSource() ? s->DataSource()->Name() : QString());
    FillFieldCombos();
    // Set after the refill, which would otherwise leave the text from the previous series.
    cbLineDataSourceLabel->setCurrentText(s->XLabelsSource());
    const KindCombos kinds = CombosOf(*s);
    const ValueCombo combos[] = {kinds.x, kinds.y, kinds.z, kinds.v};
    QComboBox* boxes[] = {cbX, cbY, cbZ, cbV};
    QLabel* labels[] = {lbX, lbY, lbZ, lbV};
    QCheckBox* dates[] = {cbLineDataSourceXDT, cbLineDataSourceYDT, cbLineDataSourceZDT, cbLineDataSourceVDT};
    // Rows without a caption are hidden whole; a shown row takes its caption and the source and
    // date flag of the value list CombosOf names, so a pie's only row shows the Y source.
    for (int i = 0; i < 4; ++i) {
        const bool shown = combos[i].caption != nullptr;
        boxes[i]->setVisible(shown);
        labels[i]->setVisible(shown);
        dates[i]->setVisible(shown);
        if (!shown)
            continue;
        labels[i]->setText(QString::fromUtf8(combos[i].caption));
        boxes[i]->setCurrentText(SourceOf(*s, combos[i].list));
        dates[i]->setChecked(DateTimeOf(*s, combos[i].list));
    }
    // Function mode: the series it computes from are chosen, every other series is available.
    const bool function = s->FunctionType != QRC::tfNone;
    // Radio and stack are set together so the shown page matches the series' mode.
    rgDataType->SetItemIndex(function ? 1 : 0);
    pcDataType->setCurrentIndex(function ? 1 : 0);
    lbAvailableSeries->clear();
    lbSelectedSeries->clear();
    const std::vector<TChartSeries*> sources = s->Sources();
    if (TDBChart* chart = Chart())
        for (TChartSeries* other : chart->SeriesList()) {
            if (other == s)
                continue;
            const bool chosen = function && std::find(sources.begin(), sources.end(), other) != sources.end();
            AddSeriesItem(chosen ? lbSelectedSeries : lbAvailableSeries, other);
        }
    // Copy is shown unless the loop finds the series' function in kFunctionKinds; a function type
    // not in that table also leaves Copy.
    cbFunctions->setCurrentIndex(0);
    if (function)
        for (int i = 0; i < int(std::size(kFunctionKinds)); ++i)
            if (kFunctionKinds[i] == s->FunctionType)
                cbFunctions->setCurrentIndex(i + 1);
    FLoading = wasLoading;
}

void TfrmChartProp::LeaveDataSourcePage()
{
    // Without a selected series nothing is asked.
    if (!SelectedSeries())
        return;
    // On No the series keeps its binding; the edits stay in the page's controls only.
    if (AskQuestion(QStringLiteral("Czy przypisać zmiany do komponentu")))
        ApplyDataSourceBinding();
}

void TfrmChartProp::ApplyDataSourceBinding()
{
    TChartSeries* s = SelectedSeries();
    if (!s)
        return;
    // Function mode: the data source is dropped and SourceSeries is rebuilt by name from the
    // chosen list, in the list's order.
    if (rgDataType->ItemIndex() == 1) {
        s->SetDataSource(nullptr);
        s->SourceSeries.clear();
        // Items whose stored object is not a series are skipped.
        for (int i = 0; i < lbSelectedSeries->count(); ++i)
            if (auto* source = qobject_cast<TChartSeries*>(
                    lbSelectedSeries->item(i)->data(Qt::UserRole).value<QObject*>()))
                s->SourceSeries << source->Name();
        // "Copy" keeps the function the series had.
        const int function = SelectedComboIndex(cbFunctions);
        if (function > 0)
            s->FunctionType = kFunctionKinds[function - 1];
        Changed();
        return;
    }
    // A data source named in the combo that the report does not have keeps the binding as it was.
    const QString name = cbDataSets->currentText().trimmed();
    const int index = cbDataSets->findText(cbDataSets->currentText(), Qt::MatchExactly);
    // A combo with no text and no matching item passes this check, and the series is then bound to
    // no data set below.
    if (!name.isEmpty() && index < 0) {
        platform::messageBox(this, QStringLiteral("Uwaga"),
                             QStringLiteral("Raport nie ma źródła danych \"%1\". Seria pozostaje przy dotychczasowych "
                                            "danych.")
                                 .arg(name),
                             QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    auto* dataSet = index < 0 ? nullptr : qobject_cast<TDataSet*>(cbDataSets->itemData(index).value<QObject*>());
    // The label source, data set and value sources are written in this order, and SourceSeries is
    // cleared so the series no longer computes from other series.
    s->SetXLabelsSource(cbLineDataSourceLabel->currentText());
    s->SetDataSource(dataSet);
    s->SourceSeries.clear();
    const KindCombos kinds = CombosOf(*s);
    const ValueCombo combos[] = {kinds.x, kinds.y, kinds.z, kinds.v};
    QComboBox* boxes[] = {cbX, cbY, cbZ, cbV};
    QCheckBox* dates[] = {cbLineDataSourceXDT, cbLineDataSourceYDT, cbLineDataSourceZDT, cbLineDataSourceVDT};
    // Only rows with a caption are written, each into the value list CombosOf names; for a pie the
    // first combo's text becomes the Y source.
    for (int i = 0; i < 4; ++i)
        if (combos[i].caption)
            SetSource(*s, combos[i].list, boxes[i]->currentText(), dates[i]->isChecked());
    // A check that fails is shown as a warning, but the binding just written stays and Changed
    // still runs.
    try {
        s->CheckDataSource();
    } catch (const EDatabaseError& e) {
        platform::messageBox(this, QStringLiteral("Uwaga"), e.Message(), QMessageBox::Ok, QMessageBox::Warning);
    }
    Changed();
}
