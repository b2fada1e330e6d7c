/*
 * Tests the report operations as wired into the main window: tables of base names and class
 * indexes, opening dropped, broken and command-line files, loading over an open report, captions,
 * the report clipboard, saving with user rights, the new-report wizard and preview exports.
 * MainWithReports builds a main window with cleared hooks and installs the operations on it.
 * Dialogs are answered by ScriptedDialogs, which hands out its queued answers in order and records
 * each question asked. The tests check those records and the open designers, and those that use
 * Ctrl shortcuts log in and show the window first.
 */
#include "reports/ReportOperations.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportClasses.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/designer/ReportClassNames.h"
#include "engine/model/QRBands.h"
#include "engine/output/QRPreview.h"
#include "platform/Dialogs.h"
#include "shell/Globals.h"
#include "shell/MainHooks.h"
#include "shell/ModalResult.h"
#include "shell/StartMode.h"
#include "shell/fmain.h"
#include "ReportFixtures.h"
#include "UsersDbFixture.h"
#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include "WizardFixture.h"
#include <gtest/gtest.h>

namespace {

// The main window owns the MDI area whose designers ReportDesigners() lists. Hooks are cleared on
// the way in and on the way out, so no test sees another test's hooks.
struct MainWithReports {
    std::unique_ptr<shell::TfrmMain> main;
    // Not shown: showing starts the login. Tests that need the window on screen log in first.
    explicit MainWithReports(const QStringList& params = {})
    {
        // Hooks set by an earlier test are cleared before the window is built, so only the
        // operations installed below act on it.
        shell::Hooks() = shell::MainHooks{};
        main = std::make_unique<shell::TfrmMain>(params);
        InstallReportOperations(main.get());
    }
    // The queued answer fills the login dialog, then the window is shown and made active so key
    // clicks reach its shortcuts.
    void logInAndShow(const QString& user, const QString& password)
    {
        platform::ScriptedDialogs script;
        script.answer(platform::Answer{1, {}, {{"user", user}, {"password", password}}});
        ASSERT_TRUE(main->FormActivate());
        main->show();
        main->activateWindow(); // shortcuts reach an active window only
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    // Open designers are deleted while the main window still exists, and only then are the hooks
    // cleared.
    ~MainWithReports()
    {
        for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
            delete w;
        shell::Hooks() = shell::MainHooks{};
    }
    // The titles of the open designers, in the order ReportDesigners() gives them, which for a
    // report read from a file is its path.
    QStringList captions() const
    {
        QStringList out;
        for (TfrmRaportDesigner* d : ReportDesigners())
            out << d->windowTitle();
        return out;
    }
};

} // namespace

TEST(ReportOperations, ComponentBaseNameAndClassIndexTables)
{
    // A name without digits is kept as it is, while an empty name or one made only of digits falls
    // back to Obiekt.
    const std::pair<const char*, const char*> names[] = {
        {"Tekst_12", "Tekst_"}, {"Pole1a2", "Pole2"}, {"123", "Obiekt"}, {"", "Obiekt"}, {"Etykieta", "Etykieta"}};
    for (const auto& [in, out] : names)
        EXPECT_EQ(ComponentBaseName(in), out) << in;
    // The class lookup ignores case, and an unknown class gives -1.
    EXPECT_EQ(ReportClassIndex("tqrlabelext"), 6);
    EXPECT_EQ(ReportClassIndex("TQRPAlgorithmExt"), 29);
    EXPECT_EQ(ReportClassIndex("TQRNothing"), -1);
    // The base names follow the class names, offset by ReportClassCount, so index 6 +
    // ReportClassCount holds the base name of the label class.
    EXPECT_EQ(ReportClassNames().at(6 + ReportClassCount), "Tekst");
}

TEST(ReportOperations, DropsOpenReportsAndTemplatesOnly)
{
    testsupport::TempDir tmp;
    // The two report files are real; the other three are copies of the same bytes under other
    // extensions.
    const QString rap = WriteTwoBandReport(tmp.file("a.rap"));
    const QString szb = WriteTwoBandReport(tmp.file("b.SZB"));
    QFile::copy(rap, tmp.file("c.olp"));
    QFile::copy(rap, tmp.file("d.txt"));
    QFile::copy(rap, tmp.file("e.frm"));
    // The start values are reset so a command line parsed by an earlier test does not change what
    // the window opens.
    shell::ResetStartValues();
    MainWithReports m;
    m.main->DropFiles({rap, szb, tmp.file("c.olp"), tmp.file("d.txt"), tmp.file("e.frm")});
    // Only the .rap and .SZB files open, the latter despite its upper-case extension, and each
    // window is titled with its path.
    EXPECT_EQ(m.captions(), QStringList({rap, szb}));
    EXPECT_EQ(ReportDesigners().first()->QuickRepExt()->ReportTitle(), rap);
}

TEST(ReportOperations, BrokenFileIsReportedAndOpensNothing)
{
    testsupport::TempDir tmp;
    QFile f(tmp.file("zly.rap"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file starts like a stream but cannot be read as one.
    f.write("TPF0 broken");
    f.close();
    MainWithReports m;
    platform::ScriptedDialogs script;
    script.answerResult(shell::mrOk);
    // The failure comes back as nullptr after a single message, whose text starts with the error
    // prefix, and no designer is left open.
    EXPECT_EQ(OpenReportFile(tmp.file("zly.rap")), nullptr);
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_TRUE(script.asked()[0].text.startsWith(
        QString::fromUtf8(" Wystąpił błąd przy tworzeniu raportu !  Treść błędu =  ")));
    EXPECT_TRUE(ReportDesigners().isEmpty());
}

// Each way of opening a report, whether it succeeds or fails, must end with no override cursor
// set.
TEST(ReportOperations, EveryWayOfOpeningAReportRestoresTheCursor)
{
    testsupport::TempDir tmp;
    const QString rap = WriteTwoBandReport(tmp.file("a.rap"));
    QFile broken(tmp.file("zly.rap"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("TPF0 broken");
    broken.close();
    MainWithReports m;
    m.main->DropFiles({rap}); // as a file named on the command line
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "drop";
    platform::ScriptedDialogs script;
    script.answerResult(shell::mrOk);
    EXPECT_EQ(OpenReportFile(broken.fileName()), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "broken file";
    // The wizard answer makes acNewExecute open a blank report, which the load below then
    // replaces.
    script.answerWith(wizardtest::BlankReport);
    acNewExecute();
    // The text answers the file dialog, and mrNo answers the question about keeping the blank
    // report.
    script.answerText(rap).answerResult(shell::mrNo); // the blank report is not kept
    acLoadExecute();                                  // Shift+Del into the blank report
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "Shift+Del";
    // No answer may be left over, which shows that exactly the expected dialogs were asked.
    EXPECT_EQ(script.remaining(), 0);
}

// Shift+Del reads a file in the place of what the active designer holds.
TEST(ReportOperations, ShiftDelReplacesTheReportOfADesignerThatHoldsControls)
{
    testsupport::TempDir tmp;
    const QString first = WriteTwoBandReport(tmp.file("a.rap"));
    // The second file has the same control names as the first, so loading it over the open report
    // must not clash with the names already there.
    const QString second = WriteTwoBandReport(tmp.file("b.rap")); // the same control names
    QFile broken(tmp.file("zly.rap"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("TPF0 broken");
    broken.close();
    MainWithReports m;
    TfrmRaportDesigner* d = OpenReportFile(first);
    ASSERT_TRUE(d);
    TQuickRepExt* r = d->QuickRepExt();
    const auto labels = [r] { return r->GetClassComponentName("TQRLabelExt").size(); };
    ASSERT_EQ(labels(), 2);

    platform::ScriptedDialogs script;
    script.answerText(second);
    acLoadExecute();
    // The labels were replaced rather than added to, and the designer and the report both take the
    // new file's name.
    EXPECT_EQ(labels(), 2);
    EXPECT_EQ(d->windowTitle(), second);
    EXPECT_EQ(r->ReportTitle(), second);

    // A file that cannot be read: the report stays as it was, under its own name.
    script.answerText(broken.fileName());
    // The read throws, and the controls and the title stay those of the second file.
    EXPECT_ANY_THROW(acLoadExecute());
    EXPECT_EQ(labels(), 2);
    EXPECT_EQ(d->windowTitle(), second);

    // Changes are asked about first; cancelled, nothing is read.
    for (TComponent* c : r->Components())
        if (c->ClassName() == "TQRLabelExt")
            c->Object()->setProperty("Caption", QStringLiteral("zmienione"));
    // Cancelling that question stops the load, so the title stays and the report is still changed.
    script.answerText(first).answerResult(shell::mrCancel);
    acLoadExecute();
    EXPECT_EQ(d->windowTitle(), second);
    EXPECT_TRUE(r->ChangedSinceSave());
    EXPECT_EQ(script.remaining(), 0);
}

TEST(ReportOperations, TheMainWindowsCaptionNamesTheActiveReport)
{
    testsupport::TempDir tmp;
    const QString a = WriteTwoBandReport(tmp.file("a.rap"));
    const QString b = WriteTwoBandReport(tmp.file("b.rap"));
    MainWithReports m;
    // With no report open the caption is the program's name alone.
    const QString program = shell::TfrmMain::MainCaption();
    EXPECT_EQ(m.main->windowTitle(), program);
    ASSERT_TRUE(OpenReportFile(a));
    ASSERT_TRUE(OpenReportFile(b));
    QMdiArea* area = m.main->MdiArea();
    // Activating a window puts its title, here the file path, in brackets after the program's
    // name.
    area->setActiveSubWindow(area->subWindowList().at(1));
    EXPECT_EQ(m.main->windowTitle(), program + " - [" + b + "]");
    area->setActiveSubWindow(area->subWindowList().at(0));
    EXPECT_EQ(m.main->windowTitle(), program + " - [" + a + "]");
    // Renaming the active designer's window updates the caption at once.
    area->activeSubWindow()->widget()->setWindowTitle(tmp.file("c.rap")); // saved under another name
    EXPECT_EQ(m.main->windowTitle(), program + " - [" + tmp.file("c.rap") + "]");
    // Once every window is closed the caption drops back to the program's name.
    for (QMdiSubWindow* w : area->subWindowList())
        delete w;
    EXPECT_EQ(m.main->windowTitle(), program);
}

TEST(ReportOperations, CommandLineReportOpensAfterLoginUnlessASwitchCameFirst)
{
    testsupport::TempDir tmp;
    testsupport::UsersDb db(tmp);
    db.addUser({1, "JAN", "tajne", {}, 1, 1, 1});
    db.open();
    const QString rap = WriteTwoBandReport(tmp.file("start.rap"));
    // The same file is started alone and after -l; only the plain form opens it once the login
    // succeeds.
    for (const QStringList& params : {QStringList{rap}, QStringList{"-l", rap}}) {
        // The start values are reset and the command line parsed again for each case before its
        // window is built.
        shell::ResetStartValues();
        shell::ParseCommandLine(params);
        MainWithReports m(params);
        platform::ScriptedDialogs script;
        script.answer(platform::Answer{1, {}, {{"user", "JAN"}, {"password", "tajne"}}});
        ASSERT_TRUE(m.main->FormActivate());
        // A single parameter means the file came first and opens; with -l first no designer opens.
        EXPECT_EQ(m.captions(), params.size() == 1 ? QStringList({rap}) : QStringList())
            << params.join(' ').toStdString();
    }
    shell::ResetStartValues();
}

TEST(ReportOperations, CopyAndPasteTwoLabelsOntoAnotherBand)
{
    testsupport::TempDir tmp;
    MainWithReports m;
    TfrmRaportDesigner* d = OpenReportFile(WriteTwoBandReport(tmp.file("k.rap")));
    ASSERT_TRUE(d);
    TQuickRepExt* r = d->QuickRepExt();
    QList<QWidget*> bands;
    QList<QWidget*> labels;
    // The report's components are sorted into the bands and the labels of the two-band file.
    for (int i = 0; i < r->ComponentCount(); ++i) {
        auto* w = qobject_cast<QWidget*>(r->Component(i)->Object());
        if (qobject_cast<TQRCustomBand*>(w))
            bands << w;
        else if (r->Component(i)->ClassName() == "TQRLabelExt")
            labels << w;
    }
    ASSERT_EQ(bands.size(), 2);
    ASSERT_EQ(labels.size(), 2);
    const QStringList before = {AsComponent(labels[0])->Name(), AsComponent(labels[1])->Name()};

    // The clipboard is shared between tests, so it is emptied before use.
    ReportClipboard().Clear();              // whatever an earlier test left there
    // Copying a band puts nothing on the clipboard.
    ReportClipboard().Copy(bands[0], true); // a band is never copied
    EXPECT_TRUE(ReportClipboard().IsEmpty());
    ReportClipboard().Copy(labels[0], true);
    ReportClipboard().Copy(labels[1], false);

    // Paste returns the last control it inserted, and the designer's GML holds the pasted controls
    // in order.
    QWidget* last = ReportClipboard().Paste(r, bands[1], d->GML());
    ASSERT_TRUE(last);
    EXPECT_EQ(d->GML().Count(), 2);
    QWidget* first = d->GML().GetControl(0);
    EXPECT_EQ(first->parentWidget(), bands[1]);
    EXPECT_EQ(d->GML().GetControl(1), last);
    QStringList pasted = {AsComponent(first)->Name(), AsComponent(last)->Name()};
    // The pasted labels get fresh names that differ from the originals and from each other.
    EXPECT_FALSE(before.contains(pasted[0]) || before.contains(pasted[1]));
    EXPECT_NE(pasted[0], pasted[1]);
    EXPECT_EQ(first->toolTip(), pasted[0]);
    EXPECT_EQ(AsComponent(first)->Owner(), r);

    QWidget* again = ReportClipboard().Paste(r, bands[1], d->GML());
    ASSERT_TRUE(again);
    // Pasting twice more gives six labels: the two originals plus two per paste.
    EXPECT_EQ(r->GetClassComponentName("TQRLabelExt").size(), 6);
    EXPECT_FALSE(pasted.contains(AsComponent(again)->Name()));

    // The name the next number gives, held by a control of another class, is passed over.
    const QString next = ComponentBaseName(AsComponent(labels[0])->Name())
                         + QString::number(r->GetClassCount("TQRLabelExt"));
    AsComponent(bands[0])->SetName(next);
    ASSERT_TRUE(ReportClipboard().Paste(r, bands[1], d->GML()));
    // The paste still adds two labels, which makes eight, and the first of them does not take the
    // name the band holds.
    EXPECT_EQ(r->GetClassComponentName("TQRLabelExt").size(), 8);
    EXPECT_EQ(AsComponent(d->GML().GetControl(0))->Owner(), r);
    EXPECT_NE(AsComponent(d->GML().GetControl(0))->Name(), next);

    // Onto a label: refused with the system's message, nothing inserted.
    platform::ScriptedDialogs script;
    script.answerResult(shell::mrOk);
    // Pasting onto a label is refused with one message, whose kind detail is L, and the label
    // count stays at eight.
    EXPECT_EQ(ReportClipboard().Paste(r, labels[0], d->GML()), nullptr);
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].details.value("kind").toString(), "L");
    EXPECT_EQ(r->GetClassComponentName("TQRLabelExt").size(), 8);
}

TEST(ReportOperations, CtrlSAsksTheSaveRightBeforeWriting)
{
    testsupport::TempDir tmp;
    testsupport::UsersDb db(tmp);
    // The two users differ in the flags the save checks: as the blocks below show, BEZ is refused
    // .rap saving, and MA may save a .rap but not a template.
    db.addUser({1, "BEZ", "x", {}, 0, 1, 1});
    db.addUser({2, "MA", "x", {}, 1, 0, 1});
    db.open();
    MainWithReports m;
    m.logInAndShow("BEZ", "x");
    ASSERT_TRUE(OpenReportFile(WriteTwoBandReport(tmp.file("s.rap"))));
    {
        shell::CurrentUserKey = 1;
        platform::ScriptedDialogs script;
        script.answerResult(shell::mrOk);
        // For a user without the right, Ctrl+S shows only the refusal message and never opens the
        // save dialog.
        QTest::keyClick(m.main.get(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(script.asked().size(), 1u); // the refusal, no save dialog
        EXPECT_EQ(script.asked()[0].text,
                  QString::fromUtf8(" Nie masz praw do zapisu plików (*.rap) szablonów raportów !  "));
    }
    {
        shell::CurrentUserKey = 2;
        platform::ScriptedDialogs script;
        // A name typed without an extension is saved with .rap added, and the designer takes that
        // path as its title.
        script.answerText(tmp.file("nowy")); // typed without an extension
        acSaveExecute();
        EXPECT_TRUE(QFile::exists(tmp.file("nowy.rap")));
        EXPECT_EQ(ActiveReportDesigner()->windowTitle(), tmp.file("nowy.rap"));
        script.answerText(tmp.file("wzor.szb")).answerResult(shell::mrOk);
        // Saving as a template is refused for this user, and the mrOk answers the refusal, so no
        // file is written.
        acSaveExecute(); // a template needs its own right
        EXPECT_FALSE(QFile::exists(tmp.file("wzor.szb")));
    }
    // The user key is cleared so the next test does not start logged in as this user.
    shell::CurrentUserKey = -1;
}

TEST(ReportOperations, CtrlSReplacesAnotherReportOnlyAfterAQuestionNamingIt)
{
    testsupport::TempDir tmp;
    testsupport::UsersDb db(tmp);
    db.addUser({1, "JAN", "x", {}, 1, 1, 1});
    db.open();
    MainWithReports m;
    m.logInAndShow("JAN", "x");
    ASSERT_TRUE(OpenReportFile(WriteTwoBandReport(tmp.file("k.rap"))));
    const QString other = tmp.file("grupy2.rap");
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("another report");
    f.close();
    // Reads the other file each time, so its bytes can be compared before and after each save.
    const auto content = [&] {
        QFile in(other);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    platform::ScriptedDialogs script;
    // "grupy2" typed: the question names grupy2.rap; NIE brings the dialog back, which is cancelled.
    script.answerText(tmp.file("grupy2")).answerResult(shell::mrNo).cancel();
    QTest::keyClick(m.main.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(script.asked().size(), 3u);
    EXPECT_EQ(script.asked()[1].kind, "message");
    EXPECT_TRUE(script.asked()[1].text.contains(other)) << script.asked()[1].text.toStdString();
    EXPECT_EQ(script.asked()[2].kind, "saveFile");
    // After the refusal the other file is unchanged and the designer keeps its own title.
    EXPECT_EQ(content(), "another report");
    EXPECT_EQ(ActiveReportDesigner()->windowTitle(), tmp.file("k.rap"));
    // TAK: the report is written there.
    script.answerText(tmp.file("grupy2")).answerResult(shell::mrYes);
    QTest::keyClick(m.main.get(), Qt::Key_S, Qt::ControlModifier);
    // Answering yes overwrites grupy2.rap, the designer takes that path, and no file without an
    // extension is created.
    EXPECT_NE(content(), "another report");
    EXPECT_EQ(ActiveReportDesigner()->windowTitle(), other);
    EXPECT_FALSE(QFile::exists(tmp.file("grupy2")));
    shell::CurrentUserKey = -1;
}

TEST(ReportOperations, CtrlNOpensTheWizardsReportNumberedByTheOpenWindows)
{
    testsupport::TempDir tmp;
    testsupport::UsersDb db(tmp);
    db.addUser({1, "JAN", "x", {}, 1, 1, 1});
    db.open();
    MainWithReports m;
    m.logInAndShow("JAN", "x");
    platform::ScriptedDialogs wizard;
    // One wizard answer is queued for each Ctrl+N.
    wizard.answerWith(wizardtest::BlankReport).answerWith(wizardtest::BlankReport);
    QTest::keyClick(m.main.get(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(m.main.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(wizard.asked().front().kind, "frmRepKreator");
    // New reports are named by the count of open windows, so two in a row become Raport1 and
    // Raport2, each with no components.
    EXPECT_EQ(m.captions(), QStringList({"Raport1", "Raport2"}));
    EXPECT_EQ(ReportDesigners().last()->QuickRepExt()->ComponentCount(), 0);
    shell::CurrentUserKey = -1;
}

TEST(ReportOperations, AReportOpenedFromTheCommandLineIsSavedUnderItsFileName)
{
    testsupport::TempDir tmp;
    testsupport::UsersDb db(tmp);
    db.addUser({1, "JAN", "x", {}, 1, 1, 1});
    db.open();
    // The title stored in the file is the caption of the window the report was made in.
    const QString rap = WriteTwoBandReport(tmp.file("sprzedaz.rap"));
    {
        TQuickRepExt r;
        r.LoadQR(rap);
        r.SetReportTitle(QStringLiteral("Raport1"));
        ASSERT_TRUE(r.SaveQR(rap));
    }
    MainWindowFixture window;
    // What the command line's report goes through.
    ASSERT_TRUE(OpenReportFile(rap));
    shell::CurrentUserKey = 1;
    platform::ScriptedDialogs script;
    script.cancel();
    // Save-as must start in the file the report came from, not in the title stored inside it, so
    // the dialog's dir detail is the file path.
    MainWindowFixture::Run("acSaveAsRap");
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].kind, "saveFile");
    EXPECT_EQ(script.asked()[0].details.value("dir").toString(), rap);
    shell::CurrentUserKey = -1;
}

TEST(ReportOperations, TheExportsOfAPreviewAreTitledByTheReportNotByTheMainWindow)
{
    testsupport::TempDir tmp;
    MainWindowFixture window;
    // The main window is given a caption that differs from the report's file name, so an export
    // that took the window title would show up.
    window.main->setWindowTitle(QStringLiteral("TOLVIDAR.BI ver.14.90 (c) PelWarth"));
    ASSERT_TRUE(OpenReportFile(WriteTwoBandReport(tmp.file("cennik.rap"))));
    platform::ScriptedDialogs dialogs;
    const auto typed = [&](const char* name, int type) {
        // Each export answer gives the file to write and the filter index that picks the format: 1
        // here for the PDF, 3 for the HTML.
        return platform::Answer{1, tmp.file(QString::fromLatin1(name)), {{"filterIndex", type}}};
    };
    dialogs.answer(typed("podglad.pdf", 1)).answer(typed("podglad.html", 3));
    // A zero-interval timer polls for the modal preview, because acPreview does not return while
    // the preview is open.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<TQRPreviewWindow*>(QApplication::activeModalWidget());
        // Exporting waits until the preview has finished generating its pages.
        if (!preview || preview->Generating())
            return;
        watch.stop();
        // The two exports use the two queued answers in order, first the PDF and then the HTML.
        EXPECT_TRUE(preview->Export());
        EXPECT_TRUE(preview->Export());
        preview->close();
    });
    watch.start();
    MainWindowFixture::Run("acPreview");
    QProcess info;
    // pdfinfo reads the PDF's metadata, and the title must be the report file's base name, cennik.
    info.start(QStringLiteral("pdfinfo"), {tmp.file("podglad.pdf")});
    ASSERT_TRUE(info.waitForFinished());
    const QString pdf = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(pdf.contains(QRegularExpression(QStringLiteral("Title:\\s+cennik\\n")))) << pdf.toStdString();
    QFile html(tmp.file("podglad.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    // The HTML export carries the same title in its title element.
    EXPECT_TRUE(html.readAll().contains("<title>cennik</title>"));
}
