// The data-source wizard's last step: the master link, the table or query made (or rebuilt) and
// opened, and its name.
#include "platform/data/ADODataSet.h"
#include "platform/data/FieldsOnly.h"
#include "platform/data/DataSource.h"
#include "platform/stream/StreamError.h"
#include "reports/QuickRepExt.h"
#include "reports/commands/QrAppActionForm.h"
#include "query/VisualQuery.h"
#include "reports/wizards/DataSetForm.h"
#include "shell/ADODBLogic.h"
#include "shell/FormProgress.h"
#include "shell/Globals.h"
#include "shell/Komunikaty.h"
#include "shell/ModalResult.h"
#include <QBuffer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

// Finishes the data-source wizard: it builds or reopens a table or query from the pages' settings,
// links a detail to its master through a data source, checks and applies the name, then closes the
// dialog. Finish drives the rest. CreateDataSourceDataSet links the master first, then picks table
// or query creation, and each of those opens the result through OpenMade and sets DataSetCreate.
// New objects stay owned by FNewDataSet and FNewLink until Finish sets FFinished, after which
// TakeDataSet and TakeDataSource hand them out. Until then ReleaseLinkOnCancel can give the master
// its former link back, and TEditedState returns an edited data set to what Save recorded.
const QString kBadName = QStringLiteral(
    "Niepoprawna nazwa źródła danych. Nazwa źródła nie może zawierać  znaków diakratycznych (ą,ę,ś,ć,ł,ó,ź) oraz "
    "następujących kodów ASCI  [ / + : , \\ # @ $ % & ^ * + \"~ ] spacji. Popraw nazwę źródła danych ! ");

// Serves as the BeforeOpen hook of the data sets made here, so that the login goes through the
// shared settings object.
void LoginBeforeOpen(TDataSet* dataSet)
{
    shell::Settings()->LoginBeforeOpen(dataSet);
}

// Opens the data source made; a database error is shown after the text given, a refused login
// quietly. True when it is open.
bool OpenMade(TDataSet& dataSet, const QString& failure)
{
    // Any exception other than EAbort and EDatabaseError is not caught here and reaches the
    // caller; Finish turns it into its generic failure message.
    try {
        // The wizard shows its fields; nobody reads its rows yet.
        OpenForFields(dataSet);
        return true;
    } catch (const EAbort&) {
        // No message is shown here, so a refused login returns the user to the page without a
        // dialog.
        return false;
    } catch (const EDatabaseError& e) {
        shell::ShowMessageDialog(QString(), failure + e.Message(), QStringLiteral("I"), 1);
        return false;
    }
}

} // namespace

