// The designer window driven with the mouse and the keys, its undo and its close question.
#include "engine/output/QRPreview.h"
#include "platform/Dialogs.h"
#include "platform/stream/ComponentWriter.h"
#include "reports/QRExtPrintables.h"
#include "reports/ReportClasses.h"
#include "reports/inspector/RepMenager.h"
#include "reports/designer/FocusOutline.h"
#include "reports/designer/GrabControl.h"
#include "reports/designer/RaportDesigner.h"
#include "shell/Globals.h"
#include "shell/MainHooks.h"
#include "shell/ModalResult.h"
#include "shell/fmain.h"
#include "DesignerFixture.h"
#include "OpenWatch.h"
#include "TestSupport.h"
#include "UsersDbFixture.h"
#include <QFile>
#include <QHelpEvent>
#include <QMdiArea>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace designertest;

TEST(DesignerWindow, CreationSelectsTheReportAndTakesTheFirstSnapshot)
{
    Designer t;
    // The report sits at (8,8) in the scroll area's page. Slot 1 already holds the serialised
    // starting report while NumberVersion is still 0, so a first undo has a state to return to.
    EXPECT_EQ(t.report()->parentWidget()->mapTo(t.window->ScrollArea()->widget(), t.report()->pos()), QPoint(8, 8));
    EXPECT_EQ(t.selection(), QList<QWidget*>({t.report()}));
    EXPECT_EQ(t.window->NumberVersion(), 0) << "nothing to undo yet";
    EXPECT_EQ(t.window->UndoRing().Stream(1), WriteComponentToBytes(*t.report()));
    EXPECT_EQ(t.window->windowTitle(), "PROJEKT");
    EXPECT_EQ(frmRepMenager().SelectedObject(), t.report());
}

TEST(DesignerWindow, ClickSelectsOneControlWithBlackHandlesAndNoSnapshot)
{
    Designer t;
    // A plain click changes selection only: no snapshot is taken and the state stays normal.
    Click(t.a);
    EXPECT_EQ(t.selection(), QList<QWidget*>({t.a}));
    EXPECT_EQ(t.style(), gcsBlack);
    EXPECT_TRUE(t.gml().Menager(0)->GrabControl(gpSE)->isVisible());
    EXPECT_EQ(t.a->geometry().topLeft(), QPoint(10, 5));
    EXPECT_EQ(t.window->NumberVersion(), 0);
    EXPECT_EQ(t.window->RDState(), rdsNormal);
    EXPECT_EQ(frmRepMenager().SelectedObject(), t.a);
    // A click on the band behind selects the band, not the label.
    Click(t.band1, {300, 30});
    EXPECT_EQ(t.selection(), QList<QWidget*>({t.band1}));
}

// Captions and hints that look like HTML: the designer, the inspector and the controls' tool tips
// show them as written and open nothing they name.
TEST(DesignerWindow, CaptionsAndHintsThatLookLikeHtmlOpenNothing)
{
    testsupport::OpenWatch watch;
    const QStringList texts = watch.texts();
    Designer t;
    TQRControl* controls[] = {t.a, t.b, t.c};
    // Each control gets one text as its caption and the next text as its hint, so all three texts
    // appear both as captions and as hints.
    for (int i = 0; i < 3; ++i) {
        auto* label = qobject_cast<TQRCustomLabel*>(controls[i]);
        ASSERT_TRUE(label);
        label->SetCaption(texts[i]);
        controls[i]->SetHint(texts[(i + 1) % 3]);
        controls[i]->SetShowHint(true);
    }
    for (TQRControl* control : controls) {
        // For each control: it is selected so the inspector shows it, both windows are painted,
        // and a tool-tip event is sent. Then events are processed before checking that no text was
        // shown as markup.
        Click(control);
        frmRepMenager().show();
        t.window->grab();
        frmRepMenager().grab();
        QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), control->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(control, &tip);
        QCoreApplication::processEvents();
        EXPECT_TRUE(testsupport::MarkupShown(texts).isEmpty())
            << testsupport::MarkupShown(texts).join(QLatin1Char('\n')).toStdString();
    }
    frmRepMenager().hide();
    EXPECT_TRUE(watch.opened().isEmpty()) << watch.opened().join(QLatin1Char(' ')).toStdString();
}

