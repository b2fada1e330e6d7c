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

} // namespace gui
