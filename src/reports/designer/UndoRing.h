// The undo ring of a designer window: 16 snapshot streams indexed 1 to 16, of which at
// most 15 are kept between snapshots, and the index of the newest one kept.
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

    // Drops the snapshots newer than the current index and stores write() as the newest;
    // the oldest is dropped when the ring is full. A failing write starts the ring over.
    void SaveSnapshot(const std::function<QByteArray()>& write);

private:
    QByteArray& At(int index) { return FStreams.at(static_cast<size_t>(index - 1)); }

    std::array<QByteArray, StreamCount> FStreams;
    int FNumberVersion = 0;
};