TEST(DesignerWindow, ShiftClickTogglesWithinOneBand)
{
    Designer t;
    Click(t.a);
    Click(t.b, {3, 3}, Qt::ShiftModifier);
    EXPECT_EQ(t.selection(), QList<QWidget*>({t.a, t.b}));
    EXPECT_EQ(t.style(0), gcsGray);
    Click(t.d, {3, 3}, Qt::ShiftModifier); // another band: nothing changes
    EXPECT_EQ(t.selection(), QList<QWidget*>({t.a, t.b}));
    // A shift-click on a selected control removes it. The inspector then shows only what remains.
    Click(t.b, {3, 3}, Qt::ShiftModifier);
    EXPECT_EQ(t.selection(), QList<QWidget*>({t.a}));
    EXPECT_EQ(frmRepMenager().SelectedObjects(), QList<QObject*>({t.a})) << "the inspector shows what stays";
    Click(t.a, {3, 3}, Qt::ShiftModifier); // the only selection: the report stands in
    EXPECT_EQ(t.selection(), QList<QWidget*>({t.report()}));
    EXPECT_EQ(frmRepMenager().SelectedObject(), t.report());
    Click(t.report(), {5, 5}, Qt::ShiftModifier); // and the report stays selected
    EXPECT_EQ(t.selection(), QList<QWidget*>({t.report()}));
    Click(t.report(), {5, 5});
    EXPECT_EQ(t.selection(), QList<QWidget*>({t.report()}));
    EXPECT_EQ(t.style(), gcsBlack) << "the handles come back after a click on the report";
    QTest::mouseDClick(t.report(), Qt::LeftButton, {}, QPoint(5, 5));
    // Six components are the two bands and four labels. The double click must not remove any of
    // them.
    EXPECT_EQ(t.report()->ComponentCount(), 6) << "a double click on the report deletes nothing";
}

