// Selection handles, the selection list and the alignment of a selection.
#include "reports/QRExtPrintables.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportClasses.h"
#include "reports/designer/FocusOutline.h"
#include "reports/designer/GrabMenagerList.h"
#include "reports/designer/UndoRing.h"
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Gives two unrelated parents of 400 x 300. Controls added with no `on` go to `parent`; `other`
// holds a control of a different parent for the one-parent rule. Each widget is owned by its Qt
// parent and deleted with it; `controls` only records them.
struct Page {
    QWidget parent;
    QWidget other;
    std::vector<QWidget*> controls;
    Page()
    {
        parent.resize(400, 300);
        other.resize(400, 300);
    }
    QWidget* Add(const QRect& r, QWidget* on = nullptr)
    {
        auto* w = new QWidget(on ? on : &parent);
        w->setGeometry(r);
        controls.push_back(w);
        return w;
    }
};

// A 6 x 6 square centred on the grab point: a centre at (70,30) gives QRect(67,27,6,6).
QRect ExpectedHandle(TGrabPosition p, const QRect& bounds)
{
    const QPoint c = GrabPoint(p, bounds);
    return QRect(c.x() - 3, c.y() - 3, 6, 6);
}

} // namespace

TEST(DesignerSelection, HandlesSitOnTheEightPointsOfTheControl)
{
    Page page;
    QWidget* c = page.Add(QRect(40, 30, 61, 21));
    TGrabMenager m(c);
    for (int p = 0; p < GrabPositionCount; ++p) {
        const auto pos = static_cast<TGrabPosition>(p);
        EXPECT_EQ(m.GrabControl(pos)->geometry(), ExpectedHandle(pos, c->geometry())) << p;
        EXPECT_FALSE(m.GrabControl(pos)->isVisibleTo(&page.parent)) << "invisible until a state is set";
    }
    // The control is 61 x 21 at (40,30). North: 61/2 = 30 rounds down, giving x 70. East: x is 40
    // + 61 = 101, one past QRect::right(), and y is 30 + 21/2 = 40.
    EXPECT_EQ(GrabPoint(gpN, c->geometry()), QPoint(40 + 30, 30));
    EXPECT_EQ(GrabPoint(gpE, c->geometry()), QPoint(101, 30 + 10));
    // gmsSelected shows black handles, gmsMultiSelect turns them grey, and gmsHide hides them
    // again.
    m.SetState(gmsSelected);
    EXPECT_TRUE(m.GrabControl(gpSE)->isVisibleTo(&page.parent));
    EXPECT_EQ(m.GrabControl(gpSE)->Style(), gcsBlack);
    m.SetState(gmsMultiSelect);
    EXPECT_EQ(m.GrabControl(gpSE)->Style(), gcsGray);
    m.SetState(gmsHide);
    EXPECT_FALSE(m.GrabControl(gpSE)->isVisibleTo(&page.parent));
}

TEST(DesignerSelection, SelectingBringsTheControlToTheFront)
{
    Page page;
    QWidget* lower = page.Add(QRect(10, 10, 50, 50));
    page.Add(QRect(30, 30, 50, 50));
    // The second widget is added later, so it lies above the first at (40,40) until Add raises the
    // first.
    EXPECT_NE(page.parent.childAt(40, 40), lower);
    TGrabMenagerList gml;
    gml.Add(lower);
    EXPECT_EQ(page.parent.childAt(40, 40), lower);
}

