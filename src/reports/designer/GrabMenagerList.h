// The designer's selection: one manager per selected control, all controls on one parent.
// The first manager is the anchor: alignment measures from its control, and a delete
// selects its control's owner afterwards.
#pragma once
#include "reports/designer/GrabMenager.h"
#include <functional>
#include <memory>
#include <vector>

class TGrabMenagerList {
public:
    TGrabMenagerList();
    ~TGrabMenagerList();
    TGrabMenagerList(const TGrabMenagerList&) = delete;
    TGrabMenagerList& operator=(const TGrabMenagerList&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    TGrabMenager* Menager(int index) const;

    // Selects control as well, unless it sits on another parent than the anchor; with more
    // than one manager every handle turns grey. Does not check that control is selected already.
    void Add(QWidget* control);
    // Unselects the first manager holding control.
    void Remove(QWidget* control);
    // Keeps only the anchor.
    void DeleteAllButFirst();
    // Single selection through the anchor manager; the caller sets the state afterwards.
    void GrabControl(QWidget* control);
    bool IsGrabbed(const QObject* control) const;
    // The control of the index-th manager, nullptr out of range.
    QWidget* GetControl(int index) const;
    // Re-places every handle after controls moved or changed size.
    void UpdatePosition();
    // Frees the selected controls (never a control without an owner, such as the report)
    // and selects the anchor's owner.
    void DeleteControls();
    // Hands the selected controls in order to the clipboard of report controls; the first
    // one starts the clipboard anew.
    void Copy(const std::function<void(QWidget* control, bool startAnew)>& clipboard) const;
    // Gives every selected control that size.
    void Size(int width, int height);
    void SetState(TGrabMenagerState state);
    // Aligns the selection on the anchor (or centres it in the anchor's parent).
    void SetAlign(TControlAlign align);

    // Called before a handle drag resizes a selected control.
    std::function<void(QWidget* control)> OnBeforeHandleResize;
    // Called after a handle drag resized a selected control.
    std::function<void(QWidget* control)> OnAfterHandleResize;

private:
    std::vector<std::unique_ptr<TGrabMenager>> FItems;
};