TEST(DesignerWindow, DraggingThreeControlsMovesThemTogetherWithOutlines)
{
    Designer t;
    Click(t.a);
    Click(t.b, {3, 3}, Qt::ShiftModifier);
    Click(t.c, {3, 3}, Qt::ShiftModifier);
    ASSERT_EQ(t.gml().Count(), 3);
    // The press lands on B, which is already selected, so the three-control selection must survive
    // it.
    QTest::mousePress(t.b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(t.gml().Count(), 3) << "a press on a selected control keeps the multi-selection";
    QTest::mouseMove(t.b, QPoint(15, 10));
    QTest::mouseMove(t.b, QPoint(25, 15));
    const TFocusOutline* layer = TFocusOutline::Find(t.band1);
    ASSERT_TRUE(layer);
    // The mouse moved from (5,5) to (25,15), an offset of (20,10). The outline rectangles are
    // compared as sets because their order is not fixed.
    const QList<QRect> expected = {t.a->geometry().translated(20, 10), t.b->geometry().translated(20, 10),
                                   t.c->geometry().translated(20, 10)};
    EXPECT_EQ(QSet<QRect>(layer->Rects().begin(), layer->Rects().end()), QSet<QRect>(expected.begin(), expected.end()));
    QTest::mouseRelease(t.b, Qt::LeftButton, {}, QPoint(25, 15));
    EXPECT_TRUE(layer->Rects().isEmpty());
    // After the release, A goes from (10,5) to (30,15), B from (100,5) to (120,15) and C from
    // (200,10) to (220,20). The whole move is one snapshot.
    EXPECT_EQ(t.a->pos(), QPoint(30, 15));
    EXPECT_EQ(t.b->pos(), QPoint(120, 15));
    EXPECT_EQ(t.c->pos(), QPoint(220, 20));
    EXPECT_EQ(t.gml().Count(), 3);
    EXPECT_EQ(t.style(), gcsGray);
    EXPECT_EQ(t.window->NumberVersion(), 1);
    // A click without a drag on one of them selects it alone.
    Click(t.c);
    EXPECT_EQ(t.selection(), QList<QWidget*>({t.c}));
    EXPECT_EQ(t.window->NumberVersion(), 1);
    // Dragging left of the control gives negative coordinates.
    Drag(t.c, {5, 5}, {{-20, 0}});
    // From (5,5) to (-20,0) is an offset of (-25,-5), so C goes from (220,20) to (195,15).
    EXPECT_EQ(t.c->pos(), QPoint(195, 15));
}

TEST(DesignerWindow, InsertByClickAndByDrag)
{
    struct Case {
        QPoint drag;
        QSize size; // empty: the factory's size
    };
    // The first three drags stay under the rubber-band threshold and give the factory size, 120 x
    // 50. The last two give 40 x 30 in either direction.
    const Case cases[] = {{{0, 0}, {}}, {{10, 10}, {}}, {{10, -10}, {}}, {{40, 30}, {40, 30}}, {{-40, -30}, {40, 30}}};
    for (const Case& c : cases) {
        Designer t;
        const int before = t.report()->ComponentCount();
        shell::PendingInsertTool = 14; // shape
        const QPoint from(150, 20);
        QTest::mousePress(t.band1, Qt::LeftButton, {}, from);
        EXPECT_EQ(t.window->RDState(), rdsAdding);
        QTest::mouseMove(t.band1, from + c.drag / 2);
        QTest::mouseMove(t.band1, from + c.drag);
        const TFocusOutline* layer = TFocusOutline::Find(t.report());
        if (c.size.isEmpty())
            EXPECT_TRUE(!layer || layer->Rects().isEmpty()) << "no rubber band within 10 pixels";
        else
            EXPECT_EQ(layer->Rects(),
                      QList<QRect>({QRect(from + QPoint(std::min(0, c.drag.x()), std::min(0, c.drag.y())), c.size)
                                        .translated(t.band1->pos())}));
        QTest::mouseRelease(t.band1, Qt::LeftButton, {}, from + c.drag);
        ASSERT_EQ(t.report()->ComponentCount(), before + 1);
        auto* shape = qobject_cast<QWidget*>(t.report()->Component(before)->Object());
        EXPECT_EQ(AsComponent(shape)->ClassName(), "TQRShapeExt");
        EXPECT_EQ(shape->parentWidget(), t.band1);
        // Even after a drag up and to the left, the inserted control stands at the press point,
        // not at the rubber band's top-left.
        EXPECT_EQ(shape->pos(), from) << "the control stands at the click point";
        EXPECT_EQ(shape->size(), c.size.isEmpty() ? QSize(120, 50) : c.size);
        EXPECT_EQ(t.selection(), QList<QWidget*>({shape}));
        EXPECT_EQ(shell::PendingInsertTool, -1) << "the tool is used up";
        EXPECT_EQ(t.window->NumberVersion(), 1);
        // The new control can be picked with the mouse at once.
        Click(t.a);
        // The first click selects something else, so this click proves the new control now answers
        // the mouse.
        Click(shape);
        EXPECT_EQ(t.selection(), QList<QWidget*>({shape}));
    }
}

TEST(DesignerWindow, AtZoom200TheMouseWorksInScreenPixelsAndTheModelInLogicalOnes)
{
    Designer t;
    t.report()->SetZoom(200);
    // At 200% the label's logical (10,5) shows at (20,10).
    ASSERT_EQ(t.a->geometry().topLeft(), QPoint(20, 10));
    const QRect report = t.report()->geometry();
    // The page is the report's scaled extent plus ReportOffset on each axis, so scrolling covers
    // the whole zoomed report.
    EXPECT_EQ(t.window->Page()->size(), QSize(report.right() + 1 + TfrmRaportDesigner::ReportOffset,
                                              report.bottom() + 1 + TfrmRaportDesigner::ReportOffset))
        << "the page follows the scaled report";

    // Dragging by 40 screen pixels moves by 20 logical ones.
    const QRect a0 = t.a->Bounds();
    Click(t.a);
    // Forty screen pixels to the right is 20 logical pixels: Bounds moves by 20 and the screen
    // geometry becomes (60,10) at double the size.
    Drag(t.a, {5, 5}, {{25, 5}, {45, 5}});
    EXPECT_EQ(t.a->Bounds(), a0.translated(20, 0));
    EXPECT_EQ(t.a->geometry(), QRect(60, 10, 2 * a0.width(), 2 * a0.height()));
    TGrabControl* se = t.gml().Menager(0)->GrabControl(gpSE);
    EXPECT_EQ(se->pos() + QPoint(se->width() / 2, se->height() / 2), GrabPoint(gpSE, t.a->geometry()))
        << "the handles sit on the screen geometry";

    // A handle dragged by 40 screen pixels widens by 20.
    TGrabControl* east = t.gml().Menager(0)->GrabControl(gpE);
    const QPoint grip = east->rect().center();
    QTest::mousePress(east, Qt::LeftButton, {}, grip);
    QTest::mouseMove(east, grip + QPoint(40, 0));
    QTest::mouseRelease(east, Qt::LeftButton, {}, grip + QPoint(40, 0));
    // After the move, Bounds starts at x 30, and a 40-pixel handle drag widens it by 20 logical
    // pixels.
    EXPECT_EQ(t.a->Bounds(), QRect(30, 5, a0.width() + 20, a0.height()));

    // A rubber band of 80 x 60 screen pixels inserts a control of 40 x 30.
    const int before = t.report()->ComponentCount();
    shell::PendingInsertTool = 14; // shape
    const QPoint from(300, 40);
    QTest::mousePress(t.band1, Qt::LeftButton, {}, from);
    QTest::mouseMove(t.band1, from + QPoint(40, 30));
    QTest::mouseMove(t.band1, from + QPoint(80, 60));
    QTest::mouseRelease(t.band1, Qt::LeftButton, {}, from + QPoint(80, 60));
    ASSERT_EQ(t.report()->ComponentCount(), before + 1);
    auto* shape = qobject_cast<TQRControl*>(t.report()->Component(before)->Object());
    ASSERT_NE(shape, nullptr);
    // The rubber band from (300,40), 80 x 60 on screen, becomes logical (150,20) with size 40 x 30
    // at half scale.
    EXPECT_EQ(shape->Bounds(), QRect(150, 20, 40, 30));
    EXPECT_EQ(shape->geometry(), QRect(from, QSize(80, 60)));
}

TEST(DesignerWindow, TheSubDetailBandOfInsertCodeZeroCanBeInserted)
{
    Designer t;
    const int before = t.report()->ComponentCount();
    // Zero is a real tool code here: only -1 means no pending tool.
    shell::PendingInsertTool = 0; // sub-detail band
    const QPoint at(150, 250);
    QTest::mousePress(t.report(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(t.report(), Qt::LeftButton, {}, at);
    ASSERT_EQ(t.report()->ComponentCount(), before + 1);
    EXPECT_EQ(t.report()->Component(before)->ClassName(), "TQRSubDetailExt");
    EXPECT_EQ(shell::PendingInsertTool, -1);
}

TEST(DesignerWindow, UndoAndRepeatWalkTheEditsBothWays)
{
    Designer t;
    // The label is looked up by name each time rather than through t.a, because undo and repeat
    // rebuild controls from snapshots.
    const auto posOfA = [&] { return qobject_cast<QWidget*>(t.report()->FindComponent("Tekst_0")->Object())->pos(); };
    Drag(t.a, {5, 5}, {{25, 5}}); // a: (10,5) -> (30,5)
    Drag(t.a, {5, 5}, {{5, 25}}); // a: (30,5) -> (30,25)
    ASSERT_EQ(posOfA(), QPoint(30, 25));
    // Each of the two drags took one snapshot, so there are two steps to undo.
    EXPECT_EQ(t.window->NumberVersion(), 2);
    t.window->UndoEdit();
    EXPECT_EQ(posOfA(), QPoint(30, 5));
    EXPECT_EQ(t.window->NumberVersion(), 1);
    for (TQRControl* control : t.report()->findChildren<TQRControl*>())
        EXPECT_TRUE(control->isVisible()) << control->Name().toStdString(); // restored controls are on screen
    // The report alone is selected and shown in the inspector.
    EXPECT_EQ(t.selection(), QList<QWidget*>({t.report()}));
    EXPECT_EQ(frmRepMenager().SelectedObject(), t.report());
    t.window->UndoEdit();
    EXPECT_EQ(posOfA(), QPoint(10, 5));
    t.window->UndoEdit(); // nothing left to undo
    EXPECT_EQ(posOfA(), QPoint(10, 5));
    EXPECT_EQ(t.window->NumberVersion(), 0);
    t.window->RepeatEdit();
    EXPECT_EQ(posOfA(), QPoint(30, 5));
    t.window->RepeatEdit();
    EXPECT_EQ(posOfA(), QPoint(30, 25));
    t.window->RepeatEdit(); // nothing left to repeat
    EXPECT_EQ(posOfA(), QPoint(30, 25));
    EXPECT_EQ(t.window->NumberVersion(), 2);
    // A new edit after an undo drops what could have been repeated; restored controls are hooked again.
    t.window->UndoEdit();
    QWidget* a = qobject_cast<QWidget*>(t.report()->FindComponent("Tekst_0")->Object());
    // A new edit after one undo drops the state at (30,25), so the repeat that follows has nothing
    // to do and A stays at (30,15).
    Drag(a, {5, 5}, {{5, 15}}); // a: (30,5) -> (30,15)
    t.window->RepeatEdit();
    EXPECT_EQ(posOfA(), QPoint(30, 15));
    t.window->UndoEdit();
    EXPECT_EQ(posOfA(), QPoint(30, 5));
}

TEST(DesignerWindow, DeleteKeyRemovesTheSelectionAndUndoBringsItBack)
{
    Designer t;
    Click(t.a);
    Click(t.b, {3, 3}, Qt::ShiftModifier);
    QTest::keyClick(t.window, Qt::Key_Delete);
    // Two of the six components are gone. Selection falls to the first band, the deleted labels'
    // parent.
    EXPECT_EQ(t.report()->ComponentCount(), 4);
    EXPECT_EQ(t.selection(), QList<QWidget*>({t.band1}));
    t.window->UndoEdit();
    EXPECT_EQ(t.report()->ComponentCount(), 6);
    EXPECT_TRUE(t.report()->FindComponent("Tekst_1"));
    // Delete with the report selected frees nothing.
    Click(t.report(), {5, 5});
    QTest::keyClick(t.window, Qt::Key_Delete);
    EXPECT_EQ(t.report()->ComponentCount(), 6);
    EXPECT_EQ(t.selection(), QList<QWidget*>({t.report()}));
}

// Mouse events go to the QWindow so the press grabs the mouse for the handle under it. The drag is
// 40 x 20 screen pixels, so the logical size grows by qRound(40/scale) x qRound(20/scale): 80 x 40
// at 50% and 20 x 10 at 200%.
TEST(DesignerWindow, AHandleDraggedThroughTheWindowSystemResizesItsControlAtEveryZoom)
{
    // Events through the window: the press grabs the mouse for the handle, as a real mouse does.
    for (const int zoom : {100, 50, 200}) {
        Designer t;
        t.report()->SetZoom(zoom);
        Click(t.a);
        const QRect before = t.a->Bounds();
        QWindow* window = t.window->windowHandle();
        TGrabControl* se = t.gml().Menager(0)->GrabControl(gpSE);
        // The press starts at the centre of the SE handle, in window coordinates.
        const QPoint start = se->mapTo(t.window, QPoint(se->width() / 2, se->height() / 2)); // on the corner
        QTest::mousePress(window, Qt::LeftButton, {}, start);
        QTest::mouseMove(window, start + QPoint(20, 10));
        QTest::mouseMove(window, start + QPoint(40, 20));
        QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(40, 20));
        const double scale = zoom / 100.0;
        EXPECT_EQ(t.a->Bounds(), QRect(before.topLeft(), before.size() + QSize(qRound(40 / scale), qRound(20 / scale))))
            << "zoom " << zoom;
        EXPECT_EQ(t.selection(), QList<QWidget*>({t.a})) << "zoom " << zoom;
        EXPECT_EQ(t.style(), gcsBlack) << "zoom " << zoom;
    }
}

TEST(DesignerWindow, HandleResizeOfASelectedControlCanBeUndone)
{
    Designer t;
    const QSize before = t.a->size(); // the size of its text
    Click(t.a);
    TGrabControl* handle = t.gml().Menager(0)->GrabControl(gpSE);
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(3, 3));
    // The target (110,45) is given in band coordinates. The right and bottom edges end one pixel
    // short, so width is 110-10 = 100 and height is 45-5 = 40.
    const QPoint target = handle->mapFromGlobal(t.band1->mapToGlobal(QPoint(110, 45)));
    QTest::mouseMove(handle, target);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, target);
    EXPECT_EQ(t.a->geometry(), QRect(10, 5, 100, 40));
    EXPECT_EQ(t.window->NumberVersion(), 1);
    // The inspector shows the new size at once, not the one from before the drag.
    const TfrmRepMenager& inspector = frmRepMenager();
    // The inspector's width and height rows must already show 100 and 40 before any other event.
    EXPECT_EQ(inspector.RowText(inspector.RowOf(QString::fromUtf8("Szerokość"))), QStringLiteral("100"));
    EXPECT_EQ(inspector.RowText(inspector.RowOf(QString::fromUtf8("Wysokość"))), QStringLiteral("40"));
    // A later edit, label B dragged aside, is undone alone: the auto-sized label keeps the size the
    // handle gave it.
    ASSERT_TRUE(t.a->property("AutoSize").toBool());
    const QPoint bAt = t.b->pos();
    // This drag is a second snapshot. Undoing it must restore only B: A keeps the 100 x 40 the
    // handle gave it, even though the label is auto-sized.
    Drag(t.b, {3, 3}, {{20, 10}, {40, 20}});
    ASSERT_NE(t.b->pos(), bAt);
    ASSERT_EQ(t.window->NumberVersion(), 2);
    const auto control = [&](const char* name) {
        return qobject_cast<QWidget*>(t.report()->FindComponent(QString::fromLatin1(name))->Object());
    };
    t.window->UndoEdit();
    EXPECT_EQ(control("Tekst_1")->pos(), bAt);
    EXPECT_EQ(control("Tekst_0")->geometry(), QRect(10, 5, 100, 40));
    t.window->UndoEdit();
    // The second undo goes back to before the handle drag, to the size that fits the label's text.
    EXPECT_EQ(control("Tekst_0")->size(), before);
}

