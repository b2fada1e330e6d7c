#include "shell/fmain.h"
#include "platform/Log.h"
#include "platform/OverrideCursor.h"
#include "shell/Application.h"
#include "shell/Banner.h"
#include "platform/Dialogs.h"
#include "shell/Globals.h"
#include "shell/IBDMLOG.h"
#include "shell/Komunikaty.h"
#include "shell/Konfiguracja.h"
#include "shell/Log.h"
#include "shell/QuietReports.h"
#include "shell/Login.h"
#include "shell/MainHooks.h"
#include "shell/QrSlave.h"
#include "shell/StartMode.h"
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

namespace shell {

namespace {
QPointer<TfrmMain> g_main;
QPointer<QWidget> g_lastActive;

// True when the widget uses the key itself (an edit box: letters, Del, Ctrl+C ...), as it tells
// the shortcut machinery.
bool takesKeyItself(QWidget* widget, const QKeyEvent& key)
{
    QKeyEvent probe(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.text(), key.isAutoRepeat(), key.count());
    probe.ignore();
    QCoreApplication::sendEvent(widget, &probe);
    return probe.isAccepted();
}

template <typename F>
void swallow(F&& f)
{
    try {
        f();
    } catch (...) {
        platform::LogDropped(lcShell, "report file not opened");
    }
}

// True when the users database lacks tables of the program's own (a start without -u on a new
// database); the user has then been told once to start the program with -u.
bool OwnTablesMissingMessage()
{
    if (StartMode == 2 || StartMode == 5)
        return false;
    QStringList missing;
    try {
        if (!UsersDatabase().isOpen())
            return false;
        missing = MissingOwnTables();
    } catch (...) {
        platform::LogDropped(lcShell, "the program's tables not checked");
        return false;
    }
    if (missing.isEmpty())
        return false;
    ShowMessageDialog(QStringLiteral("TOLVIDAR"),
                      QStringLiteral("W bazie użytkowników brakuje tabel programu. Uruchom program raz z parametrem "
                                     "-u, aby je utworzyć.\n\nBrakujące tabele: %1.")
                          .arg(missing.join(QStringLiteral(", "))),
                      QStringLiteral("L"), 1);
    return true;
}
} // namespace

TfrmMain* frmMain()
{
    return g_main;
}

QWidget* LastActiveForm()
{
    return g_lastActive;
}

void SetLastActiveForm(QWidget* form)
{
    g_lastActive = form;
}

QString TfrmMain::MainCaption()
{
    return QStringLiteral("TOLVIDAR.BI ") + kVersionText + QStringLiteral("  ") + kMakerNotice;
}

TfrmMain::TfrmMain(const QStringList& parameters, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    if (!g_main)
        g_main = this;
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(m_mdi);
    m_statusCaption = new QLabel(QStringLiteral("Status :"), this);
    // as wide as its text in the screen's font
    m_statusCaption->setMinimumWidth(m_statusCaption->sizeHint().width() + 8);
    m_statusCaption->setAlignment(Qt::AlignCenter);
    m_statusText = new QLabel(this);
    m_statusText->setObjectName(QStringLiteral("sbMainText"));
    statusBar()->setObjectName(QStringLiteral("sbMain"));
    statusBar()->addWidget(m_statusCaption);
    statusBar()->addWidget(m_statusText, 1);
    qApp->installEventFilter(this);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        disconnect(m_activeTitle);
        if (window)
            m_activeTitle = connect(window, &QWidget::windowTitleChanged, this, &TfrmMain::ShowActiveCaption);
        ShowActiveCaption();
    });
    FormCreate(parameters);
}

void TfrmMain::ShowActiveCaption()
{
    const QMdiSubWindow* active = m_mdi->activeSubWindow();
    setWindowTitle(active && !active->windowTitle().isEmpty()
                       ? MainCaption() + QStringLiteral(" - [") + active->windowTitle() + QLatin1Char(']')
                       : MainCaption());
}

