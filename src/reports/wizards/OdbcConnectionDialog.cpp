/*
 * Builds an ADO connection string over the MSDASQL provider from either an ODBC driver with a grid
 * of its keywords or a named DSN, plus user and login options. Seed reads an incoming string,
 * selects the driver or DSN, rebuilds the grid and copies matching values into it. Every later
 * widget change calls ShowResult, which rewrites the result field unless the grid is being
 * rebuilt. Typing into that field sets FHandEdited, so ConnectionString returns the typed text
 * until another choice rebuilds it. TestConnection opens and closes a connection with the current
 * string. PromptDataSource wraps the dialog in platform::ask.
 */
#include "reports/wizards/OdbcConnectionDialog.h"
#include "platform/data/DatabaseTrust.h"
#include "platform/Dialogs.h"
#include "platform/data/ADOConnection.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/DataSet.h"
#include "shell/ADODBLogic.h"
#include "shell/Komunikaty.h"
#include "shell/QrSlave.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Dynamic property name under which each value cell stores its row index.
const char* const kKeywordRow = "keywordRow";

// A cell is either a line edit itself or the file-name composite that holds one; a null cell gives
// null.
QLineEdit* LineOf(QWidget* cell)
{
    if (auto* line = qobject_cast<QLineEdit*>(cell))
        return line;
    return cell ? cell->findChild<QLineEdit*>() : nullptr;
}

} // namespace

