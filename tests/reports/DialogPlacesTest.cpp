// Where the alias editor (668 x 238, over the window it was opened from) and the page dialog (its
// own fixed size, in the middle of the screen) open.
#include "WizardFixture.h"
#include "engine/model/QuickRep.h"
#include "platform/Dialogs.h"
#include "reports/editors/PageDialog.h"
#include "reports/wizards/AliasCreateForm.h"
#include "reports/wizards/DataSetForm.h"
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <functional>
#include <gtest/gtest.h>

using namespace wizardtest;

TEST(DialogPlaces, TheAliasEditorAndThePageDialogOpenAtTheirSizeAndPlace)
{
    World w;
    // the window they are opened from, away from the screen's middle
    TfrmDataSet wizard;
    wizard.setGeometry(20, 30, 700, 500);
    wizard.show();
    ASSERT_NE(wizard.frameGeometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
    TQuickRep report;

    struct Case {
        const char* name;
        std::function<void()> open;
        QSize size; // the client area; empty: a fixed size of its own
        QPoint middle;
    };
    const Case cases[] = {
        {"alias editor",
         [&] {
             TfrmAliasCreate editor(&wizard);
             platform::execDialog(editor);
         },
         QSize(668, 238), wizard.frameGeometry().center()},
        {"page dialog", [&] { ShowPageDialog(&report, &wizard); }, QSize(),
         QGuiApplication::primaryScreen()->availableGeometry().center()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QRect shown;
        QSize size;
        bool fixed = false;
        platform::setDialogHandler([&](const platform::Question& q, const platform::RealDialog&) {
            auto* dialog = qobject_cast<QDialog*>(q.details.value("dialog").value<QObject*>());
            EXPECT_NE(dialog, nullptr);
            if (dialog) {
                dialog->show();
                shown = dialog->frameGeometry();
                size = dialog->size();
                fixed = dialog->minimumSize() == dialog->maximumSize();
                dialog->hide();
            }
            return platform::Answer{};
        });
        c.open();
        platform::setDialogHandler({});
        ASSERT_TRUE(shown.isValid());
        if (c.size.isValid())
            EXPECT_EQ(size, c.size);
        else
            EXPECT_TRUE(fixed);
        EXPECT_LE((shown.center() - c.middle).manhattanLength(), 4) << shown.center().x() << "," << shown.center().y();
    }
}
