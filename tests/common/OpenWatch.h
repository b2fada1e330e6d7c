// Whether the process opens files that a text names: a picture file and a FIFO in a temporary
// folder, and /dev/zero. The texts that name them come with the watch, as HTML would name them.
#pragma once
#include "TestSupport.h"
#include <QStringList>
#include <atomic>
#include <mutex>
#include <thread>

namespace testsupport {

class OpenWatch {
public:
    OpenWatch();
    ~OpenWatch();
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    QString fifo() const { return m_fifo; }
    QString picture() const { return m_picture; }
    // "<img src=…>" naming /dev/zero, the FIFO and the picture's file:// address.
    QStringList texts() const;
    // What the process opened of the watched files so far (a FIFO's waiting reader is let go, and
    // a watched file's descriptor becomes /dev/null at once, so that a reader ends).
    QStringList opened() const;

private:
    void Watch();
    void Note(const QString& what);

    TempDir m_dir;
    QString m_fifo, m_picture;
    int m_notify = -1;
    int m_null = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_rounds{0};
    mutable std::mutex m_lock;
    QStringList m_opened;
    std::thread m_thread;
};

// Widgets among the application's that show one of `texts` where Qt reads it as HTML: a label
// whose format is not plain text, a tool tip, status tip or "what's this" holding it unescaped.
QStringList MarkupShown(const QStringList& texts);

} // namespace testsupport