TEST(DesignerSelection, ListKeepsOneParentAndTheAnchorFirst)
{
    Page page;
    QWidget* a = page.Add(QRect(10, 10, 20, 20));
    QWidget* b = page.Add(QRect(50, 10, 20, 20));
    QWidget* elsewhere = page.Add(QRect(10, 10, 20, 20), &page.other);
    TGrabMenagerList gml;
    // GrabControl on an empty list adds nothing. Only Add starts a selection.
    gml.GrabControl(a); // nothing on an empty list
    EXPECT_EQ(gml.Count(), 0);
    gml.Add(a);
    gml.SetState(gmsSelected);
    // The anchor `a` is on `parent` and this control is on `other`, so Add rejects it and the
    // count stays 1.
    gml.Add(elsewhere);
    EXPECT_EQ(gml.Count(), 1) << "a control of another parent is not added";
    EXPECT_EQ(gml.Menager(0)->GrabControl(gpN)->Style(), gcsBlack);
    gml.Add(b);
    ASSERT_EQ(gml.Count(), 2);
    EXPECT_EQ(gml.Menager(0)->GrabControl(gpN)->Style(), gcsGray) << "a second control greys every handle";
    EXPECT_EQ(gml.Menager(1)->GrabControl(gpN)->Style(), gcsGray);
    EXPECT_TRUE(gml.IsGrabbed(b));
    EXPECT_EQ(gml.GetControl(1), b);
    // Indices past the end, or negative, give nullptr rather than failing.
    EXPECT_EQ(gml.GetControl(2), nullptr);
    EXPECT_EQ(gml.GetControl(-1), nullptr);
    // GrabControl on a non-empty list leaves only that control selected, so the count drops from 2
    // to 1.
    gml.GrabControl(b);
    EXPECT_EQ(gml.Count(), 1);
    EXPECT_EQ(gml.GetControl(0), b);
    gml.Remove(b);
    EXPECT_EQ(gml.Count(), 0);
}

TEST(DesignerSelection, CopyHandsTheSelectionOverInOrder)
{
    Page page;
    QWidget* a = page.Add(QRect(10, 10, 20, 20));
    QWidget* b = page.Add(QRect(50, 10, 20, 20));
    TGrabMenagerList gml;
    gml.Add(b);
    gml.Add(a);
    std::vector<std::pair<QWidget*, bool>> clipboard;
    // The callback is called once per control in list order, with true only for the first. That
    // lets the receiver clear the clipboard before the first control and append the rest.
    gml.Copy([&](QWidget* c, bool startAnew) {
        if (startAnew)
            clipboard.clear();
        clipboard.emplace_back(c, startAnew);
    });
    ASSERT_EQ(clipboard.size(), 2u);
    EXPECT_EQ(clipboard[0], std::make_pair(b, true));
    EXPECT_EQ(clipboard[1], std::make_pair(a, false));
}

TEST(DesignerSelection, DeleteFreesTheSelectionButNeverTheReport)
{
    RegisterReportClasses();
    TQuickRepExt report;
    QWidget* band = report.CreateQRControl("TQRBandExt", nullptr, 0, 40);
    QPointer<QWidget> a = report.CreateQRControl("TQRLabelExt", band, 0, 0);
    QPointer<QWidget> b = report.CreateQRControl("TQRLabelExt", band, 80, 0);
    QPointer<QWidget> c = report.CreateQRControl("TQRLabelExt", band, 160, 0);
    TGrabMenagerList gml;
    for (QWidget* w : {a.data(), b.data(), c.data()})
        gml.Add(w);
    // The three labels are destroyed, so their QPointers go null, and selection moves to their
    // owner, the report. ComponentCount 1 is the band that remains.
    gml.DeleteControls();
    EXPECT_TRUE(!a && !b && !c);
    ASSERT_EQ(gml.Count(), 1);
    EXPECT_EQ(gml.GetControl(0), &report) << "the owner of the deleted controls is selected";
    EXPECT_EQ(report.ComponentCount(), 1);
    // With only the report selected, a second delete frees nothing: the report and its band stay.
    gml.DeleteControls();
    EXPECT_EQ(gml.GetControl(0), &report);
    EXPECT_EQ(report.ComponentCount(), 1);
}

TEST(DesignerSelection, SizeGivesEverySelectedControlTheSize)
{
    Page page;
    QWidget* a = page.Add(QRect(10, 10, 20, 20));
    QWidget* b = page.Add(QRect(50, 10, 30, 5));
    TGrabMenagerList gml;
    gml.Add(a);
    gml.Add(b);
    // Each selected control gets the size; each keeps its top-left.
    gml.Size(44, 12);
    EXPECT_EQ(a->geometry(), QRect(10, 10, 44, 12));
    EXPECT_EQ(b->geometry(), QRect(50, 10, 44, 12));
}

