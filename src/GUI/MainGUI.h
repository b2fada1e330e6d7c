// The build of the main window's GUI for a user: sections, look and button pictures.
#pragma once
#include <QMap>
#include <QByteArray>
#include <QString>

class QObject;
class QWidget;
namespace platform {
class MemTable;
}

namespace gui {

class TImageListBox;
class TSmoothTabPager;

// Builds or rebuilds the ribbon for the user: sections, texts, pictures, background. Never raises.
void BuildMainGUI(int userKey, platform::MemTable& items);
// Look and pictures of the form's own boxes and of the main section pager.
void ApplyGUISettingsToForm(platform::MemTable& items, platform::MemTable& look);
void ApplyGUISettingsToPager(TSmoothTabPager* pager, platform::MemTable& items, platform::MemTable& look);

// Button pictures by tag from QRP_GUI_IMAGE.
using ButtonImages = QMap<int, QByteArray>;
ButtonImages ReadButtonImages();
void AssignButtonImages(const ButtonImages& images, TImageListBox* box);
int FindItemIndexByTag(int tag, const TImageListBox* box);
void LoadButtonImages(const QList<TImageListBox*>& boxes);
void RefreshBoxImages(TImageListBox* box);
// An application picture by name into the box; unless keepLayout the box becomes a single-picture box.
void LoadAppImage(const QString& name, TImageListBox* box, bool keepLayout);
// Choice menus are never captured into a picture.
inline bool CanCaptureBackground()
{
    return false;
}

} // namespace gui
