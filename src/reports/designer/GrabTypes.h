// Kinds and small values shared by the selection handles, their managers and the designer.
#pragma once
#include <QRect>
#include <algorithm>
#include <cstdlib>

enum TGrabPosition { gpN, gpNE, gpE, gpSE, gpS, gpSW, gpW, gpNW };
inline constexpr int GrabPositionCount = 8;

enum TGrabCtrlStyle { gcsBlack, gcsGray, gcsNotVisible };

enum TGrabMenagerState { gmsSelected, gmsMultiSelect, gmsResizing, gmsHide };

enum TControlAlign { caHLeft, caHRight, caHCenter, caHMax, caHSpace, caVTop, caVCenter, caVMax, caVSpace, caVBottom };

// Messages a handle sends to its manager.
enum TGrabMessage { gmButtonDown = 1028, gmButtonUp = 1029, gmMouseMove = 1030 };

// A rectangle as Left, Top, Right, Bottom, with Right = Left + Width and Bottom = Top + Height.
// Right may be left of Left (and Bottom above Top) while the user drags past an edge.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    static TRect FromBounds(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
    // The same area with its edges in order, as a toolkit rectangle.
    QRect Normalized() const
    {
        return QRect(QPoint(std::min(Left, Right), std::min(Top, Bottom)),
                     QSize(std::abs(Right - Left), std::abs(Bottom - Top)));
    }
    friend bool operator==(const TRect&, const TRect&) = default;
};
