/*
 * Looks up a picture's bytes by caption in the users database and decodes them into an image,
 * returning a null image whenever a step fails.
 */
#include "shell/AppImage.h"
#include "shell/QrSlave.h"
#include "shell/StartMode.h"
#include <QSqlQuery>

namespace shell {

QImage LoadAppPicture(const QString& name)
{
    if (StartMode == 1 || StartMode == 5 || StartMode == 6)
        return {};
    QSqlQuery q(UsersDatabase());
    if (!q.prepare(QStringLiteral("select APP_IMAGE from APP_IMAGE where ITEM_CAPTION = :ITEM_CAPTION")))
        return {};
    q.bindValue(QStringLiteral(":ITEM_CAPTION"), name);
    // Only the first matching row is decoded.
    if (!q.exec() || !q.next())
        return {};
    QImage img;
    LoadPictureData(q.value(0).toByteArray(), &img);
    return img;
}

} // namespace shell
