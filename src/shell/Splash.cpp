/*
 * Shows a fixed-size splash while the users database is found and opened, and feeds its progress
 * bar from the data module's callback. ShowSplash creates the single window once, installs a new
 * TIBDLOG as the data module and wires its progress to the splash before looking for the database.
 * A cancelled boot-file dialog closes the splash and returns false. A database that is not found
 * closes it and throws with the boot file's name and the last path checked.
 */
#include "shell/Splash.h"
#include "shell/Banner.h"
#include "shell/BootXmlDialog.h"
#include "shell/IBDMLOG.h"
#include "shell/StartMode.h"
#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

namespace shell {

namespace {
TfrmSplash* g_splash = nullptr;
}

TfrmSplash* frmSplash()
{
    return g_splash;
}

TfrmSplash::TfrmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("SplashProgress"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
}

void TfrmSplash::SetSplashScreen()
{
    setFixedSize(800, 500);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    m_progress->setGeometry(30, 450, width() - 30 - 30, 12);
    // The bar is shown only in modes 2, 4 and 5 (-u, -d, -ur); any other mode shows a splash
    // without progress.
    m_progress->setVisible(StartMode == 2 || StartMode == 4 || StartMode == 5);
    show();
    SetSplashProgress(0);
}

void TfrmSplash::SetSplashProgress(int value)
{
    m_progress->setValue(value);
    repaint();
    // Processing events without user input lets the repaint and window updates through during the
    // caller's long work, while clicks and keys stay queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x1f, 0x3a, 0x5f));
    g.setColorAt(1, QColor(0x0b, 0x16, 0x26));
    p.fillRect(rect(), g);
    // Translucent top-layer item.
    p.fillRect(QRect(5, 5, 120, 100), QColor(255, 255, 255, 0x1f));
    p.setPen(Qt::white);
    QFont title = font();
    title.setPointSize(32);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(50, 160, 700, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TOLVIDAR.BI"));
    QFont small = font();
    small.setPointSize(10);
    p.setFont(small);
    p.drawText(QRect(50, 300, 500, 200), Qt::AlignLeft | Qt::AlignTop, kVersionText + QLatin1Char('\n') + kMakerNotice);
}

bool ShowSplash()
{
    if (!g_splash)
        g_splash = new TfrmSplash; // kept until the process ends
    g_splash->SetSplashScreen();
    auto* module = new TIBDLOG(qApp);
    SetIBDLOG(module);
    // The lambda reads g_splash, which is never reset, so it keeps pointing at a live window even
    // after the splash closes.
    module->SetSplashProgress = [](int v) { g_splash->SetSplashProgress(v); };
    const QString name = FindUsersDatabase();
    // An empty name with a cancelled dialog ends the start quietly; an empty name without a
    // cancellation means the database is missing.
    if (name.isEmpty() && BootFileDialogCancelled()) {
        g_splash->close();
        return false;
    }
    if (name.isEmpty()) {
        g_splash->close();
        const QString checked = LastCheckedUsersPath();
        throw std::runtime_error(
            QStringLiteral("Nie znaleziono bazy danych użytkowników wskazanej w pliku %1%2")
                .arg(QDir::toNativeSeparators(BootFileName()),
                     checked.isEmpty() ? QStringLiteral(" (plik nie wskazuje folderu bazy)")
                                       : QStringLiteral(" (sprawdzono: %1)").arg(QDir::toNativeSeparators(checked)))
                .toStdString());
    }
    module->Open(name, StartMode);
    g_splash->close();
    return true;
}

} // namespace shell