TEST(DesignerSelection, AlignmentModes)
{
    struct Case {
        TControlAlign align;
        std::array<QPoint, 3> expected; // left, top of each control in list order
    };
    // Anchor (10,20) 60x17; then (100,50) 30x10; then (40,80) 20x30; parent 400x300.
    const Case cases[] = {
        {caHLeft, {QPoint(10, 20), QPoint(10, 50), QPoint(10, 80)}},
        {caHRight, {QPoint(10, 20), QPoint(40, 50), QPoint(50, 80)}},
        {caHMax, {QPoint(170, 20), QPoint(185, 50), QPoint(190, 80)}},
        {caHSpace, {QPoint(10, 20), QPoint(40, 50), QPoint(70, 80)}},
        {caVTop, {QPoint(10, 20), QPoint(100, 20), QPoint(40, 20)}},
        {caVMax, {QPoint(10, 142), QPoint(100, 145), QPoint(40, 135)}},
        {caVSpace, {QPoint(10, 20), QPoint(100, 40), QPoint(40, 60)}},
        {caVBottom, {QPoint(10, 20), QPoint(100, 27), QPoint(40, 7)}},
    };
    // Traced on the setup: caHRight puts each right edge on the anchor's 70, giving 70-30 = 40 and
    // 70-20 = 50. caVBottom uses the anchor's bottom 37, giving 27 and 7. caHMax and caVMax centre
    // each control in the parent: (400-60)/2 = 170, (400-30)/2 = 185, (300-17)/2 = 141.5 which
    // becomes 142, and (300-10)/2 = 145.
    for (const Case& c : cases) {
        Page page;
        TGrabMenagerList gml;
        gml.Add(page.Add(QRect(10, 20, 60, 17)));
        gml.Add(page.Add(QRect(100, 50, 30, 10)));
        gml.Add(page.Add(QRect(40, 80, 20, 30)));
        gml.SetAlign(c.align);
        for (int i = 0; i < 3; ++i) {
            // Each control is checked in list order. The NW handle must follow the control to its
            // new geometry, so handles are moved along with the alignment.
            EXPECT_EQ(gml.GetControl(i)->pos(), c.expected[static_cast<size_t>(i)])
                << "mode " << c.align << " item " << i;
            EXPECT_EQ(gml.Menager(i)->GrabControl(gpNW)->geometry(),
                      ExpectedHandle(gpNW, gml.GetControl(i)->geometry()))
                << "handles follow";
        }
    }
}

// Centring puts every control's centre on the first control's centre (to the pixel, rounding
// down), not where the formula of three thirds of the doubled centre would put it.
TEST(DesignerSelection, CentringPutsEveryCentreOnTheFirstControlsCentre)
{
    // For caVCenter the second control lands at 20 + (17-10)/2 = 23. For caHCenter the third lands
    // at 10 + (60-20)/2 = 30. The anchor itself never moves.
    for (const TControlAlign align : {caHCenter, caVCenter}) {
        Page page;
        TGrabMenagerList gml;
        gml.Add(page.Add(QRect(10, 20, 60, 17)));
        gml.Add(page.Add(QRect(100, 50, 30, 10)));
        gml.Add(page.Add(QRect(40, 80, 20, 30)));
        gml.SetAlign(align);
        const QRect anchor = gml.GetControl(0)->geometry();
        EXPECT_EQ(anchor.topLeft(), QPoint(10, 20));
        for (int i = 1; i < 3; ++i) {
            const QRect r = gml.GetControl(i)->geometry();
            if (align == caHCenter) {
                EXPECT_EQ(r.x(), anchor.x() + (anchor.width() - r.width()) / 2) << i;
                EXPECT_EQ(r.y(), i == 1 ? 50 : 80) << "the other axis stays";
            } else {
                EXPECT_EQ(r.y(), anchor.y() + (anchor.height() - r.height()) / 2) << i;
                EXPECT_EQ(r.x(), i == 1 ? 100 : 40) << "the other axis stays";
            }
        }
    }
}

TEST(DesignerSelection, SingleControlAlignsOnlyToTheParentCentre)
{
    // The loop walks every mode from caHLeft to caVBottom. Only the two Max modes, which centre in
    // the parent, move a lone control; every other mode leaves it at (10,20).
    for (int mode = caHLeft; mode <= caVBottom; ++mode) {
        Page page;
        TGrabMenagerList gml;
        gml.Add(page.Add(QRect(10, 20, 60, 17)));
        gml.SetAlign(static_cast<TControlAlign>(mode));
        const QPoint expected = mode == caHMax ? QPoint(170, 20) : mode == caVMax ? QPoint(10, 142) : QPoint(10, 20);
        EXPECT_EQ(gml.GetControl(0)->pos(), expected) << mode;
    }
}

