// What the component stream of a component tree holds, taken without writing its long values.
#pragma once
#include "platform/stream/ComponentWriter.h"
#include <QByteArray>
#include <QList>
#include <QVariant>

// The stream of a root as WriteComponentToBytes would write it, except that texts over a few
// dozen characters, lists of texts and binary values are held as shared copies of the values
// the components hold: taking an image copies none of them, and two images are compared by
// content only where a value's storage is not the same any more. A long value that no component
// holds (made anew for each read) is held as its digest.
class TStreamImage {
public:
    // The image of root's stream without the properties skip names; raises EStreamError where
    // the stream could not be written.
    static TStreamImage Take(TComponent& root, const TPropertySkip& skip = {});

    // True when now holds the same stream as this image. A long value found equal in other storage
    // is held from now on as now holds it, so that it is compared by content once.
    bool Matches(const TStreamImage& now);

    // Bytes written for the image: everything but the long values.
    qsizetype WrittenBytes() const { return FBytes.size(); }
    // Characters and bytes of long values read to tell (compared by content, or digested when made
    // for the read) since and while the image was taken.
    qint64 ComparedByContent() const { return FCompared; }

private:
    QByteArray FBytes;
    QList<QVariant> FLong;
    qint64 FDigested = 0;
    qint64 FCompared = 0;
};
