/*
 * Holds the progress dialog that also owns the program's shared ADO connection, query and database
 * objects, two small wait windows, and a helper that starts an outside program. TFormProgress
 * registers itself in g_formProgress and as report holder when built. Its destructor clears both
 * only while it is still the registered one, and HolderForm makes one on first need. Each wait
 * window holds a busy cursor while it is visible. ExecuteProgram returns an errno-style code and
 * tells the user itself when starting fails.
 */
#include "shell/FormProgress.h"
#include "shell/ADODBLogic.h"
#include "platform/data/ADODataSet.h"
#include "query/ObjectText.h"
#include "shell/Komunikaty.h"
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIODevice>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cerrno>

namespace shell {

namespace {
TFormProgress* g_formProgress = nullptr;

// An endless busy bar stands in for the animation of the wait windows.
QProgressBar* busyIndicator(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    // A range of 0 to 0 makes Qt draw an endless busy animation instead of a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(40, 12);
    return bar;
}

void centreOnScreen(QWidget* w)
{
    // Without a primary screen the window stays where it is.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        w->move(s->geometry().center() - w->rect().center());
}
} // namespace

TFormProgress* FormProgress()
{
    return g_formProgress;
}

TFormProgress::TFormProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FormProgress"));
    setWindowTitle(QStringLiteral("Postęp ładowania do kostki..."));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Z/Z : "), this);
    ProgressBar1 = new QProgressBar(this);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->showMessage(QStringLiteral("Tabela : "));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    layout->addWidget(StatusBar1);
    resize(420, 110);
    ADOQuery1.SetName(QStringLiteral("ADOQuery1"));
    // The query and the database object share ADOConnection1; the destructor closes the query
    // before that connection.
    ADOQuery1.SetConnection(&ADOConnection1);
    atADODatabase1.SetConnection(&ADOConnection1);
    // The SQL page and the query builder connect with the login of the alias their string reaches.
    ADOConnection1.OnWillConnect = [this](QString& user, QString& password) {
        return AliasLoginFor(ADOConnection1.ConnectionString(), user, password);
    };
    sConnectString.clear();
    // A later form replaces the registered one; the destructor checks which one is registered
    // before clearing.
    g_formProgress = this;
    SetReportHolder(this);
}

TFormProgress& HolderForm()
{
    if (!g_formProgress)
        new TFormProgress; // registers itself and lives to the end of the run, as the one made at start
    return *g_formProgress;
}

TFormProgress::~TFormProgress()
{
    ADOQuery1.Close();
    ADOConnection1.Close();
    if (g_formProgress == this) {
        g_formProgress = nullptr;
        SetReportHolder(nullptr);
    }
}

QString TFormProgress::LoadMetaSQL(TADOQuery* query, QIODevice* stream)
{
    // No text is built without a query, for a query whose SQL holds GetSign(), or for one with no
    // parameters.
    if (!query || query->SQLText().contains(GetSign()) || query->Parameters()->Count() == 0)
        return {};
    QString s = QStringLiteral(
        "object TatQueryDefContainer MetaSqlDefs = <item MetaSQLName = 'MetaSql1' Title = 'Uzyj kreatora by utworzyc "
        "zapytanie SQL' ParamDefs = <");
    // One item per parameter, its name used as name and caption and its value as value and text:
    // two parameters give two "item ... end " entries inside ParamDefs.
    for (int i = 0; i < query->Parameters()->Count(); ++i) {
        const TParameter* p = query->Parameters()->Items(i);
        // Written as the builder writes strings, so an apostrophe or "~" in a value cannot end it.
        const QString n = query::ObjectTextString(p->Name());
        const QString v = query::ObjectTextString(p->Value().toString());
        s += QStringLiteral(
                 "item Name = %1 Caption = %2 ListItems = <  item   end> Width = 50 Value = %3 Text = %4 end ")
                 .arg(n, n, v, v);
    }
    s += QStringLiteral(">end>");
    if (stream) {
        const QString rest = QString::fromUtf8(stream->readAll());
        // Only the stream's remaining text from "object MetaSql1:" onwards is kept; without that
        // marker nothing from the stream is added.
        const qsizetype at = rest.indexOf(QLatin1String("object MetaSql1:"));
        if (at >= 0)
            s += rest.mid(at);
    }
    // These clean-ups run over the whole text, the stream part included. Line breaks go, every "~"
    // becomes an apostrophe, and an "end" directly followed by another is split by a space.
    s.remove(QStringLiteral("\r\n"));
    s.replace(QLatin1Char('~'), QLatin1Char('\''));
    s.replace(QStringLiteral("endend"), QStringLiteral("end end"));
    return s;
}

