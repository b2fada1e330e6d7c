#include "platform/ClosedTextDocument.h"
#include <QImage>

namespace platform {

QVariant ClosedTextDocument::loadResource(int type, const QUrl& /*name*/)
{
    if (type != QTextDocument::ImageResource)
        return QString();
    // A picture of its own: an empty answer sends Qt to the file of that name.
    static const QImage none = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }();
    return none;
}

} // namespace platform
