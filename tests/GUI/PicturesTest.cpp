// Button pictures: decoding stored pictures, the button-picture editor, and the demo database's pictures.
#include "GUI/AppMenuItems.h"
#include "GUI/GUIItems.h"
#include "GUI/MainGUI.h"
#include "GuiDbFixture.h"
#include "PictureFiles.h"
#include "defaults/FormActionDefaults.h"
#include "defaults/GUIItemDefaults.h"
#include "defaults/PopupDefaults.h"
#include "platform/Dialogs.h"
#include "platform/Firebird.h"
#include "platform/MemTable.h"
#include "shell/IBDMLOG.h"
#include "shell/QrSlave.h"
#include "shell/StartMode.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace gui;
using testsupport::GuiDb;
using testsupport::TempDir;

namespace {

// A picture of one red pixel in every format; GIF by hand, as Qt only reads it.
QByteArray encoded(const char* format)
{
    if (qstrcmp(format, "GIF") == 0)
        return QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                          ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                          35);
    // For every format but GIF, a 1x1 RGB32 image filled red is encoded into the returned array
    // through a QBuffer. EXPECT_TRUE names a format this Qt build cannot write, but the test keeps
    // going.
    QImage img(1, 1, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    EXPECT_TRUE(img.save(&buf, format)) << format;
    return bytes;
}

// Writes the bytes into the temp directory and returns the full path, which the tests give to
// ScriptedDialogs as a file-dialog answer. A failed open is only an EXPECT failure, so the path is
// still returned.
QString writeFile(const TempDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile f(dir.file(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

} // namespace

// Each format must decode to exactly 1x1 with red above 240 rather than 255, because JPEG is lossy
// and may not keep the exact colour.
TEST(Pictures, EachFormatDecodesFromABlobAndTextIsRefused)
{
    for (const char* format : {"PNG", "JPEG", "BMP", "GIF"}) {
        QImage picture;
        EXPECT_TRUE(BlobToPicture(encoded(format), &picture)) << format;
        EXPECT_EQ(picture.size(), QSize(1, 1)) << format;
        EXPECT_GT(picture.pixelColor(0, 0).red(), 240) << format;
    }
    // The image starts at 2x2 so the size checks can show that a refused blob and a null QVariant
    // both leave it as it was. The text is refused with false, while the null field counts as
    // success.
    QImage kept(2, 2, QImage::Format_RGB32);
    EXPECT_FALSE(BlobToPicture(QByteArray("to nie jest obraz"), &kept));
    EXPECT_EQ(kept.size(), QSize(2, 2));
    EXPECT_TRUE(BlobToPicture(QVariant(), &kept)); // a null field leaves the picture
    EXPECT_EQ(kept.size(), QSize(2, 2));
}

TEST(Pictures, TheEditorStoresTheButtonPictureAndTheApplicationPictures)
{
    GuiDb g;
    const QByteArray gif = encoded("GIF");
    const QByteArray png = encoded("PNG");
    // Each call builds a fresh editor whose local table holds one posted row with key 1 and the
    // given tag. LoadRow then takes that row into the editor's controls before any picture is
    // chosen.
    auto edit = [](int tag) {
        auto e = std::make_unique<TInputAppMenuItemForm>();
        e->local().append();
        e->local().setValue("KLUCZ", 1);
        e->local().setValue("ITEM_TAG", tag);
        e->local().setValue("ITEM_CAPTION", "Nowy raport");
        e->local().post();
        e->LoadRow();
        return e;
    };
    {
        auto e = edit(50);
        // The answers are used in order: the text file saved as .gif, result 1 for the format
        // message, the real GIF, then the PNG.
        platform::ScriptedDialogs files;
        files.answerText(writeFile(g.tmp, "tekst.gif", "GIF? nie"));
        files.answerResult(1); // the message about the format
        files.answerText(writeFile(g.tmp, "obraz.gif", gif));
        files.answerText(writeFile(g.tmp, "tlo.png", png));
        // The refused file takes two questions, the path and the message, so asked().at(1) is that
        // message.
        EXPECT_FALSE(e->ChoosePicture(1));
        EXPECT_EQ(files.asked().at(1).text, "Wskazany format pliku (zdjęcia) nie jest obsługiwany !");
        EXPECT_TRUE(e->ChoosePicture(1));
        // Slot 5 writes to APP_IMAGE under the caption APP_BACKGROUND_IMAGE rather than to
        // QRP_GUI_IMAGE, as the checks after the dialog closes show.
        EXPECT_TRUE(e->ChoosePicture(5)); // "Background"
        e->dbCaption->setText("Nowy raport (zmieniony)");
        // Accepting through done() stores the data: the checks below find the GIF, the edited
        // caption and a single row for tag 50.
        e->done(QDialog::Accepted);
        EXPECT_EQ(e->result(), QDialog::Accepted);
    }
    EXPECT_EQ(GuiDb::Scalar("select ITEM_IMAGE from QRP_GUI_IMAGE where ITEM_TAG = 50").toByteArray(), gif);
    EXPECT_EQ(GuiDb::Scalar("select ITEM_CAPTION from QRP_GUI_IMAGE where ITEM_TAG = 50").toString(),
              "Nowy raport (zmieniony)");
    EXPECT_EQ(GuiDb::Scalar("select count(*) from QRP_GUI_IMAGE where ITEM_TAG = 50").toInt(), 1);
    EXPECT_EQ(
        GuiDb::Scalar("select APP_IMAGE from APP_IMAGE where ITEM_CAPTION = 'APP_BACKGROUND_IMAGE'").toByteArray(),
        png);
    // ReadButtonImages maps each tag to its stored bytes, so tag 50 gives back the GIF unchanged.
    EXPECT_EQ(ReadButtonImages().value(50), gif);

    // a second picture of the same name replaces the first; without a button picture the row stays
    auto e = edit(50);
    platform::ScriptedDialogs files;
    files.answerText(writeFile(g.tmp, "tlo2.gif", gif));
    // A second background picture keeps the APP_IMAGE count at 1 and its bytes become the GIF, so
    // it replaces the first.
    EXPECT_TRUE(e->ChoosePicture(5));
    e->dbCaption->setText("inny opis");
    // SaveItem runs with only slot 5 chosen, and the QRP_GUI_IMAGE caption stays at the accepted
    // value rather than "inny opis".
    EXPECT_TRUE(e->SaveItem());
    EXPECT_EQ(GuiDb::Scalar("select count(*) from APP_IMAGE where ITEM_CAPTION = 'APP_BACKGROUND_IMAGE'").toInt(), 1);
    EXPECT_EQ(
        GuiDb::Scalar("select APP_IMAGE from APP_IMAGE where ITEM_CAPTION = 'APP_BACKGROUND_IMAGE'").toByteArray(),
        gif);
    EXPECT_EQ(GuiDb::Scalar("select ITEM_CAPTION from QRP_GUI_IMAGE where ITEM_TAG = 50").toString(),
              "Nowy raport (zmieniony)");

    // the browser finds a tag by its beginning and shows the stored picture
    TAppMenuItemsForm browser;
    // LocateTag matches the start of a tag: "95" lands on 959 in this database, while "x" matches
    // nothing and returns false.
    EXPECT_TRUE(browser.LocateTag("95"));
    EXPECT_EQ(browser.CurrentTag(), 959);
    EXPECT_TRUE(browser.LocateTag("50"));
    // Locating tag 50 fills the preview from the GIF stored earlier, so the pixmap is not null.
    EXPECT_FALSE(browser.ItemPicture->pixmap().isNull());
    EXPECT_FALSE(browser.LocateTag("x"));
}

TEST(Pictures, TheEditorNamesAFileItCannotTakeAtOnce)
{
    GuiDb g;
    TInputAppMenuItemForm e;
    // The list holds files that are not pictures, plus the UnderstatedPictures entries written to
    // disk under their own names.
    std::vector<testsupport::NamedPath> files = testsupport::NotPictureFiles(g.tmp);
    for (const testsupport::NamedBytes& picture : testsupport::UnderstatedPictures())
        files.push_back({picture.name, writeFile(g.tmp, picture.name, picture.bytes)});
    for (const testsupport::NamedPath& file : files) {
        platform::ScriptedDialogs dialogs;
        // Each file gets a fresh script of one path answer and one result for the error, and
        // exactly two questions must be asked.
        dialogs.answerText(file.path).answerResult(1);
        EXPECT_FALSE(e.ChoosePicture(1)) << file.name.toStdString();
        ASSERT_EQ(dialogs.asked().size(), 2u) << file.name.toStdString();
        const QString message = dialogs.asked().back().text;
        EXPECT_TRUE(message.startsWith("Nie można wczytać obrazka z pliku " + file.path + ": "))
            << message.toStdString();
    }
    // After every refusal the preview is still empty, so a refused file never sets a picture.
    EXPECT_TRUE(e.ItemPicture->pixmap().isNull());
}

// The demo database that scripts/prepare-demo.sh makes: the item registry as the program makes it,
// and a picture for every built-in button and every picture key of the popups and window bars.
TEST(DemoDatabase, EveryBuiltInButtonAndBarHasAPicture)
{
    TempDir tmp;
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // XDG_DATA_HOME is pointed into the temp dir, so the script builds the demo under tmp/data;
    // this is where USERS.GDB is looked for below.
    env.insert("XDG_DATA_HOME", tmp.file("data"));
    script.setProcessEnvironment(env);
    QDir().mkpath(tmp.file("bin"));
    script.start("bash", {QStringLiteral(TOLVIDAR_SOURCE_DIR) + "/scripts/prepare-demo.sh", tmp.file("bin")});
    // However long a busy machine takes: a script that hangs meets the test's own time-out.
    ASSERT_TRUE(script.waitForFinished(-1));
    // On a non-zero exit the script's stderr is shown in the failure message.
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    ASSERT_EQ(script.readAllStandardOutput().trimmed(), "created");
    // Run again: nothing to do. With the demo's database deleted: the demo is made anew.
    const auto again = [&] {
        script.start("bash", {QStringLiteral(TOLVIDAR_SOURCE_DIR) + "/scripts/prepare-demo.sh", tmp.file("bin")});
        EXPECT_TRUE(script.waitForFinished(-1));
        EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
        return script.readAllStandardOutput().trimmed();
    };
    // A second run with the database in place prints nothing; after USERS.GDB is removed, the next
    // run prints "created" and makes it again.
    EXPECT_EQ(again(), "");
    ASSERT_TRUE(QFile::remove(tmp.file("data/tolvidar/TOLVIDAR/BAZY/USERS.GDB")));
    EXPECT_EQ(again(), "created");
    EXPECT_TRUE(QFile::exists(tmp.file("data/tolvidar/TOLVIDAR/BAZY/USERS.GDB")));

    // Describes QRP_GUI_IMAGE as one string per field, in position order: name, type, length,
    // sub-type and character set, with 0 when the set is null. A last line counts the named
    // trigger and index, so two databases compare as plain string lists.
    auto columns = [](QSqlDatabase db) {
        QSqlQuery q(db);
        EXPECT_TRUE(
            q.exec("select trim(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, f.RDB$FIELD_LENGTH, f.RDB$FIELD_SUB_TYPE, "
                   "coalesce(f.RDB$CHARACTER_SET_ID, 0) from RDB$RELATION_FIELDS rf join RDB$FIELDS f on "
                   "f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE where rf.RDB$RELATION_NAME = 'QRP_GUI_IMAGE' "
                   "order by rf.RDB$FIELD_POSITION"));
        QStringList out;
        while (q.next())
            out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).toString(), q.value(4).toString()}
                       .join(' ');
        QSqlQuery other(db);
        EXPECT_TRUE(other.exec("select (select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = "
                               "'QRP_GUI_IMAGE_TRIG') + (select count(*) from RDB$INDICES where RDB$INDEX_NAME = "
                               "'I_QRP_GUI_IMAGE_UZYTKOWNIK') from RDB$DATABASE"));
        // RDB$DATABASE has one row, so a single next() reaches the summed count.
        other.next();
        out << "trigger and index: " + other.value(0).toString();
        return out;
    };

    QStringList demoColumns;
    {
        shell::TIBDLOG module;
        shell::SetIBDLOG(&module);
        // The module registered through SetIBDLOG opens the demo database. StartMode 2 is set
        // between two ResetStartValues calls, so only LoadGUIItems runs in that mode.
        module.Open(tmp.file("data/tolvidar/TOLVIDAR/BAZY/USERS.GDB"), 2);
        shell::ResetStartValues();
        shell::StartMode = 2;
        platform::MemTable items;
        LoadGUIItems(items); // the program's first start writes the built-in items
        shell::ResetStartValues();
        demoColumns = columns(shell::UsersDatabase());
        const ButtonImages images = ReadButtonImages();
        // Every built-in item's tag must have stored bytes that decode to a non-null picture.
        for (const defaults::GUIItemDefault& item : defaults::DefaultGUIItems()) {
            QImage picture;
            EXPECT_TRUE(BlobToPicture(images.value(item.ITEM_TAG), &picture) && !picture.isNull()) << item.ITEM_TAG;
        }
        EXPECT_EQ(items.recordCount(), int(defaults::DefaultGUIItems().size()));
        // A QSet removes picture keys shared by popups and form actions, so each IMAGE_ID is
        // queried once.
        QSet<int> keys;
        for (const auto& p : defaults::MainPopupDefaults())
            keys << p.ITEM_IMAGE_ID;
        for (const auto& f : defaults::FormActionDefaults())
            keys << f.ITEM_IMAGE_ID;
        for (int key : keys) {
            QSqlQuery q(shell::UsersDatabase());
            q.prepare("select ITEM_IMAGE from APP_IMAGE where IMAGE_ID = ?");
            q.addBindValue(key);
            ASSERT_TRUE(q.exec());
            QImage picture;
            EXPECT_TRUE(q.next() && BlobToPicture(q.value(0), &picture) && !picture.isNull()) << key;
        }
        // The module is closed and unregistered before GuiDb sets up its own database.
        module.Close();
        shell::SetIBDLOG(nullptr);
    }
    GuiDb g; // the program's own tables in a database of their own
    // The table the program makes itself must match the demo's table in every field, and in its
    // trigger and index.
    EXPECT_EQ(demoColumns, columns(shell::UsersDatabase()));
}
