// The report wizard's or data-source wizard's bars on a window of their own, over a temporary users
// database with a picture for every button, to look at and press by hand:
//   formbar_tryout [frmRepKreator|frmDataSet] [option-bar position 0-3] [footer-bar position 0-3]
#include "FormBarWindow.h"
#include "TestSupport.h"
#include "UsersDbFixture.h"
#include "defaults/FormActionDefaults.h"
#include "shell/Globals.h"
#include "shell/QrSlave.h"
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSqlQuery>
#include <QTextStream>
#include <memory>

namespace {
// Builds a 48 by 48 PNG for one picture id: the id written in the middle of a colour whose hue is
// (id * 47) % 360, so that nearby ids differ; for example, id 8 gets hue 16.
QByteArray picture(int id)
{
    QImage img(48, 48, QImage::Format_ARGB32);
    img.fill(QColor::fromHsv((id * 47) % 360, 160, 230));
    QPainter p(&img);
    p.drawText(img.rect(), Qt::AlignCenter, QString::number(id));
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return png;
}

// Runs one statement on the users database with the values bound by position, in order. A failure
// only prints the statement to stderr, and the tryout goes on.
void exec(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(shell::UsersDatabase());
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        QTextStream(stderr) << sql << " failed\n";
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    testsupport::TempDir tmp;
    testsupport::UsersDb db(tmp);
    db.addUser({5, "DEMO", "demo", {}, 1, 1, 1});
    db.open(2);
    // Key 5 matches the user just added and the rows inserted below for that user.
    shell::CurrentUserKey = 5;
    // Adds the picture columns to APP_IMAGE so the rows below can hold one image per id.
    exec("alter table APP_IMAGE add IMAGE_ID integer, add ITEM_IMAGE blob sub_type 0");
    // Uses a set because several default actions may share one picture id, and each id is inserted
    // once as its own KLUCZ.
    QSet<int> ids;
    for (const auto& d : defaults::FormActionDefaults())
        ids.insert(d.ITEM_IMAGE_ID);
    for (int id : ids)
        exec("insert into APP_IMAGE (KLUCZ, IMAGE_ID, ITEM_IMAGE) values (?, ?, ?)", {id, id, picture(id)});
    // The optional second and third arguments become user 5's stored positions for the option bar
    // and the footer bar.
    if (args.size() > 1)
        exec("insert into QRP_FORM_GUI_UZYTKOWNIK (KLUCZ, UZYTKOWNIK, MENU_FRM_POSITION) values (1, 5, ?)",
             {args.at(1).toInt()});
    if (args.size() > 2)
        exec("insert into QRP_FORM_BTN_UZYTKOWNIK (KLUCZ, UZYTKOWNIK, MENU_BTN_POSITION) values (1, 5, ?)",
             {args.at(2).toInt()});
    std::unique_ptr<formbartest::FormBarWindow> w;
    // frmDataSet picks the data-source wizard; no argument, or any other argument, picks the
    // report wizard.
    if (args.value(0) == QLatin1String("frmDataSet"))
        w = std::make_unique<formbartest::TfrmDataSet>();
    else
        w = std::make_unique<formbartest::TfrmRepKreator>();
    w->exec();
    // After the window closes, prints the names recorded in ran, separated by spaces.
    QTextStream(stdout) << "ran: " << w->ran.join(QLatin1Char(' ')) << "\n";
    return 0;
}