namespace {

// Drags a handle of the control to target (in the control's parent), as the mouse would.
void DragHandle(TGrabControl* handle, QWidget* parent, const QPoint& target, bool checkOutline = true)
{
    // The press falls at (3,3), inside the 6 x 6 handle. The target is mapped from parent
    // coordinates to handle coordinates through global ones. A first move 4 px short makes sure
    // the handle sees a move before the final position.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(3, 3));
    const QPoint local = handle->mapFromGlobal(parent->mapToGlobal(target));
    QTest::mouseMove(handle, local - QPoint(4, 4));
    QTest::mouseMove(handle, local);
    if (checkOutline) {
        // The outline layer is looked up on the parent's parent, the window, and must hold one
        // rectangle while the drag lasts.
        const TFocusOutline* layer = TFocusOutline::Find(parent->parentWidget());
        ASSERT_TRUE(layer) << "a dotted rectangle follows the mouse";
        EXPECT_EQ(layer->Rects().size(), 1);
    }
    QTest::mouseRelease(handle, Qt::LeftButton, {}, local);
}

} // namespace

TEST(DesignerSelection, HandleDragResizesFromEachCorner)
{
    struct Case {
        TGrabPosition handle;
        QPoint target;
        QRect expected;
    };
    // The control spans (100,50)-(160,80).
    const Case cases[] = {
        {gpNW, QPoint(90, 40), QRect(QPoint(90, 40), QPoint(159, 79))},
        {gpNE, QPoint(180, 45), QRect(QPoint(100, 45), QPoint(179, 79))},
        {gpSE, QPoint(170, 100), QRect(QPoint(100, 50), QPoint(169, 99))},
        {gpSW, QPoint(95, 90), QRect(QPoint(95, 50), QPoint(159, 89))},
        {gpE, QPoint(200, 10), QRect(QPoint(100, 50), QPoint(199, 79))},
        {gpS, QPoint(0, 60), QRect(QPoint(100, 50), QPoint(159, 59))},
        // Past the opposite edge the rectangle turns over.
        {gpNW, QPoint(200, 120), QRect(QPoint(160, 80), QPoint(199, 119))},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(500, 400);
        QWidget band(&window);
        band.setGeometry(10, 10, 400, 300);
        auto* control = new QWidget(&band);
        control->setGeometry(100, 50, 60, 30);
        window.show();
        TGrabMenagerList gml;
        int resizes = 0;
        // Counted to show that the hook fires exactly once per handle drag, not once per mouse
        // move.
        gml.OnBeforeHandleResize = [&](QWidget*) { ++resizes; };
        gml.Add(control);
        gml.SetState(gmsSelected);
        TGrabControl* handle = gml.Menager(0)->GrabControl(c.handle);
        DragHandle(handle, &band, c.target);
        EXPECT_EQ(control->geometry(), c.expected) << c.handle;
        EXPECT_EQ(resizes, 1);
        EXPECT_EQ(handle->Style(), gcsBlack);
        EXPECT_TRUE(handle->isVisible());
        EXPECT_EQ(handle->geometry(), ExpectedHandle(c.handle, control->geometry()));
        EXPECT_TRUE(TFocusOutline::Find(&window)->Rects().isEmpty()) << "the outline is gone after the release";
    }
}

TEST(DesignerSelection, MovingOverAHandleWithoutTheButtonChangesNothing)
{
    QWidget window;
    window.resize(300, 200);
    auto* control = new QWidget(&window);
    control->setGeometry(100, 50, 60, 30);
    window.show();
    TGrabMenager m(control);
    m.SetState(gmsSelected);
    // A mouse move with no button held must leave CurrentRect at the control's bounds and must not
    // create an outline layer.
    m.GrabControlMessage(gpSE, gmMouseMove, window.mapToGlobal(QPoint(250, 150)), true);
    EXPECT_EQ(m.CurrentRect(), TRect::FromBounds(control->geometry()));
    EXPECT_EQ(TFocusOutline::Find(&window), nullptr);
    // A press and release without a move leaves the control where it is, even after it moved.
    control->move(20, 20);
    m.GrabControlMessage(gpSE, gmButtonDown, {}, false);
    m.GrabControlMessage(gpSE, gmButtonUp, {}, true);
    EXPECT_EQ(control->geometry(), QRect(20, 20, 60, 30));
}