TEST(DesignerWindow, KeyTable)
{
    Designer t;
    QStringList calls;
    // The hooks record what each key leads to. Commands sent from a sender other than the designer
    // window are marked, so the table also checks the sender.
    shell::Hooks().runCommand = [&](const QString& c, QObject* sender) {
        calls << c + (sender == t.window ? "" : " (other sender)");
    };
    // Hot-key text is the key's QKeySequence name, so a hot key shows up as "hotkey C" or "hotkey
    // F5".
    shell::Hooks().hotKeyText = [](int key, Qt::KeyboardModifiers) { return QKeySequence(key).toString(); };
    shell::Hooks().executeHotKey = [&](const QString& k) {
        calls << "hotkey " + k;
        return true;
    };
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        const char* expected;
    };
    // With Ctrl+Shift+C, or with Z alone, no call is expected. Alt+C and F5 go through the hot-key
    // hook instead of a command. Shift+Delete acts as Delete, and Shift pressed alone does
    // nothing.
    const Case cases[] = {
        {Qt::Key_C, Qt::ControlModifier, "acCopy"},
        {Qt::Key_V, Qt::ControlModifier, "acPaste"},
        {Qt::Key_X, Qt::ControlModifier, "acCut"},
        {Qt::Key_Z, Qt::ControlModifier, "acUndo"},
        {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, ""},
        {Qt::Key_Z, Qt::NoModifier, ""},
        {Qt::Key_C, Qt::AltModifier, "hotkey C"}, // a hot key the dialog offers
        {Qt::Key_Delete, Qt::NoModifier, "acDelete"},
        {Qt::Key_Delete, Qt::ShiftModifier, "acDelete"},
        {Qt::Key_F5, Qt::NoModifier, "hotkey F5"},
        {Qt::Key_Shift, Qt::ShiftModifier, ""},
    };
    for (const Case& c : cases) {
        calls.clear();
        QTest::keyClick(t.window, static_cast<Qt::Key>(c.key), c.mods);
        EXPECT_EQ(calls.join("|"), QString(c.expected)) << c.key << " " << int(c.mods);
    }
    QScrollBar* bar = t.window->ScrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(50);
    // Ctrl+Alt+Down scrolls 50 to 62, and each Up scrolls back 12, ending at 38. The last table
    // case left `calls` empty, so the final check shows that scroll keys run no command.
    QTest::keyClick(t.window, Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(bar->value(), 62);
    QTest::keyClick(t.window, Qt::Key_Up);
    QTest::keyClick(t.window, Qt::Key_Up);
    EXPECT_EQ(bar->value(), 38);
    EXPECT_TRUE(calls.isEmpty());
}

