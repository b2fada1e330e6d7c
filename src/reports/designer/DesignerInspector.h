// What the report designer asks of the property inspector: the inspector's selection
// follows the designer's, and moving works on the inspector's list of selected objects.
// TInspectorSelection keeps that list without a window; the inspector window builds on it.
#pragma once
#include <QList>
#include <QObject>
#include <QPointer>

class TGrabMenagerList;

class TDesignerInspector {
public:
    virtual ~TDesignerInspector() = default;

    // object becomes the current object; objects that selection does not hold are dropped.
    virtual void SetSelectedObject(QObject* object, const TGrabMenagerList& selection) = 0;
    // True when object is among the selected objects (and then it becomes the current one).
    virtual bool FindSelObject(QObject* object) = 0;
    virtual QObject* SelectedObject() const = 0;
    virtual QList<QObject*> SelectedObjects() const = 0;
    virtual void ShowInspector() = 0;
    virtual void HideInspector() = 0;
};

class TInspectorSelection : public TDesignerInspector {
public:
    void SetSelectedObject(QObject* object, const TGrabMenagerList& selection) override;
    bool FindSelObject(QObject* object) override;
    QObject* SelectedObject() const override { return FSelectedObject; }
    QList<QObject*> SelectedObjects() const override;
    // There is no window to show or hide.
    void ShowInspector() override {}
    void HideInspector() override {}

protected:
    // The current object changed (the window refills its grid here).
    virtual void SelectionChanged() {}

private:
    QPointer<QObject> FSelectedObject;
    QList<QPointer<QObject>> FSelectedObjectList;
};

// The inspector the designers talk to: the one installed, else a window-less selection.
TDesignerInspector& DesignerInspector();
// Installs the inspector (nullptr: back to the window-less one); the caller keeps it alive.
void SetDesignerInspector(TDesignerInspector* inspector);
