// Test entry point: a QApplication on the offscreen platform, then GoogleTest. Every test starts
// with the input state of a fresh process (no mouse button or modifier held, the cursor where it
// was at the start), whatever the tests before it in the same process did.
#include "platform/FileSizeSignal.h"
#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#ifdef TOLVIDAR_SANITIZE
#include "SanitizerOptions.h"
#endif

namespace {

class FreshInputState : public ::testing::EmptyTestEventListener {
public:
    FreshInputState() : FCursor(QCursor::pos()) {}

private:
    const QPoint FCursor;

    void OnTestStart(const ::testing::TestInfo&) override
    {
        const Qt::MouseButtons held = QGuiApplication::mouseButtons();
        if (held != Qt::NoButton || QGuiApplication::keyboardModifiers() != Qt::NoModifier) {
            // The button a test pressed and never released is released on a window of our own.
            QWindow window;
            window.setGeometry(0, 0, 20, 20);
            window.show();
            for (const Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
                if (held.testFlag(b))
                    QTest::mouseRelease(&window, b, Qt::NoModifier, QPoint(5, 5));
            QTest::mouseMove(&window, QPoint(6, 6));
            QCoreApplication::processEvents();
        }
        QCursor::setPos(FCursor);
    }
};

} // namespace

int main(int argc, char** argv)
{
    // As the program starts: a file-size limit makes writes fail, it ends nothing.
    platform::IgnoreFileSizeSignal();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName("tolvidar-tests");
    QApplication::setApplicationName("tolvidar-tests");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshInputState);
    return RUN_ALL_TESTS();
}