TEST(DesignerUndoRing, SeventeenSnapshotsKeepTheLastFifteen)
{
    TUndoRing ring;
    // The ring keeps 15 snapshots. After 17 saves the oldest two, "1" and "2", are gone, so slot 1
    // holds "3" and slot 15 holds "17".
    for (int i = 1; i <= 17; ++i)
        ring.SaveSnapshot([i] { return QByteArray::number(i); });
    EXPECT_EQ(ring.NumberVersion(), 15);
    EXPECT_EQ(ring.Stream(1), "3");
    EXPECT_EQ(ring.Stream(15), "17");
    EXPECT_TRUE(ring.Stream(16).isEmpty());
}

TEST(DesignerUndoRing, ASnapshotDropsTheNewerOnes)
{
    TUndoRing ring;
    for (int i = 1; i <= 3; ++i)
        ring.SaveSnapshot([i] { return QByteArray::number(i); });
    // A save after stepping back to version 1 goes into slot 2 and clears slots 3 to 16. A
    // negative version is clamped to 0.
    ring.SetNumberVersion(1);
    ring.SaveSnapshot([] { return QByteArray("new"); });
    EXPECT_EQ(ring.NumberVersion(), 2);
    EXPECT_EQ(ring.Stream(1), "1");
    EXPECT_EQ(ring.Stream(2), "new");
    for (int k = 3; k <= 16; ++k)
        EXPECT_TRUE(ring.Stream(k).isEmpty()) << k;
    ring.SetNumberVersion(-4);
    EXPECT_EQ(ring.NumberVersion(), 0);
}

TEST(DesignerUndoRing, UndoKeepsTheScreenForRepeatAndRepeatStepsForward)
{
    TUndoRing ring;
    ring.SaveSnapshot([] { return QByteArray("a"); }); // before the edit that gave b
    ring.SaveSnapshot([] { return QByteArray("b"); }); // before the edit that gave c
    EXPECT_EQ(ring.StepForward(), 0) << "nothing undone";
    // StepBack stores the screen it is given ("c") in the slot after the last snapshot and returns
    // the version stepped to. A second StepBack leaves slot 2 as it was. At 0 there is nothing
    // left to undo.
    EXPECT_EQ(ring.StepBack([] { return QByteArray("c"); }), 2);
    EXPECT_EQ(ring.Stream(3), "c");
    EXPECT_EQ(ring.StepBack([] { return QByteArray("b"); }), 1);
    EXPECT_EQ(ring.Stream(2), "b") << "kept already";
    EXPECT_EQ(ring.StepBack([] { return QByteArray(); }), 0);
    // Forward from 0, steps go to 2 and then 3. At the newest slot, 0 means there is nothing to
    // repeat.
    EXPECT_EQ(ring.StepForward(), 2);
    EXPECT_EQ(ring.StepForward(), 3);
    EXPECT_EQ(ring.StepForward(), 0);
    EXPECT_EQ(ring.NumberVersion(), 2);

    // A full ring drops its oldest snapshot to keep the screen.
    TUndoRing full;
    for (int i = 1; i <= 15; ++i)
        full.SaveSnapshot([i] { return QByteArray::number(i); });
    // With all 15 slots full, keeping the screen drops "1". Everything shifts down one slot, "now"
    // lands in slot 15 and the step returns 14.
    EXPECT_EQ(full.StepBack([] { return QByteArray("now"); }), 14);
    EXPECT_EQ(full.Stream(1), "2");
    EXPECT_EQ(full.Stream(14), "15");
    EXPECT_EQ(full.Stream(15), "now");
    EXPECT_TRUE(full.Stream(16).isEmpty());
    EXPECT_EQ(full.StepForward(), 15);
}

TEST(DesignerUndoRing, AFailingSnapshotStartsTheRingOver)
{
    TUndoRing ring;
    ring.SaveSnapshot([] { return QByteArray("a"); });
    // A snapshot function that throws empties the ring, so the next save starts again at slot 1.
    ring.SaveSnapshot([]() -> QByteArray { throw std::runtime_error("disk"); });
    EXPECT_EQ(ring.NumberVersion(), 0);
    ring.SaveSnapshot([] { return QByteArray("b"); });
    EXPECT_EQ(ring.NumberVersion(), 1);
    EXPECT_EQ(ring.Stream(1), "b");
}
