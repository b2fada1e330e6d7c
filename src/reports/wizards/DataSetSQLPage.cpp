// The data-source wizard's SQL page: the visual query builder, the read-only SQL text it writes,
// the test query, SQL files and the external SQL editor.
#include "platform/AtomicFile.h"
#include "platform/SystemReason.h"
#include "platform/Dialogs.h"
#include "platform/OverrideCursor.h"
#include "platform/data/StatementWait.h"
#include "platform/Settings.h"
#include "platform/Win1250.h"
#include "platform/data/ADODataSet.h"
#include "query/VisualQuery.h"
#include "reports/wizards/DataSetForm.h"
#include "shell/ADODBLogic.h"
#include "shell/FormProgress.h"
#include "shell/Komunikaty.h"
#include "shell/QrSlave.h"
#include <QBuffer>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QSplitter>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kOpenFilter = QStringLiteral("Skrypt SQL (*.SQL)|*.sql|Plik DBF (DataBase)|*.dbf|Plik TXT (Plik "
                                           "tekstowy)|*.txt|Plik DB (Plik Paradox'a)|*.db|Dowolny plik (*.*)|*");

// A text file in UTF-8, or in the Windows code page the program's older files were written in.
QString ReadText(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Nie można odczytać pliku %1: %2")
                                     .arg(fileName, platform::SystemReason(file.errorString()))
                                     .toStdString());
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? platform::fromWin1250(bytes) : text;
}

// Lines of query text the page shows without scrolling.
constexpr int kSQLLines = 9;

} // namespace

void TfrmDataSet::BuildSQLPage()
{
    tsSQL = new QWidget;
    tsSQL->setObjectName(QStringLiteral("tsSQL"));
    auto* layout = new QVBoxLayout(tsSQL);
    auto* split = new QSplitter(Qt::Vertical, tsSQL);
    atVisualQuery1 = new query::TatVisualQuery(split);
    atVisualQuery1->setObjectName(QStringLiteral("atVisualQuery1"));
    auto* lower = new QWidget(split);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    memSQL = new QPlainTextEdit(lower);
    memSQL->setObjectName(QStringLiteral("memSQL"));
    memSQL->setReadOnly(true);
    // Tall enough for the builder's query (SELECT, FROM, WHERE, GROUP BY, ORDER BY and more)
    // without scrolling.
    memSQL->setMinimumHeight(memSQL->fontMetrics().lineSpacing() * kSQLLines + 2 * memSQL->frameWidth()
                             + int(2 * memSQL->document()->documentMargin()));
    lowerLayout->addWidget(memSQL, 1);
    auto* panel = new QHBoxLayout;
    lPozycja = new QLabel(lower);
    panel->addWidget(lPozycja, 1);
    sbCheck = new QPushButton(QStringLiteral("&Sprawdź zapytanie"), lower);
    sbCheck->setToolTip(QStringLiteral("Otwarcie zapytania na próbę"));
    sbEdytor = new QPushButton(QStringLiteral("&Edytor"), lower);
    sbEdytor->setToolTip(QStringLiteral("Wywołanie programu Varnixu"));
    sbOpen = new QPushButton(QStringLiteral("&Otwórz"), lower);
    sbOpen->setToolTip(QStringLiteral("Wczytanie zapytania SQL z dysku"));
    sbSave = new QPushButton(QStringLiteral("&Zapisz"), lower);
    sbSave->setToolTip(QStringLiteral("Zapisanie zapytania SQL na dysk"));
    for (QPushButton* b : {sbCheck, sbEdytor, sbOpen, sbSave}) {
        b->setAutoDefault(false);
        panel->addWidget(b);
    }
    // Open and save are reached through the bar; the editor only when one is set up.
    sbOpen->hide();
    sbSave->hide();
    sbEdytor->setVisible(!platform::sqlEditorProgram().isEmpty());
    lowerLayout->addLayout(panel);
    split->addWidget(atVisualQuery1);
    split->addWidget(lower);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    layout->addWidget(split);
    connect(sbCheck, &QPushButton::clicked, this, [this] { TestQuery(); });
    connect(sbEdytor, &QPushButton::clicked, this, [this] { RunSQLEditor(); });
    connect(sbOpen, &QPushButton::clicked, this, [this] { OpenSQL(); });
    connect(sbSave, &QPushButton::clicked, this, [this] { SaveSQL(); });
    connect(atVisualQuery1, &query::TatVisualQuery::MetaSQLChanged, this, [this] { MetaSQLChanged(); });
    connect(memSQL, &QPlainTextEdit::cursorPositionChanged, this, [this] { ShowCursorPosition(); });
    connect(memSQL, &QPlainTextEdit::textChanged, this, [this] { ShowCursorPosition(); });
    ShowCursorPosition();
    host.pcMain->addTab(tsSQL, QStringLiteral("Zapytanie"));
}

