// Pictures kept by name in the users database (table APP_IMAGE).
#pragma once
#include <QImage>
#include <QString>

namespace shell {

// The picture named name, or a null image when there is none or the start mode loads no pictures (1, 5, 6).
QImage LoadAppPicture(const QString& name);

} // namespace shell