TfrmOdbcConnection::TfrmOdbcConnection(const QString& connectionString, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOdbcConnection"));
    setWindowTitle(QStringLiteral("Połączenie ODBC"));
    auto* layout = new QVBoxLayout(this);
    auto* source = new QFormLayout;
    rbDriver = new QRadioButton(QStringLiteral("&Sterownik ODBC:"), this);
    cbDriver = new QComboBox(this);
    cbDriver->addItems(OdbcDrivers());
    source->addRow(rbDriver, cbDriver);
    rbDataSource = new QRadioButton(QStringLiteral("Źródło &danych (DSN):"), this);
    cbDataSource = new QComboBox(this);
    for (const TOdbcDataSource& dsn : OdbcDataSources())
        cbDataSource->addItem(dsn.Driver.isEmpty() ? dsn.Name : QStringLiteral("%1 (%2)").arg(dsn.Name, dsn.Driver),
                              dsn.Name);
    source->addRow(rbDataSource, cbDataSource);
    layout->addLayout(source);

    layout->addWidget(new QLabel(QStringLiteral("Parametry sterownika:"), this));
    sgKeywords = new QTableWidget(0, 2, this);
    sgKeywords->setHorizontalHeaderLabels({QStringLiteral("Parametr"), QStringLiteral("Wartość")});
    sgKeywords->horizontalHeader()->setStretchLastSection(true);
    sgKeywords->verticalHeader()->hide();
    sgKeywords->setColumnWidth(0, 160);
    sgKeywords->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(sgKeywords, 1);

    auto* login = new QFormLayout;
    edUser = new QLineEdit(this);
    login->addRow(QStringLiteral("&Użytkownik:"), edUser);
    cbNoLogin = new QCheckBox(QStringLiteral("Baza danych nie wymaga &logowania"), this);
    login->addRow(QString(), cbNoLogin);
    edResult = new QLineEdit(this);
    edResult->setToolTip(QStringLiteral("Parametry połączenia można też wpisać lub poprawić ręcznie"));
    login->addRow(QStringLiteral("Parametry połączenia:"), edResult);
    layout->addLayout(login);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
    QPushButton* test = buttons->addButton(QStringLiteral("&Testuj połączenie"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(test, &QPushButton::clicked, this, [this] {
        try {
            const QString error = TestConnection();
            shell::ShowMessageDialog(QString(), error.isEmpty() ? QStringLiteral("Połączenie działa.") : error,
                                     error.isEmpty() ? QStringLiteral("I") : QStringLiteral("W"), 1);
        } catch (...) {
            shell::ReportException(); // nothing for a cancelled login
        }
    });

    // Fires on both checking and unchecking, so only the combo of the chosen mode is enabled and
    // the grid is rebuilt for it.
    connect(rbDriver, &QRadioButton::toggled, this, [this] {
        cbDriver->setEnabled(rbDriver->isChecked());
        cbDataSource->setEnabled(!rbDriver->isChecked());
        FillKeywords();
    });
    // A new driver needs a new keyword grid; a new DSN only changes the string, since DSN mode has
    // no keyword rows.
    connect(cbDriver, &QComboBox::currentIndexChanged, this, [this] { FillKeywords(); });
    connect(cbDataSource, &QComboBox::currentIndexChanged, this, [this] { ShowResult(); });
    connect(edUser, &QLineEdit::textChanged, this, [this] { ShowResult(); });
    connect(cbNoLogin, &QCheckBox::toggled, this, [this] { ShowResult(); });
    // A string typed by hand is the result until a choice above is changed again.
    connect(edResult, &QLineEdit::textEdited, this, [this] { FHandEdited = true; });

    // Checking it fires the toggled handler above, giving the initial grid and enable states.
    rbDriver->setChecked(true);
    // Stays disabled when no DSN is listed, unless SelectDataSource adds one.
    rbDataSource->setEnabled(cbDataSource->count() > 0);
    // Runs after the connections so its selections go through the same handlers.
    Seed(connectionString);
    resize(560, 460);
}

void TfrmOdbcConnection::Seed(const QString& connectionString)
{
    // The string's one reading: an ODBC string's items, or an ADO string's Extended Properties.
    const TConnectionReading reading = ReadConnectionString(connectionString);
    const TConnectionItems& ado = reading.AdoItems;
    TConnectionItems odbc;
    for (const auto& [name, value] : reading.Odbc)
        odbc.Set(name, value);
    // An ADO Data Source becomes the DSN only when the ODBC part names neither DSN nor DRIVER; for
    // example "Provider=MSDASQL.1;Data Source=Sales" selects DSN Sales.
    if (reading.Ado) {
        const QString dsn = ado.Value(QStringLiteral("Data Source"));
        if (!dsn.isEmpty() && !odbc.Has(QStringLiteral("DSN")) && !odbc.Has(QStringLiteral("DRIVER")))
            odbc.Set(QStringLiteral("DSN"), dsn);
    }
    // A DSN wins over a DRIVER when both are present.
    const QString dsn = odbc.Value(QStringLiteral("DSN"));
    if (!dsn.isEmpty())
        SelectDataSource(dsn);
    else if (odbc.Has(QStringLiteral("DRIVER")))
        SelectDriver(odbc.Value(QStringLiteral("DRIVER")));
    else
        FillKeywords();
    // Only names matching a keyword row take effect; in DSN mode there are no rows, so all items
    // are dropped.
    for (const auto& [name, value] : odbc.Items())
        SetKeyword(name, value);
    // The ADO User ID is preferred over the ODBC UID.
    QString user = ado.Value(QStringLiteral("User ID"));
    if (user.isEmpty())
        user = odbc.Value(QStringLiteral("UID"));
    edUser->setText(user);
    // An alias may carry the ADO option after its ODBC items.
    QString persist = ado.Value(QStringLiteral("Persist Security Info"));
    if (persist.isEmpty())
        persist = odbc.Value(QStringLiteral("Persist Security Info"));
    // Only a case-insensitive "True" checks the box; empty or any other value leaves it unchecked.
    cbNoLogin->setChecked(persist.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);
    // Also clears FHandEdited, so the seeded string is replaced by the built one.
    ShowResult();
}

void TfrmOdbcConnection::SelectDriver(const QString& driver)
{
    // MatchFixedString compares without case; an empty driver leaves the index at -1, which clears
    // the selection.
    int at = cbDriver->findText(driver, Qt::MatchFixedString);
    if (at < 0 && !driver.isEmpty()) { // a driver unixODBC does not list: kept as it was given
        cbDriver->addItem(driver);
        at = cbDriver->count() - 1;
    }
    // When rbDriver is already checked, the toggled handler does not fire, so FillKeywords is
    // called explicitly.
    rbDriver->setChecked(true);
    cbDriver->setCurrentIndex(at);
    FillKeywords();
}

void TfrmOdbcConnection::SelectDataSource(const QString& name)
{
    int at = cbDataSource->findData(name, Qt::UserRole, Qt::MatchFixedString);
    if (at < 0) {
        cbDataSource->addItem(name, name);
        at = cbDataSource->count() - 1;
    }
    rbDataSource->setEnabled(true);
    cbDataSource->setCurrentIndex(at);
    rbDataSource->setChecked(true);
    FillKeywords();
}

void TfrmOdbcConnection::FillKeywords()
{
    // Suppresses ShowResult from signals of the widgets being created, so the string is rebuilt
    // once, at the end.
    FFilling = true;
    sgKeywords->setRowCount(0);
    FKeywords.clear();
    if (rbDriver->isChecked()) {
        for (const TOdbcKeyword& k : OdbcDriverKeywords(cbDriver->currentText()))
            if (k.Type != TOdbcKeyword::Hidden && k.Type != TOdbcKeyword::Password) // passwords are never stored
                FKeywords << k;
        // A driver without a setup library still takes a database.
        if (FKeywords.isEmpty() && !cbDriver->currentText().isEmpty())
            FKeywords << TOdbcKeyword{QStringLiteral("Database"), {}, TOdbcKeyword::Text, {}, {}};
    }
    sgKeywords->setRowCount(int(FKeywords.size()));
    for (int row = 0; row < FKeywords.size(); ++row) {
        const TOdbcKeyword& k = FKeywords[row];
        auto* name = new QTableWidgetItem(k.Name);
        name->setFlags(Qt::ItemIsEnabled);
        name->setToolTip(k.Help);
        sgKeywords->setItem(row, 0, name);
        QWidget* cell = nullptr;
        // List gives a fixed combo, Combo an editable one, FileName a line edit with a browse
        // button, and any other type a line edit that is read-only for Label.
        if (k.Type == TOdbcKeyword::List || k.Type == TOdbcKeyword::Combo) {
            auto* combo = new QComboBox;
            combo->setEditable(k.Type == TOdbcKeyword::Combo);
            combo->addItems(k.Choices);
            combo->setCurrentText(k.Value);
            connect(combo, &QComboBox::currentTextChanged, this, [this] { ShowResult(); });
            cell = combo;
        } else if (k.Type == TOdbcKeyword::FileName) {
            cell = new QWidget;
            auto* box = new QHBoxLayout(cell);
            box->setContentsMargins(0, 0, 0, 0);
            auto* line = new QLineEdit(k.Value, cell);
            auto* browse = new QToolButton(cell);
            browse->setText(QStringLiteral("..."));
            box->addWidget(line, 1);
            box->addWidget(browse);
            connect(line, &QLineEdit::textChanged, this, [this] { ShowResult(); });
            // The row is captured by value; ChooseFile reads FKeywords.value(row), which yields an
            // empty keyword for a row that no longer exists.
            connect(browse, &QToolButton::clicked, this, [this, row] { ChooseFile(row); });
        } else {
            auto* line = new QLineEdit(k.Value);
            line->setReadOnly(k.Type == TOdbcKeyword::Label);
            connect(line, &QLineEdit::textChanged, this, [this] { ShowResult(); });
            cell = line;
        }
        cell->setProperty(kKeywordRow, row);
        cell->setToolTip(k.Help);
        sgKeywords->setCellWidget(row, 1, cell);
    }
    FFilling = false;
    ShowResult();
}

// The current combo text, else the line edit's text, else empty.
QString TfrmOdbcConnection::KeywordValue(int row) const
{
    QWidget* cell = sgKeywords->cellWidget(row, 1);
    if (auto* combo = qobject_cast<QComboBox*>(cell))
        return combo->currentText();
    const QLineEdit* line = LineOf(cell);
    return line ? line->text() : QString();
}

// Uses the first row whose name matches without case. A combo lacking the value gets it appended
// first. Returns false when no row matches.
bool TfrmOdbcConnection::SetKeyword(const QString& name, const QString& value)
{
    for (int row = 0; row < FKeywords.size(); ++row) {
        if (FKeywords[row].Name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QWidget* cell = sgKeywords->cellWidget(row, 1);
        if (auto* combo = qobject_cast<QComboBox*>(cell)) {
            if (combo->findText(value) < 0)
                combo->addItem(value);
            combo->setCurrentText(value);
        } else if (QLineEdit* line = LineOf(cell)) {
            line->setText(value);
        }
        ShowResult();
        return true;
    }
    return false;
}

void TfrmOdbcConnection::ChooseFile(int row)
{
    const QString file = platform::getOpenFileName(this, FKeywords.value(row).Name, KeywordValue(row),
                                                   QStringLiteral("Wszystkie pliki (*)|*"));
    // A cancelled file dialog returns empty and leaves the value as it was.
    if (!file.isEmpty())
        SetKeyword(FKeywords.value(row).Name, file);
}

void TfrmOdbcConnection::SetUser(const QString& user)
{
    edUser->setText(user);
}

void TfrmOdbcConnection::SetNoLogin(bool on)
{
    cbNoLogin->setChecked(on);
}

QString TfrmOdbcConnection::ConnectionString() const
{
    // The typed text, trimmed, overrides the built string.
    if (FHandEdited)
        return edResult->text().trimmed();
    return BuiltString();
}

void TfrmOdbcConnection::SetConnectionText(const QString& text)
{
    edResult->setText(text);
    // Marked as hand-edited only here and on typing; the next ShowResult discards it.
    FHandEdited = true;
}

// Returns empty when the chosen DSN or driver is empty. For example, with driver D and a Port row
// whose default is 5432 set to 5433, the ODBC part is "Driver=…;Port=5433". That part becomes the
// last item, Extended Properties, after Provider, Persist Security Info and the optional User ID.
QString TfrmOdbcConnection::BuiltString() const
{
    QStringList odbc;
    if (rbDataSource->isChecked()) {
        const QString dsn = cbDataSource->currentData().toString();
        if (dsn.isEmpty())
            return {};
        odbc << QStringLiteral("DSN=") + OdbcValue(dsn);
    } else {
        if (cbDriver->currentText().isEmpty())
            return {};
        odbc << QStringLiteral("Driver=") + OdbcValue(cbDriver->currentText());
        // Only what differs from the driver's defaults.
        for (int row = 0; row < FKeywords.size(); ++row) {
            const QString value = KeywordValue(row);
            // Empty values, default values and Label rows are left out.
            if (!value.isEmpty() && value != FKeywords[row].Value && FKeywords[row].Type != TOdbcKeyword::Label)
                odbc << FKeywords[row].Name + u'=' + OdbcValue(value);
        }
    }
    QStringList ado{QStringLiteral("Provider=MSDASQL.1"),
                    QStringLiteral("Persist Security Info=")
                        + (cbNoLogin->isChecked() ? QStringLiteral("True") : QStringLiteral("False"))};
    const QString user = edUser->text().trimmed();
    if (!user.isEmpty())
        ado << QStringLiteral("User ID=") + AdoValue(user);
    ado << QStringLiteral("Extended Properties=") + AdoValue(odbc.join(u';'));
    return ado.join(u';');
}

void TfrmOdbcConnection::ShowResult()
{
    if (FFilling)
        return;
    // Any rebuild drops a hand-typed string.
    FHandEdited = false;
    edResult->setText(BuiltString());
}

QString TfrmOdbcConnection::TestConnection() const
{
    try {
        TADOConnection connection;
        // Tests ConnectionString(), so a hand-typed string is what gets tried.
        connection.SetConnectionString(ConnectionString());
        // The login a real connect asks, kept for the alias of this database: the alias made from
        // this string, or the report that reads it, does not ask again.
        connection.OnWillConnect = [&connection](QString& user, QString& password) {
            return shell::ConnectionLogin(connection.ConnectionString(), connection.ConnectionParams(), user, password);
        };
        // The administrator typing the string chose its server.
        const auto chosen = platform::ChooseFirebirdPlace(ConnectionString());
        connection.Open();
        connection.Close();
        // An empty result means the connection opened.
        return {};
    } catch (const EAbort&) {
        // Rethrown so the caller's handler deals with a cancelled login.
        throw;
    } catch (const EDatabaseError& e) {
        // A refused login is asked again at the next try.
        if (e.Failure() == TDbFailure::Login)
            shell::ForgetConnectionLogin(ConnectionString());
        // The database error's message is returned for display rather than thrown.
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// Shows the dialog through platform::ask under the question id "odbcConnection". The answer text
// is the dialog's string even when cancelled. connectionString is overwritten only when the answer
// is accepted and non-empty, and the return tells whether it was.
bool PromptDataSource(QWidget* parent, QString& connectionString)
{
    const platform::Question question{
        QStringLiteral("odbcConnection"), QStringLiteral("Połączenie ODBC"), connectionString, {}};
    const platform::Answer answer = platform::ask(question, [&] {
        TfrmOdbcConnection dialog(connectionString, parent);
        platform::Answer a;
        a.result = dialog.exec() == QDialog::Accepted ? 1 : 0;
        a.text = dialog.ConnectionString();
        return a;
    });
    if (!answer.accepted() || answer.text.isEmpty())
        return false;
    connectionString = answer.text;
    return true;
}