TfrmMain::~TfrmMain()
{
    // The windows closed while the base class goes no longer reach the caption.
    disconnect(m_activeTitle);
    disconnect(m_mdi, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
    platform::setFileDialogFolder({});
}

void TfrmMain::FormCreate(const QStringList& parameters)
{
    setWindowTitle(MainCaption());
    // The reports start folder chosen in an earlier session; file dialogs open there.
    ReportsStartDir = StoredReportsStartDir();
    platform::setFileDialogFolder(&ReportsDialogFolder);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        resize(s->availableGeometry().size());
    setWindowState(windowState() | Qt::WindowMaximized);
    ChangePanelText({0});
    SetLastActiveForm(this);
    setAcceptDrops(true);
    if (StartMode == 0 && !parameters.isEmpty() && !parameters.first().isEmpty())
        CommandLineReportFile = parameters.first();
    // The registry browser of button pictures: a maintenance tool, reached with Ctrl+Shift+O.
    auto* pictures = new QPushButton(this);
    pictures->setObjectName(QStringLiteral("BitBtn1"));
    pictures->hide();
    connect(pictures, &QPushButton::clicked, this, [] {
        if (Hooks().showAppMenuItems)
            Hooks().showAppMenuItems();
    });
    m_activated = false;
}

void TfrmMain::ChangePanelText(const QList<int>& indexes)
{
    QString text;
    for (int i : indexes)
        if (i >= 0 && i < int(StatusPanelTexts.size()))
            text += QStringLiteral("  ") + StatusPanelTexts[i];
    m_statusText->setText(text);
    statusBar()->repaint();
}

void TfrmMain::AddPanelText(int index)
{
    if (index < 0 || index >= int(StatusPanelTexts.size()))
        return;
    if (!m_statusText->text().contains(StatusPanelTexts[index]))
        m_statusText->setText(m_statusText->text() + QStringLiteral("  ") + StatusPanelTexts[index]);
}

void TfrmMain::RemovePanelText(int index)
{
    if (index < 0 || index >= int(StatusPanelTexts.size()))
        return;
    QString t = m_statusText->text();
    const qsizetype at = t.indexOf(StatusPanelTexts[index]);
    if (at >= 0)
        t.remove(at, StatusPanelTexts[index].size());
    m_statusText->setText(t);
}

QString TfrmMain::PanelText() const
{
    return m_statusText->text();
}

bool TfrmMain::FormActivate()
{
    if (m_activated)
        return true;
    m_activated = true;
    repaint();
    auto& hooks = Hooks();
    // A users database without the program's tables: one message says what to do, and the steps
    // that read those tables fail without messages of their own.
    const bool tablesMissing = OwnTablesMissingMessage();
    // The session asked the program to end while a step's message was open: no further step runs
    // (the report named on the command line is not opened).
    if (EndRequested())
        return false;
    // Each step's error is shown; the login that follows still guards the program.
    try {
        const QuietReports quiet(tablesMissing);
        if (hooks.loadGUIItems)
            hooks.loadGUIItems();
    } catch (...) {
        const QuietReports quiet(tablesMissing);
        ReportException();
    }
    if (EndRequested())
        return false;
    QString user;
    QString password;
    bool loggedIn = false;
    try {
        loggedIn = LoginUser(user, password);
        if (loggedIn)
            ProgramLogin = user;
    } catch (...) {
        ReportException();
    }
    if (!loggedIn) {
        m_closing = true;
        hide();
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return false;
    }
    try {
        const QuietReports quiet(tablesMissing);
        if (hooks.buildMainGUI)
            hooks.buildMainGUI();
        if (EndRequested())
            return false;
        if (hooks.registerPopups)
            hooks.registerPopups();
    } catch (...) {
        if (EndRequested())
            return false;
        // The report named on the command line is still opened; then the error is shown.
        if (!CommandLineReportFile.isEmpty() && hooks.openReportFile)
            swallow([&] { hooks.openReportFile(CommandLineReportFile); });
        const QuietReports quiet(tablesMissing);
        ReportException();
        return true;
    }
    if (EndRequested())
        return false;
    if (!CommandLineReportFile.isEmpty() && hooks.openReportFile) {
        try {
            hooks.openReportFile(CommandLineReportFile);
        } catch (...) {
            ReportException();
        }
    }
    return true;
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_activated)
        QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    // Every designer window is asked first; one that stays open stops the shutdown.
    for (QMdiSubWindow* w : m_mdi->subWindowList()) {
        if (!w->close()) {
            event->ignore();
            return;
        }
    }
    FormClose();
    event->accept();
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TfrmMain::FormClose()
{
    const OverrideCursor wait;
    try {
        if (Hooks().saveGUIMenu)
            Hooks().saveGUIMenu();
        CommitIBTransaction();
    } catch (...) {
        platform::LogDropped(lcShell, "saving the GUI layout at close failed, rolled back");
        RollbackIBTransaction();
    }
    m_closing = true;
}

void TfrmMain::CloseWithoutQuestions()
{
    if (m_closing)
        return;
    // As when the session ends: the designers' reports are not saved.
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        delete w;
    FormClose();
    hide();
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (m_mdi->subWindowList().isEmpty())
        ChangePanelText({0});
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event)
{
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    DropFiles(files);
    event->acceptProposedAction();
}

void TfrmMain::DropFiles(const QStringList& files)
{
    for (const QString& f : files) {
        const QString ext = QFileInfo(f).suffix().toLower();
        if (ext != QLatin1String("rap") && ext != QLatin1String("szb"))
            continue;
        if (Hooks().openReportFile)
            swallow([&] { Hooks().openReportFile(f); });
    }
}

bool TfrmMain::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    auto& hooks = Hooks();
    const Qt::KeyboardModifiers mods = modifiers
                                       & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    auto command = [&](const char* name) {
        if (hooks.runCommand)
            hooks.runCommand(QString::fromLatin1(name), this);
    };
    try {
        switch (key) {
        case Qt::Key_Escape:
            if (hooks.closeExpMenus)
                hooks.closeExpMenus();
            return false;
        case Qt::Key_Delete:
            if (mods == Qt::ShiftModifier)
                return false; // the shortcut of "Otwórz raport"
            command("acDelete");
            return true;
        case Qt::Key_C:
        case Qt::Key_V:
        case Qt::Key_X:
        case Qt::Key_Z:
            // Alt with these letters is a hot key the user may choose; any other state does nothing.
            if (mods == Qt::AltModifier)
                break;
            if (mods != Qt::ControlModifier)
                return false;
            command(key == Qt::Key_C ? "acCopy" : key == Qt::Key_V ? "acPaste" : key == Qt::Key_X ? "acCut" : "acUndo");
            return true;
        case Qt::Key_O:
            if (mods != (Qt::ControlModifier | Qt::ShiftModifier))
                break;
            if (auto* pictures = findChild<QPushButton*>(QStringLiteral("BitBtn1"), Qt::FindDirectChildrenOnly))
                pictures->click();
            return true;
        case Qt::Key_Control:
        case Qt::Key_Shift:
        case Qt::Key_Alt:
        case Qt::Key_Meta: return false;
        default: break;
        }
        bool ran = false;
        if (hooks.hotKeyText && hooks.executeHotKey) {
            const QString text = hooks.hotKeyText(key, modifiers);
            ran = !text.isEmpty() && hooks.executeHotKey(text);
        }
        // F10 and F12 do what the status bar says, unless the user gave the key to a button.
        if (!ran && key == Qt::Key_F12 && mods == Qt::NoModifier && hooks.showInspector) {
            hooks.showInspector();
            return true;
        }
        if (!ran && key == Qt::Key_F10 && mods == Qt::NoModifier && hooks.toggleAlignPalette) {
            hooks.toggleAlignPalette();
            return true;
        }
        return false;
    } catch (...) {
        platform::LogDropped(lcShell, "hot key dropped");
        return true;
    }
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QMainWindow::eventFilter(watched, event);
    auto* w = static_cast<QWidget*>(watched);
    if (w->window() != this)
        return false;
    // A designer window has its own key preview.
    for (QWidget* p = w; p; p = p->parentWidget())
        if (qobject_cast<QMdiSubWindow*>(p))
            return false;
    // A key event travels up the parents; the preview sees it once, at the first receiver.
    auto* ke = static_cast<QKeyEvent*>(event);
    const bool propagated = ke == m_lastKey && m_lastKeyWidget && w != m_lastKeyWidget
                            && w->isAncestorOf(m_lastKeyWidget);
    m_lastKey = ke;
    m_lastKeyWidget = w;
    if (propagated || takesKeyItself(w, *ke))
        return false;
    return FormKeyDown(ke->key(), ke->modifiers());
}

} // namespace shell
