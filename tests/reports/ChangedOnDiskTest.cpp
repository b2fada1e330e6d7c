// A report's file changed on disk by another program since the report was read or saved is not
// saved over without a question, through the model and through the designer's close.
#include "DesignerFixture.h"
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "UsersDbFixture.h"
#include "platform/Dialogs.h"
#include "reports/ReportClasses.h"
#include "shell/Globals.h"
#include "shell/ModalResult.h"
#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& fileName, const QByteArray& bytes)
{
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const QString kQuestion = QStringLiteral(
    "Plik %1 zmienił się na dysku, odkąd raport został odczytany lub zapisany. Zastąpić go raportem z projektanta?");

} // namespace

// The report's own file changed by another program since it was read or written: the save asks first;
// "NIE" keeps that program's file, "TAK" writes the report. An unchanged, removed or other file is
// written without a question.
TEST(ChangedOnDisk, TheReportsFileIsNotSavedOverWithoutAsking)
{
    struct Case {
        const char* name;
        bool loaded;      // read from the file, else written to it first
        bool otherWrites; // another program writes the file afterwards
        bool removed;     // the file is gone before the save
        bool otherName;   // saved under another name
        QList<int> answers;
        bool saved;
    };
    using shell::mrNo, shell::mrYes;
    const Case cases[] = {
        {"read, unchanged", true, false, false, false, {}, true},
        {"read, changed, NIE", true, true, false, false, {mrNo}, false},
        {"read, changed, TAK", true, true, false, false, {mrYes}, true},
        {"written, changed, NIE", false, true, false, false, {mrNo}, false},
        {"written, changed, TAK", false, true, false, false, {mrYes}, true},
        {"changed, then removed", true, true, true, false, {}, true},
        {"changed, saved under another name", true, true, false, true, {}, true},
    };
    RegisterReportClasses();
    testsupport::TempDir dir;
    const auto full = MakeFullReport();
    for (const Case& c : cases) {
        const QString file = dir.file(QStringLiteral("zmieniany.rap"));
        const QString other = dir.file(QStringLiteral("inny.rap"));
        QFile::remove(file);
        QFile::remove(other);
        ASSERT_TRUE(full->SaveQR(file));
        TQuickRepExt report;
        if (c.loaded)
            report.LoadQR(file);
        else
            ASSERT_TRUE(report.SaveQR(file));
        report.SetReportTitle(QStringLiteral("po zmianie"));
        if (c.otherWrites)
            WriteAll(file, "zapis innego programu");
        if (c.removed)
            QFile::remove(file);
        const QString target = c.otherName ? other : file;
        platform::ScriptedDialogs dialogs;
        for (const int a : c.answers)
            dialogs.answerResult(a);
        EXPECT_EQ(report.SaveQR(target), c.saved) << c.name;
        EXPECT_EQ(dialogs.remaining(), 0) << c.name;
        ASSERT_EQ(dialogs.asked().size(), size_t(c.answers.size())) << c.name;
        if (!c.answers.isEmpty()) {
            EXPECT_EQ(dialogs.asked()[0].text, kQuestion.arg(file)) << c.name;
        }
        if (c.saved) {
            TQuickRepExt back;
            back.LoadQR(target);
            EXPECT_EQ(back.ReportTitle(), "po zmianie") << c.name;
        } else {
            EXPECT_EQ(ReadAll(target), "zapis innego programu") << c.name;
        }
        if (c.saved) {
            // What was just written is the report's file now: the next save asks nothing.
            platform::ScriptedDialogs none;
            EXPECT_TRUE(report.SaveQR(target)) << c.name;
            EXPECT_TRUE(none.asked().empty()) << c.name;
        }
    }
}

// The designer's close: "TAK" to the save, the file and its overwrite, then "NIE" to the question
// keeps the other program's file and the window open; "TAK" writes the report and closes it.
TEST(ChangedOnDisk, TheDesignersCloseAsksBeforeItSavesOverAChangedFile)
{
    testsupport::TempDir tmp;
    testsupport::UsersDb users(tmp);
    users.addUser({1, "JAN", "x", {}, 1, 1, 1});
    users.open();
    shell::CurrentUserKey = 1;
    const auto nobody = qScopeGuard([] { shell::CurrentUserKey = -1; });
    const QString file = tmp.file("raport.rap");
    designertest::Designer t;
    ASSERT_TRUE(t.report()->SaveQR(file));
    t.window->setWindowTitle(file);
    const QString moved = t.a->Name();
    t.a->SetLeft(40);
    WriteAll(file, "zapis innego programu");
    using shell::mrNo, shell::mrYes;
    for (const int answer : {mrNo, mrYes}) {
        platform::ScriptedDialogs dialogs;
        dialogs.answerResult(mrYes).answer(platform::Answer{1, file, {}}).answerResult(mrYes).answerResult(answer);
        const bool closed = t.window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(dialogs.remaining(), 0);
        ASSERT_EQ(dialogs.asked().size(), 4u);
        EXPECT_EQ(dialogs.asked()[3].text, kQuestion.arg(file));
        EXPECT_EQ(closed, answer == mrYes);
        if (answer == mrNo) {
            EXPECT_EQ(ReadAll(file), "zapis innego programu");
            continue;
        }
        EXPECT_TRUE(t.window.isNull());
        TQuickRepExt back;
        back.LoadQR(file);
        const auto* label = back.FindComponent(moved) ? qobject_cast<TQRControl*>(back.FindComponent(moved)->Object())
                                                      : nullptr;
        ASSERT_TRUE(label);
        EXPECT_EQ(label->Left(), 40);
    }
}