void TfrmDataSet::ShowCursorPosition()
{
    lPozycja->setText(
        QStringLiteral("Bieżąca pozycja kursora = %1 wiersz").arg(memSQL->textCursor().blockNumber() + 1));
}

void TfrmDataSet::EnterSQLPage()
{
    shell::TFormProgress& holder = shell::HolderForm();
    try {
        const OverrideCursor wait;
        // The alias layer connects first (its login), the builder's connection follows with the same string.
        shell::Settings()->PrepareConnection();
        holder.ADOConnection1.SetConnectionString(shell::Settings()->ConnectionString());
        holder.ADOConnection1.Open();
        holder.atADODatabase1.Refresh();
        atVisualQuery1->SetDatabase(&holder.atADODatabase1);
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        shell::TADOLogic::ShowErrorMessage(e);
        return;
    }
    ShowPage(tsSQL);
    if (memSQL->toPlainText().trimmed().isEmpty() && !TableName.isEmpty())
        ImportIntoBuilder(QStringLiteral("select * from %1").arg(holder.atADODatabase1.SQLTableName(TableName)));
}

void TfrmDataSet::ImportIntoBuilder(const QString& sql)
{
    FLoadingSQL = true;
    try {
        atVisualQuery1->ImportSQL(sql);
    } catch (...) {
        FLoadingSQL = false;
        throw;
    }
    FLoadingSQL = false;
}

void TfrmDataSet::MetaSQLChanged()
{
    const QString sql = atVisualQuery1->SQL();
    memSQL->setPlainText(sql);
    // Tried once the user stops editing, never while the program puts a text in.
    if (FLoadingSQL || sql.trimmed().isEmpty())
        FTestTimer->stop();
    else
        FTestTimer->start();
}

bool TfrmDataSet::TestQuery()
{
    FTestTimer->stop();
    const QString sql = memSQL->toPlainText();
    if (sql.trimmed().isEmpty())
        return true;
    TADOQuery& test = shell::HolderForm().ADOQuery1;
    const auto badQuery = [&test] {
        test.Close();
        test.SetSQLText(QString());
        shell::ShowMessageDialog(QString(), QStringLiteral("Błędnie utworzona kwerenda."), QStringLiteral("L"), 1);
        return false;
    };
    try {
        const OverrideCursor wait;
        test.Close();
        test.SetSQLText(sql);
        test.RefreshParameters();
        test.Open();
        test.Close();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const EDatabaseError& e) {
        // The query may be right: it only ran too long, was stopped, or the database could not be
        // reached or refused the login. The data set has no name yet: the alias names it.
        const TDbFailure f = e.Failure();
        if (f != TDbFailure::Timeout && f != TDbFailure::Cancelled && f != TDbFailure::NoConnection
            && f != TDbFailure::Login)
            return badQuery();
        test.Close();
        const QString alias = shell::Settings()->Alias();
        shell::ShowMessageDialog(QString(),
                                 DatabaseFailureText(f, alias.isEmpty() ? QString() : AliasSource(alias), e.Detail()),
                                 QStringLiteral("L"), 1);
        return false;
    } catch (...) {
        return badQuery();
    }
}