void TFormProgress::SetMetaSql(QIODevice* stream)
{
    sMetaSQL = stream ? QString::fromUtf8(stream->readAll()) : QString();
}

TOpenSQL_form::TOpenSQL_form(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("OpenSQL_form"));
    auto* row = new QHBoxLayout(this);
    row->addWidget(busyIndicator(this));
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(QStringLiteral("Trwa otwieranie zapytania SQL "), this));
    texts->addWidget(new QLabel(QStringLiteral("Proszę czekać !!!"), this));
    row->addLayout(texts);
    setFixedSize(320, 54);
    centreOnScreen(this);
}

void TOpenSQL_form::showEvent(QShowEvent* event)
{
    if (!m_busy)
        m_busy.emplace(Qt::BusyCursor);
    QWidget::showEvent(event);
}

void TOpenSQL_form::hideEvent(QHideEvent* event)
{
    m_busy.reset();
    QWidget::hideEvent(event);
}

TfrmOpenDataSource::TfrmOpenDataSource(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmOpenDataSource"));
    auto* row = new QHBoxLayout(this);
    row->addWidget(busyIndicator(this));
    auto* col = new QVBoxLayout;
    col->addWidget(new QLabel(QStringLiteral("Trwa  łączenie ze źródłami danych"), this));
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setValue(50);
    m_progress->setTextVisible(false);
    col->addWidget(m_progress);
    row->addLayout(col);
    setFixedSize(320, 54);
    centreOnScreen(this);
    m_timer = new QTimer(this);
    m_timer->setInterval(10000);
    connect(m_timer, &QTimer::timeout, this, &TfrmOpenDataSource::Timer1Timer);
    m_timer->start();
}

void TfrmOpenDataSource::Timer1Timer()
{
    // Every 10 s the bar moves by 5 and wraps: starting at 50 it reaches 95 after nine ticks and 0
    // on the tenth.
    int v = m_progress->value() + 5;
    if (v >= 100)
        v = 0;
    m_progress->setValue(v);
    raise();
    // Pending events other than user input are processed so the raised window is painted at once.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
}

void TfrmOpenDataSource::showEvent(QShowEvent* event)
{
    if (!m_busy)
        m_busy.emplace(Qt::BusyCursor);
    QWidget::showEvent(event);
}

void TfrmOpenDataSource::hideEvent(QHideEvent* event)
{
    m_busy.reset();
    QWidget::hideEvent(event);
}

int ExecuteProgram(const QString& programFile, int showState)
{
    Q_UNUSED(showState); // the window manager decides how the new program's window shows
    int code = 0;
    {
        // The busy cursor is held only while the file is checked and started; the block ends
        // before any message is shown.
        const OverrideCursor busy(Qt::BusyCursor);
        const QFileInfo info(programFile);
        // An empty or missing name gives ENOENT, a directory or non-executable file EACCES, a
        // failed start ENOEXEC, and success 0.
        if (programFile.isEmpty() || !info.exists())
            code = ENOENT;
        else if (info.isDir() || !info.isExecutable())
            code = EACCES;
        else if (!QProcess::startDetached(info.absoluteFilePath(), {}))
            code = ENOEXEC;
    }
    if (code != 0)
        ShowMessageDialog(QString(),
                          QStringLiteral("Uruchomienie pliku odpowiedzialnego za wywołany proces nie powiodło się (")
                              + programFile
                              + QStringLiteral("). Zlokalizuj plik i skopiuj go do odpowiedniego katalogu !"),
                          QStringLiteral("I"), 1);
    return code;
}

void RunProgram(const QString& programFile, int showState)
{
    // The code is dropped; any failure has already been shown to the user.
    ExecuteProgram(programFile, showState);
}

} // namespace shell