namespace {

// One close attempt. `answers` are fed to the scripted dialogs in order, and the remaining fields
// give the state expected after the close.
struct CloseCase {
    const char* name;
    QList<platform::Answer> answers;
    bool fileExists; // before the close
    bool stillOpen;
    bool written;         // the file holds the report afterwards
    QString caption = {}; // default: the file's path
};

// An answer carrying only a result code.
platform::Answer Result(int r)
{
    return platform::Answer{r, {}, {}};
}

platform::Answer File(const QString& name)
{
    // A file dialog answer: result 1 with the chosen name.
    return platform::Answer{1, name, {}};
}

} // namespace

TEST(DesignerWindow, CloseQuestion)
{
    testsupport::TempDir tmp;
    // A user who may save reports: the close asks the right before it writes.
    testsupport::UsersDb users(tmp);
    users.addUser({1, "JAN", "x", {}, 1, 1, 1});
    users.open();
    shell::CurrentUserKey = 1;
    // Resets the user even if an ASSERT ends the test early, so no later test runs as user 1.
    const auto nobody = qScopeGuard([] { shell::CurrentUserKey = -1; });
    const QString file = tmp.file("raport.rap");
    const QString missingDir = tmp.file("brak/raport.rap");
    using shell::mrCancel, shell::mrNo, shell::mrYes, shell::mrOk;
    // A name without an extension is saved with ".rap" added. The overwrite question is the third
    // dialog. For the missing folder, Ok answers the error. The ".olp" caption leads to a
    // synchronise question, where Anuluj still lets the window close without writing.
    const CloseCase cases[] = {
        {"Anuluj", {Result(mrCancel)}, true, true, false},
        {"NIE", {Result(mrNo)}, true, false, false},
        {"TAK, dialog cancelled", {Result(mrYes), Result(0)}, true, true, false},
        {"TAK, new file", {Result(mrYes), File(file)}, false, false, true},
        {"TAK, new file without extension", {Result(mrYes), File(tmp.file("raport"))}, false, false, true},
        {"TAK, overwrite TAK", {Result(mrYes), File(file), Result(mrYes)}, true, false, true},
        {"TAK, overwrite NIE", {Result(mrYes), File(file), Result(mrNo)}, true, true, false},
        {"TAK, name without extension of a report, overwrite NIE",
         {Result(mrYes), File(tmp.file("raport")), Result(mrNo)},
         true,
         true,
         false},
        {"TAK, file cannot be created", {Result(mrYes), File(missingDir), Result(mrOk)}, false, true, false},
        {"TAK, offline package, Anuluj at the synchronise question",
         {Result(mrYes), Result(mrCancel)},
         false,
         false,
         false,
         tmp.file("pakiet.olp")},
    };
    for (const CloseCase& c : cases) {
        // Each case starts from no file, or from one holding "old", so a write can be told from no
        // write.
        QFile::remove(file);
        if (c.fileExists) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        Designer t;
        t.window->setWindowTitle(c.caption.isEmpty() ? file : c.caption);
        const QByteArray report = WriteComponentToBytes(*t.report());
        platform::ScriptedDialogs script;
        for (const platform::Answer& a : c.answers)
            script.answer(a);
        // close() returns false when the close is refused. Flushing deferred deletes makes the
        // QPointer show whether the window was destroyed.
        const bool closed = t.window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Every scripted answer must be consumed: an unused one means a question was not asked.
        EXPECT_EQ(script.remaining(), 0) << c.name;
        EXPECT_EQ(!closed, c.stillOpen) << c.name;
        EXPECT_EQ(!t.window.isNull(), c.stillOpen) << c.name;
        ASSERT_GE(script.asked().size(), 1u);
        // A report never saved is named by its window (here a file name the caller gave it).
        EXPECT_EQ(script.asked()[0].text,
                  "Zapisać Raport " + (c.caption.isEmpty() ? file : c.caption) + " w obecnej postaci?");
        QString target = file;
        // Cases whose names mention a missing extension are checked against the ".rap" name.
        if (QString(c.name).contains("without extension"))
            target = tmp.file("raport.rap");
        QFile f(target);
        if (c.written) {
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
            EXPECT_EQ(f.readAll(), report) << c.name;
        } else if (c.fileExists) {
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
            EXPECT_EQ(f.readAll(), "old") << c.name;
        } else {
            EXPECT_FALSE(f.exists()) << c.name;
        }
        if (QString(c.name).contains("overwrite")) {
            EXPECT_EQ(script.asked()[2].text,
                      "Raport o podanej nazwie już istnieje, pokryć jego zawartość ? \r\n" + file);
            EXPECT_EQ(script.asked()[2].details.value("buttons").toInt(), platform::kYesNoDefaultNo);
        }
        QFile::remove(target);
        // A window still open is closed with NIE, so nothing of this case is left for the next
        // one.
        if (t.window) {
            platform::ScriptedDialogs no;
            no.answerResult(mrNo);
            t.window->close();
        }
    }
}

