/*
 * Detects whether the process opens a picture file, a FIFO or /dev/zero, and keeps a read of any
 * of them from hanging. The constructor makes the files and an inotify watch, then starts a thread
 * that runs Watch in rounds until the destructor sets m_stop and joins it. Each round records what
 * was opened in m_opened under m_lock and advances m_rounds, which opened() waits on. MarkupShown
 * separately finds widgets that show given texts as HTML.
 */
#include "OpenWatch.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QUrl>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

// m_dir is declared before m_fifo and m_picture, so the folder exists when their paths are taken.
OpenWatch::OpenWatch()
    : m_fifo(m_dir.file(QStringLiteral("kolejka"))), m_picture(m_dir.file(QStringLiteral("obrazek.png")))
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    if (!image.save(m_picture, "PNG") || ::mkfifo(QFile::encodeName(m_fifo).constData(), 0600) != 0)
        throw std::runtime_error("cannot make the watched files");
    // /dev/null is kept open as the source for dup2 in Watch.
    m_null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    m_notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_null < 0 || m_notify < 0
        || ::inotify_add_watch(m_notify, QFile::encodeName(m_dir.path()).constData(), IN_OPEN) < 0)
        throw std::runtime_error("cannot watch the folder");
    // The thread starts last, once every descriptor it uses is valid.
    m_thread = std::thread([this] { Watch(); });
}

OpenWatch::~OpenWatch()
{
    m_stop = true;
    // Watch checks m_stop once per round, so join waits for at most the round in progress.
    m_thread.join();
    ::close(m_notify);
    ::close(m_null);
}

QStringList OpenWatch::texts() const
{
    return {QStringLiteral("<img src=\"/dev/zero\">"), QStringLiteral("<img src=\"%1\">").arg(m_fifo),
            QStringLiteral("<img src=\"%1\">").arg(QUrl::fromLocalFile(m_picture).toString())};
}

QStringList OpenWatch::opened() const
{
    // What happened before this call is seen within the next full round.
    for (const int round = m_rounds; m_rounds < round + 2;)
        ::usleep(500);
    std::lock_guard guard(m_lock);
    return m_opened;
}

void OpenWatch::Note(const QString& what)
{
    std::lock_guard guard(m_lock);
    // Each path is recorded once, in the order first seen.
    if (!m_opened.contains(what))
        m_opened.append(what);
}

void OpenWatch::Watch()
{
    const QByteArray fifo = QFile::encodeName(m_fifo);
    const QString folder = m_dir.path() + QLatin1Char('/');
    // Aligned because records are read in place as inotify_event.
    alignas(inotify_event) char events[4096];
    while (!m_stop) {
        // Opened in the folder: the notifications say so even when the file was closed again.
        for (ssize_t n; (n = ::read(m_notify, events, sizeof events)) > 0;)
            for (char* at = events; at < events + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // Events for the watched folder itself carry no name; only named files are
                // recorded.
                if (event->len > 0)
                    Note(folder + QFile::decodeName(event->name));
                // Each record is a header followed by len bytes of NUL-padded name.
                at += sizeof(inotify_event) + event->len;
            }
        // A reader waiting in the FIFO's open() gets a writer, and then the end.
        if (const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0) {
            Note(m_fifo);
            ::close(writer);
        }
        // A reader of /dev/zero (or of a watched file) reads the end of /dev/null instead.
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString& name : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = QFile::symLinkTarget(fds.filePath(name));
            if (target == QLatin1String("/dev/zero") || target.startsWith(folder)) {
                Note(target);
                ::dup2(m_null, name.toInt());
            }
        }
        // Counted only after a full pass, which is what opened() relies on.
        ++m_rounds;
        ::usleep(2000);
    }
}

QStringList MarkupShown(const QStringList& texts)
{
    QStringList shown;
    const auto holds = [&](const QString& text) {
        return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return text.contains(t); });
    };
    for (QWidget* w : QApplication::allWidgets()) {
        const QString name = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
        // AutoText labels count too, since only PlainText is left out.
        if (auto* label = qobject_cast<QLabel*>(w);
            label && label->textFormat() != Qt::PlainText && holds(label->text()))
            shown << name + QStringLiteral(": ") + label->text();
        for (const QString& tip : {w->toolTip(), w->statusTip(), w->whatsThis()})
            if (holds(tip))
                shown << name + QStringLiteral(" (tip): ") + tip;
    }
    return shown;
}

} // namespace testsupport
