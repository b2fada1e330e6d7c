// The undo ring of a designer window: 16 snapshot streams indexed 1 to 16, of which at
// most 15 are kept between edits. Every snapshot holds the report as it was before an edit;
// NumberVersion is the index of the newest one, so it counts the edits that can be undone.
// After an undo or a repeat the stream above the index holds the state on the screen, and
// the streams above that the states a repeat brings back.
#pragma once
#include <QByteArray>
#include <algorithm>
#include <array>
#include <functional>

class TUndoRing {
public:
    static constexpr int StreamCount = 16;
    static constexpr int KeptCount = 15;

    // Index of the newest snapshot; 0 when the ring holds none.
    int NumberVersion() const { return FNumberVersion; }
    void SetNumberVersion(int index) { FNumberVersion = std::max(0, index); }
    // Stream index (1 to 16).
    const QByteArray& Stream(int index) const { return FStreams.at(static_cast<size_t>(index - 1)); }

    // Before an edit: drops the snapshots newer than the current index (nothing can be repeated
    // any more) and stores write() as the newest; the oldest is dropped when the ring is full.
    // A failing write starts the ring over.
    void SaveSnapshot(const std::function<QByteArray()>& write);
    // Undo: the stream to read back (0: none) and the index one step back. The state on the
    // screen, writeCurrent(), is kept above it for a repeat unless it is kept already.
    int StepBack(const std::function<QByteArray()>& writeCurrent);
    // Repeat: the stream to read back (0: none, nothing was undone) and the index one step on.
    int StepForward();

private:
    QByteArray& At(int index) { return FStreams.at(static_cast<size_t>(index - 1)); }
    void DropOldest();

    std::array<QByteArray, StreamCount> FStreams;
    int FNumberVersion = 0;
};
