/*
 * Hold screen and mouse queries, the counter that silences error dialogs, the lost-connection
 * messages, the program's exception display and picture loading. ReportException rethrows the
 * exception being handled to choose its text. An abort shows nothing. A lost server connection
 * asks NoteLostConnection for the long note, the short note or none. Other database failures show
 * their server text or their first diagnostic. While any QuietReports made with true is alive,
 * nothing is shown and only a log line is written.
 */
#include "shell/QrSlave.h"
#include "platform/DriverText.h"
#include "platform/Firebird.h"
#include "platform/data/DataSet.h"
#include "platform/Log.h"
#include "platform/PictureReader.h"
#include "shell/Komunikaty.h"
#include "shell/Log.h"
#include "shell/QuietReports.h"
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QScreen>
#include <stdexcept>

using platform::FbError;

namespace shell {

bool LeftButtonDown()
{
    return QGuiApplication::mouseButtons() & Qt::LeftButton;
}

int TaskbarHeight()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s)
        return 0;
    // Whatever the desktop reserves on the primary screen counts, so a 1080 high screen with 1040
    // available gives 40. No screen gives 0.
    return s->geometry().height() - s->availableGeometry().height();
}

QPointF PixelsPerMM(const QPaintDevice* device)
{
    // A missing device or a zero millimetre size gives (0,0) instead of dividing by zero.
    if (!device || device->widthMM() <= 0 || device->heightMM() <= 0)
        return {};
    return {double(device->width()) / device->widthMM(), double(device->height()) / device->heightMM()};
}

namespace {
// Number of live QuietReports objects that asked for silence; nested ones add up, and
// ReportException stays quiet while it is above zero.
int g_quietReports = 0;
} // namespace

QuietReports::QuietReports(bool on) : FOn(on)
{
    if (FOn)
        ++g_quietReports;
}

// The count is lowered only when the constructor raised it, so an object made with false leaves it
// alone.
QuietReports::~QuietReports()
{
    if (FOn)
        --g_quietReports;
}

namespace {
QString ReasonOf(const FbError& error)
{
    // The server's short message when the server sent one, otherwise the first diagnostic of the
    // driver's message chain.
    return error.serverMessage().isEmpty() ? platform::FirstDiagnostic(error.message()) : error.shortServerMessage();
}
} // namespace

QString LostConnectionText(const FbError& error)
{
    return QStringLiteral("Brak połączenia z serwerem bazy danych (%1).\r\nProgram połączy się ponownie, gdy serwer "
                          "będzie dostępny; do tego czasu polecenia, które potrzebują bazy użytkowników, nie są "
                          "wykonywane, a otwarte raporty pozostają otwarte i można je zapisać.")
        .arg(ReasonOf(error));
}

QString LostConnectionShortText(const FbError& error)
{
    return QStringLiteral("Brak połączenia z serwerem bazy danych (%1): polecenie wymaga tej bazy i nie zostało "
                          "wykonane. Spróbuj ponownie, gdy serwer będzie dostępny.")
        .arg(ReasonOf(error));
}

void ReportException()
{
    try {
        const std::exception_ptr current = std::current_exception();
        if (!current)
            return;
        // Silence is checked before the exception is classified, so a quiet scope also hides
        // lost-connection notes without touching their flags.
        if (g_quietReports > 0) {
            platform::LogDropped(lcShell, "not shown, its cause was told");
            return;
        }
        QString text;
        bool lostConnection = false;
        try {
            std::rethrow_exception(current);
        } catch (const EAbort&) {
            return;
        } catch (const FbError& e) {
            if (platform::Firebird::isConnectionLost(e)) {
                // The first lost connection since the server last answered gets the long text and
                // a later action the short one. Further failures in the same action show nothing.
                switch (NoteLostConnection()) {
                case LostConnectionNote::None:
                    platform::LogDropped(lcShell, "not shown, the lost connection was told in this action");
                    return;
                case LostConnectionNote::Full: text = LostConnectionText(e); break;
                case LostConnectionNote::Short: text = LostConnectionShortText(e); break;
                }
                // Remembered so that LostConnectionNoteShown runs only after the dialog has been
                // shown, not when the box itself fails.
                lostConnection = true;
            } else {
                text =
                    e.serverMessage().isEmpty()
                        ? platform::FirstDiagnostic(e.message())
                        : QStringLiteral("Błąd serwera bazy danych: %1 (%2)").arg(e.shortServerMessage()).arg(e.code());
            }
        } catch (const EDatabaseError& e) {
            // A database's failure: its sentence with the driver's text below; a driver's message
            // chain: its first diagnostic.
            text = e.Failure() != TDbFailure::None ? e.Message() : platform::FirstDiagnostic(e.Message());
        } catch (const std::exception& e) {
            text = QString::fromUtf8(e.what());
        } catch (...) {
            text = QStringLiteral("Nieznany błąd");
        }
        // The whole text goes to the log; the box shows the short one.
        platform::LogDropped(lcShell, "shown to the user");
        // Every stacked override cursor is popped, so the dialog does not appear under a wait
        // cursor.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        ShowMessageDialog(QStringLiteral("TOLVIDAR"), text, QStringLiteral("I"), 1);
        if (lostConnection)
            LostConnectionNoteShown();
    } catch (...) {
        // A failure while building or showing the message is logged and swallowed, so a caller
        // inside a catch block is not thrown out of it.
        platform::LogDropped(lcShell, "error message could not be shown");
    }
}

bool LoadPictureFile(const QString& fileName, QImage* picture)
{
    if (!picture)
        throw std::invalid_argument("LoadPictureFile: no picture");
    const TPictureFile file = ReadPictureFile(fileName);
    // False when the file cannot be read or its bytes are no picture; in both cases picture keeps
    // its old content.
    return file.Taken() && LoadPictureData(file.data, picture);
}

bool LoadPictureData(const QByteArray& data, QImage* picture)
{
    if (!picture)
        throw std::invalid_argument("LoadPictureData: no picture");
    // picture is assigned only after a non-null image came back, so a failed decode leaves it as
    // it was.
    const QImage img = ScaledPicture(data, {}, {});
    if (img.isNull())
        return false;
    *picture = img;
    return true;
}

} // namespace shell