TEST(DesignerWindow, MainWindowShutdownStopsWhileADesignerStaysOpen)
{
    shell::TfrmMain main;
    auto* bar = new QToolBar(&main);
    bar->show();
    Designer t; // a designer of its own, outside the main window
    // Opened inside the main window's MDI area, unlike `t`, which stands on its own.
    QPointer<TfrmRaportDesigner> designer = ShowReportDesigner(std::make_unique<TQuickRepExt>(), "/tmp/nowy.rap");
    ASSERT_EQ(main.MdiArea()->subWindowList().size(), 1);
    main.MdiArea()->setActiveSubWindow(main.MdiArea()->subWindowList().first());
    EXPECT_EQ(ActiveReportDesigner(), designer);
    // Activating the designer hides the tool bars and puts status text 4 in the panel.
    designer->FormActivate();
    EXPECT_EQ(shell::LastActiveForm(), designer);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(main.PanelText().contains(shell::StatusPanelTexts[4]));
    {
        platform::ScriptedDialogs script;
        script.answerResult(shell::mrCancel);
        // Anuluj at the designer's close question stops the main window's close, so the designer
        // survives.
        EXPECT_FALSE(main.close());
    }
    EXPECT_TRUE(designer);
    {
        platform::ScriptedDialogs script;
        script.answerResult(shell::mrNo);
        // Only one answer is scripted, so the standalone designer is removed first. The single NIE
        // then goes to the MDI designer's question.
        delete t.window.data(); // the other designer goes first
        EXPECT_TRUE(main.close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(designer);
    EXPECT_FALSE(bar->isHidden()) << "the tool bars come back with the last designer";
    EXPECT_EQ(shell::LastActiveForm(), &main);
    // The last designer is gone, so the panel returns to status text 0, with two leading spaces.
    EXPECT_EQ(main.PanelText(), "  " + shell::StatusPanelTexts[0]);
}

TEST(DesignerWindow, AChildBandGivenThroughHasChildIsOneOfTheReportsAndCanBePicked)
{
    Designer t;
    auto* band = static_cast<TQRCustomBand*>(t.band1);
    // Turning on HasChild creates the child band, which must be the extended class and carry the
    // report's naming.
    band->SetHasChild(true);
    TQRChildBand* child = band->ChildBand();
    ASSERT_NE(child, nullptr);
    EXPECT_STREQ(child->metaObject()->className(), "TQRChildBandExt");
    EXPECT_EQ(child->Name(), QStringLiteral("Pasek_dziedziczony_0"));
    QCoreApplication::processEvents(); // laid out below its parent and hooked to the designer
    // The child band sits directly under its parent band, at the parent's top plus its height.
    EXPECT_EQ(child->Top(), band->Top() + band->Height());
    Click(child, {300, 5});
    EXPECT_EQ(t.selection(), QList<QWidget*>({child}));
}

TEST(DesignerWindow, PreviewShowsTheReportWithoutADataSet)
{
    Designer t;
    shell::TfrmMain main;
    bool shown = false;
    // ShowReport runs the preview modally, so this zero timer runs inside that loop, records that
    // the preview is up and closes it.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<TQRPreviewWindow*>(QApplication::activeModalWidget());
        shown = preview != nullptr;
        if (preview)
            preview->close();
    });
    EXPECT_TRUE(t.window->ShowReport());
    EXPECT_TRUE(shown);
    EXPECT_EQ(t.report()->ReportTitle(), main.windowTitle() + " - [PROJEKT]"); // the window's caption in brackets
    // Previewing adds and removes no components.
    EXPECT_EQ(t.report()->ComponentCount(), 6);
}

TEST(DesignerWindow, TheDesignViewShowsThePageBandsAndLabels)
{
    Designer t;
    static_cast<TQRCustomLabel*>(t.a)->SetCaption(QStringLiteral("Ala"));
    const QImage img = t.report()->grab().toImage();
    const QRect page = t.report()->rect();
    // A point near the bottom middle of the page is plain white.
    EXPECT_EQ(img.pixelColor(page.width() / 2, page.height() - 10), QColor(Qt::white));
    // The label's geometry is relative to its band and is shifted into report coordinates. More
    // than five dark pixels there show that the caption was drawn.
    const QRect label = t.a->geometry().translated(t.band1->pos());
    int dark = 0;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            dark += qGray(img.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 5);
}