void TfrmDataSet::Finish()
{
    // The name is trimmed before every check, so "  Klienci " is taken as "Klienci".
    const QString name = edDataSourceName->text().trimmed();
    if (name.isEmpty()) {
        shell::ShowMessageDialog(QString(), QStringLiteral("Musisz podać nazwę źródła danych dla tego raportu !"),
                                 QStringLiteral("L"), 1);
        edDataSourceName->setFocus();
        return;
    }
    // The builder definition is handed to the shared holder before creation; when it does not
    // describe the query, an empty buffer is passed instead.
    shell::TFormProgress& holder = shell::HolderForm();
    try {
        // The builder's definition travels with the query when it describes the query's SQL.
        const bool described = iClickedFlag == 1 && !atVisualQuery1->MetaSQL().IsEmpty()
                               && atVisualQuery1->SQL().trimmed() == memSQL->toPlainText().trimmed();
        // The buffer reads the local byte array, which lives only until this try block ends.
        QByteArray definition = described ? atVisualQuery1->SaveToText().toUtf8() : QByteArray();
        QBuffer stream(&definition);
        stream.open(QIODevice::ReadOnly);
        holder.SetMetaSql(&stream);
        FWaitWindow->show();
        // CreateDataSourceDataSet reports a soft failure (no master, a declined unlink, a failed
        // open) through DataSetCreate rather than by throwing.
        CreateDataSourceDataSet();
        if (!DataSetCreate) {
            // Returns the user to the page whose settings made the data source: the SQL page for a
            // query, the alias page for a table.
            ShowPage(iClickedFlag == 1 ? tsSQL : tsAliasDir);
            FWaitWindow->hide();
            return;
        }
    } catch (...) {
        shell::ShowMessageDialog(QString(),
                                 QStringLiteral("Próba utworzenia źródła danych niepowiodła się! Popraw ustawienia i "
                                                "ponów próbę utworzenia źródła danych.."),
                                 QStringLiteral("L"), 1);
        FWaitWindow->hide();
        return;
    }
    FWaitWindow->hide();
    // The name is checked only after creation because NameAccepted ignores collisions with
    // fdataset and FDataSource, which must by then be the objects this wizard uses.
    if (!NameAccepted(name)) {
        shell::ShowMessageDialog(QString(), kBadName, QStringLiteral("L"), 1);
        edDataSourceName->setFocus();
        return;
    }
    try {
        // SetName can still throw EStreamError for a name the identifier check let through; that
        // case gets the same message as a rejected name.
        fdataset->SetName(name);
        if (FDataSource)
            FDataSource->SetName(QStringLiteral("ds") + name);
    } catch (const EStreamError&) {
        shell::ShowMessageDialog(QString(), kBadName, QStringLiteral("L"), 1);
        edDataSourceName->setFocus();
        return;
    }
    // The link the user agreed to remove goes now, with the hold its detail had on the master.
    if (FFormerLink && FFormerLink != FDataSource) {
        // Every ADO data set of the report that owned the former link is detached from it before
        // deletion, so none keeps a pointer to the deleted link.
        if (auto* report = qobject_cast<TQuickRepExt*>(FFormerLink->Owner() ? FFormerLink->Owner()->Object() : nullptr))
            for (TDataSet* ds : report->DataSets())
                if (auto* ado = qobject_cast<TCustomADODataSet*>(ds); ado && ado->DataSource() == FFormerLink)
                    ado->SetDataSource(nullptr);
        delete FFormerLink.data();
    }
    // From here on TakeDataSet and TakeDataSource release ownership, and ReleaseLinkOnCancel no
    // longer undoes anything.
    FFinished = true;
    // Clearing this flag makes the next wizard built by FormCreate start on the first page rather
    // than the SQL page.
    shell::OpenDataSetAtSQLPage = false;
    done(shell::mrOk);
}

bool TfrmDataSet::NameAccepted(const QString& name) const
{
    // Both the data set name and its link name must pass. For example, "Klienci" is checked as
    // "Klienci" and as "dsKlienci".
    const QString link = QStringLiteral("ds") + name;
    if (!TComponent::IsValidIdent(name) || !TComponent::IsValidIdent(link))
        return false;
    const TQuickRepExt* report = FTargetReport;
    // When SetTargetReport was called, even with null, no active report is used, and a null report
    // leaves only the reserved-name check.
    if (!FTargetReport && !FTargetChosen)
        report = ActiveReport();
    for (const QString& n : {name, link}) {
        if (ReservedNames.contains(n, Qt::CaseInsensitive))
            return false;
        if (!report)
            continue;
        const TComponent* owned = report->FindComponent(n);
        // A component of the same name is allowed only when it is this wizard's own data set or
        // link, so an edited data source may keep its name.
        if (owned && owned->Object() != fdataset && owned->Object() != FDataSource)
            return false;
    }
    return true;
}

void TfrmDataSet::CreateDataSourceDataSet()
{
    // Reset first, so an early return below leaves Finish seeing a failure.
    DataSetCreate = false;
    // A detail with no ticked master, or whose master link the user refused to replace, is not
    // created at all.
    if (IsDetail() && !LinkMasterDataSource(FirstTickedMaster()))
        return;
    // When editing, the existing object's class decides between table and query; otherwise kind 0
    // chosen on the first page means a table.
    if (DataSetEdited ? qobject_cast<TADOTable*>(fdataset) != nullptr : iClickedFlag == 0)
        CreateTableDataSet();
    else
        CreateQueryDataSet();
}