void TfrmDataSet::RestoreBuilder(TDataSet* dataSet)
{
    auto* query = qobject_cast<TADOQuery*>(dataSet);
    if (!query)
        return;
    shell::TFormProgress& holder = shell::HolderForm();
    FLoadingSQL = true;
    try {
        // The builder connects where the edited query reads, when the query may reach it itself.
        if (ConnectGateAllows(*query)) {
            holder.ADOConnection1.SetConnectionString(query->ConnectionString());
            holder.ADOConnection1.Open();
            holder.atADODatabase1.Refresh();
            atVisualQuery1->SetDatabase(&holder.atADODatabase1);
        }
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        shell::TADOLogic::ShowErrorMessage(e);
    }
    const QString sql = memSQL->toPlainText();
    try {
        bool loaded = false;
        if (!holder.sMetaSQL.isEmpty()) {
            try {
                atVisualQuery1->LoadFromText(holder.sMetaSQL);
                loaded = !atVisualQuery1->MetaSQL().IsEmpty();
            } catch (const query::EMetaSQLError&) {
                // a definition that does not load (cut at its length limit, damaged): the SQL is read instead
            }
        }
        if (!loaded && !sql.trimmed().isEmpty()) {
            atVisualQuery1->ImportSQL(sql);
            QByteArray saved = atVisualQuery1->SaveToText().toUtf8();
            QBuffer stream(&saved);
            stream.open(QIODevice::ReadOnly);
            const QString definition = holder.LoadMetaSQL(query, &stream);
            if (!definition.isEmpty())
                atVisualQuery1->LoadFromText(definition);
        }
    } catch (const query::EQuerySyntaxError& e) {
        atVisualQuery1->ShowStatus(e.Message());
    } catch (const query::EMetaSQLError& e) {
        atVisualQuery1->ShowStatus(e.Message());
    }
    // The query's own text stays what the data source reads, whatever the builder made of it.
    memSQL->setPlainText(sql);
    FLoadingSQL = false;
}

void TfrmDataSet::OpenSQL()
{
    const QString file = platform::getOpenFileName(this, QStringLiteral("Wczytanie zapytania SQL"), QString(),
                                                   kOpenFilter);
    const OverrideCursor wait;
    try {
        FLoadingSQL = true;
        if (!file.isEmpty())
            memSQL->setPlainText(ReadText(file).trimmed());
        const QString sql = memSQL->toPlainText();
        if (!sql.trimmed().isEmpty()) {
            atVisualQuery1->ImportSQL(sql);
            memSQL->setPlainText(sql); // the file's text is what the data source reads
        }
        FLoadingSQL = false;
    } catch (const query::EQuerySyntaxError& e) {
        FLoadingSQL = false;
        shell::ShowMessageDialog(QString(), e.Message(), QStringLiteral("W"), 1);
    } catch (...) {
        FLoadingSQL = false;
        shell::ReportException();
    }
}

void TfrmDataSet::SaveSQL()
{
    int filterIndex = 1;
    const QString file = platform::getSaveFileName(this, QStringLiteral("Zapisanie zapytania SQL"), QString(),
                                                   QStringLiteral("Skrypt SQL (*.SQL)|*.sql"), &filterIndex);
    if (file.isEmpty())
        return;
    const OverrideCursor wait;
    try {
        platform::writeFileAtomically(file, memSQL->toPlainText().toUtf8());
    } catch (const platform::FileWriteError& e) {
        shell::ShowMessageDialog(QString(), e.message(), QStringLiteral("W"), 1);
    }
}

void TfrmDataSet::RunSQLEditor()
{
    const QString program = platform::sqlEditorProgram();
    if (!program.isEmpty())
        shell::RunProgram(program, 9);
}
