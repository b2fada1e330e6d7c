/*
 * Keeps the single GUIHost record and answers reads of it: the main pager, a repaint of the main
 * window when present, and the form's image list boxes.
 */
#include "GUI/GUIHost.h"
#include "GUI/widgets/ExpanderPanel.h"
#include "GUI/widgets/ImageListBox.h"
#include "GUI/widgets/SmoothTabPager.h"

namespace gui {

GUIHost& Host()
{
    static GUIHost host;
    return host;
}

TSmoothTabPager* MainSectionPager()
{
    return Host().mainSectionPager;
}

void RepaintMainForm()
{
    if (QWidget* form = Host().form)
        form->repaint();
}

QList<TImageListBox*> FormBoxes()
{
    QList<TImageListBox*> out;
    // Entries whose object was deleted are null, and qobject_cast of null gives no box.
    for (const auto& c : Host().formComponents)
        if (auto* box = qobject_cast<TImageListBox*>(c.data()))
            out << box;
    return out;
}

TImageListBox* FormBox(const QString& name)
{
    // The first box with that name wins.
    for (TImageListBox* box : FormBoxes())
        if (box->objectName() == name)
            return box;
    return nullptr;
}

} // namespace gui