bool TfrmDataSet::LinkMasterDataSource(TDataSet* master)
{
    if (!master)
        return false;
    auto* ado = qobject_cast<TCustomADODataSet*>(master);
    auto* edited = qobject_cast<TCustomADODataSet*>(DataSetEdited ? fdataset : nullptr);
    // The link this data source already has (a second attempt, or an edited detail) is kept.
    TDataSource* own = FNewLink ? FNewLink.get() : edited ? edited->DataSource() : nullptr;
    TDataSource* current = ado ? ado->DetailLink() : nullptr;
    // The question is asked only when the master's link belongs to someone else, not when it is
    // this wizard's link or the one already being replaced.
    if (current && current != own && current != FFormerLink) {
        if (shell::ShowMessageDialog(
                QString(),
                QStringLiteral(
                    "Wskazane źródło główne jest już powiązane z innym źródłem.  Czy usunąć to powiązanie? "),
                QStringLiteral("P"), 6)
            != shell::mrYes)
            return false;
    }
    if (!own) {
        FNewLink = std::make_unique<TDataSource>();
        own = FNewLink.get();
    }
    own->SetDataSet(master);
    FDataSource = own;
    if (ado && ado->DetailLink() != own) {
        // Only the first replacement is recorded. A second attempt then sees the master already
        // pointing at this wizard's link and must not record that link as the former one.
        if (!FLinkedMaster) {
            FLinkedMaster = ado;
            FFormerLink = ado->DetailLink();
        }
        ado->SetDetailLink(own);
    }
    return true;
}

void TfrmDataSet::CreateQueryDataSet()
{
    auto* query = qobject_cast<TADOQuery*>(fdataset);
    // A new query is owned by FNewDataSet until TakeDataSet takes it; an edited query is reused in
    // place.
    if (!query) {
        FNewDataSet = std::make_unique<TADOQuery>();
        query = static_cast<TADOQuery*>(FNewDataSet.get());
        fdataset = query;
    }
    // Closed before its connection, SQL and parameters are changed.
    query->Close();
    const TReportHolder& holder = shell::HolderForm();
    query->SetConnectionString(shell::Settings()->ConnectionString());
    // The login hook is set only when the holder has no connection string of its own; EditDataSet
    // fills that string for a data source whose Tag is nonzero.
    if (holder.sConnectString.isEmpty())
        query->BeforeOpen = LoginBeforeOpen;
    query->SetSQLText(memSQL->toPlainText());
    if (IsDetail())
        query->SetDataSource(FDataSource);
    // Parameters are rebuilt from the SQL first, so that ApplyParamValues finds the ones the text
    // now names.
    query->RefreshParameters();
    ApplyParamValues(query);
    DataSetCreate = OpenMade(*query, QStringLiteral("Wystąpił wyjątek podczas próby otwarcia zapytania SQL ! "));
}

void TfrmDataSet::CreateTableDataSet()
{
    auto* table = qobject_cast<TADOTable*>(fdataset);
    if (!table) {
        FNewDataSet = std::make_unique<TADOTable>();
        table = static_cast<TADOTable*>(FNewDataSet.get());
        fdataset = table;
    }
    table->Close();
    table->SetConnectionString(shell::Settings()->ConnectionString());
    table->BeforeOpen = LoginBeforeOpen;
    table->SetTableName(TableName);
    // A top-level node in the index tree carries no index, so the table opens unordered; a child
    // node carries its index name in UserRole.
    if (QTreeWidgetItem* node = tvIndexDefs->currentItem())
        table->SetIndexName(node->parent() ? node->data(0, Qt::UserRole).toString() : QString());
    if (IsDetail()) {
        try {
            QStringList masterFields, detailFields;
            for (int i = 0; i < lbJoinedFields->count(); ++i) {
                // Each pair reads "detail->master". For example, "ID_KLIENTA->ID" adds ID_KLIENTA
                // to the detail fields and ID to the master fields; both lists are joined with
                // ';'.
                const QString pair = lbJoinedFields->item(i)->text();
                const qsizetype arrow = pair.indexOf(QStringLiteral("->"));
                if (arrow < 0)
                    throw EDatabaseError(QStringLiteral("Niepoprawne połączenie pól: ") + pair);
                detailFields << pair.left(arrow);
                masterFields << pair.mid(arrow + 2);
            }
            table->SetDataSource(FDataSource);
            table->SetMasterFields(masterFields.join(u';'));
            table->SetIndexFieldNames(detailFields.join(u';'));
        } catch (const EDatabaseError& e) {
            shell::ShowMessageDialog(
                QString(), QStringLiteral("Wystąpił błąd w działaniu Aplikacji. Treść błędu = ") + e.Message(),
                QStringLiteral("I"), 1);
        }
    }
    DataSetCreate = OpenMade(*table,
                             QStringLiteral("Wystąpił wyjątek podczas próby otwarcia wskazanego źródła danych ! "));
}

