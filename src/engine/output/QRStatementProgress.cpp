/*
 * A statement wait that opens a progress window on its first poll, over the active modal widget or
 * else the active window. Each poll updates the elapsed time and reports whether to stop.
 * InstallStatementProgress registers it as the factory for every wait.
 */
#include "engine/output/QRStatementProgress.h"
#include "engine/output/QRProgress.h"
#include "platform/data/StatementWait.h"
#include <QApplication>
#include <memory>

namespace {

class TQRStatementWait : public platform::TStatementWait {
public:
    // Restores the cursor only when this wait set one, pairing the single override.
    ~TQRStatementWait() override
    {
        if (FCursorSet)
            QApplication::restoreOverrideCursor();
    }

    // True means stop: the event loop was told to end, or the user cancelled.
    bool Poll(qint64 elapsedMs) override
    {
        if (!FWindow) {
            QWidget* over = QApplication::activeModalWidget();
            FWindow = std::make_unique<TQRProgressWindow>(over ? over : QApplication::activeWindow());
            FWindow->Panel()->ShowStatementWait(elapsedMs);
            FWindow->adjustSize();
            FWindow->show();
            // The caller's hourglass would hide that "Anuluj" can be pressed.
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            FCursorSet = true;
        }
        FWindow->Panel()->ShowStatementWait(elapsedMs);
        // The program ending stops the statement too.
        return !ProcessPendingEvents() || FWindow->Panel()->Cancelled();
    }

private:
    std::unique_ptr<TQRProgressWindow> FWindow;
    bool FCursorSet = false;
};

} // namespace

void InstallStatementProgress()
{
    platform::SetStatementWaitFactory([] { return std::make_unique<TQRStatementWait>(); });
}