std::unique_ptr<TDataSet> TfrmDataSet::TakeDataSet()
{
    // The moved-from pointer is null afterwards, so a second call returns null; before Finish the
    // wizard keeps ownership.
    return FFinished ? std::move(FNewDataSet) : nullptr;
}

std::unique_ptr<TDataSource> TfrmDataSet::TakeDataSource()
{
    return FFinished ? std::move(FNewLink) : nullptr;
}

void TfrmDataSet::ReleaseLinkOnCancel()
{
    // Runs from the destructor, so a finished wizard leaves its links and edits alone.
    if (FFinished)
        return;
    // Nothing the wizard did stays: the master gets its former link back, an edited data source
    // what it had.
    if (FLinkedMaster)
        FLinkedMaster->SetDetailLink(FFormerLink);
    // Does nothing when no ADO data set was saved.
    FEditedState.Restore();
}

void TfrmDataSet::TEditedState::Save(TDataSet* dataSet)
{
    DataSet = qobject_cast<TCustomADODataSet*>(dataSet);
    // Only ADO data sets are recorded; for any other data set, Restore later does nothing.
    if (!DataSet)
        return;
    ConnectionString = DataSet->ConnectionString();
    DataSource = DataSet->DataSource();
    BeforeOpen = DataSet->BeforeOpen;
    if (auto* query = qobject_cast<TADOQuery*>(dataSet)) {
        SQL = query->SQL();
        for (int i = 0; i < query->Parameters()->Count(); ++i) {
            const TParameter* p = query->Parameters()->Items(i);
            // Each parameter is kept as its name, its type as an integer and its value, so that
            // Restore can recreate it after Clear.
            Params.append({p->Name(), int(p->DataType()), p->Value()});
        }
    }
    if (auto* table = qobject_cast<TADOTable*>(dataSet)) {
        TableName = table->TableName();
        IndexName = table->IndexName();
        IndexFieldNames = table->IndexFieldNames();
        MasterFields = table->MasterFields();
    }
}

void TfrmDataSet::TEditedState::Restore()
{
    if (!DataSet)
        return;
    // Closed first, as the creation steps do, before any property changes.
    DataSet->Close();
    DataSet->SetConnectionString(ConnectionString);
    DataSet->SetDataSource(DataSource);
    DataSet->BeforeOpen = BeforeOpen;
    if (auto* query = qobject_cast<TADOQuery*>(DataSet.data())) {
        query->SetSQL(SQL);
        // The saved parameter list replaces whatever RefreshParameters produced from the wizard's
        // SQL.
        query->Parameters()->Clear();
        for (const auto& [name, type, value] : Params) {
            TParameter* p = query->Parameters()->AddParameter();
            p->SetName(name);
            p->SetDataType(DB::TFieldType(type));
            p->SetValue(value);
        }
    }
    if (auto* table = qobject_cast<TADOTable*>(DataSet.data())) {
        table->SetTableName(TableName);
        table->SetIndexName(IndexName);
        table->SetIndexFieldNames(IndexFieldNames);
        table->SetMasterFields(MasterFields);
    }
    // Cleared, so a second call makes no further changes.
    DataSet = nullptr;
}
