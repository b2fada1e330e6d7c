// The look-settings editor "KONFIGURACJA GUI - GRAFICZNEGO INTERFEJSU UŻYTKOWNIKA": the user's
// look row (QRP_GUI_UZYTKOWNIK), the main picture row (APP_IMAGE "APP_MAIN_IMAGE") and the popup
// look row (QRP_POPUP_GUI), edited in memory on nine pages with live previews and written in one
// transaction on "Zapisz". Its footer is a form button bar (acSave, acCancel).
//
// The controls are found by their names (cbAppMenuHeaderVisible, edtITEM_APP_MENU_BUTTON_HEIGTH,
// sePopupWidth ...). List controls are QComboBox, number edits QSpinBox, colours QPushButton.
#pragma once
#include "GUI/ElementKinds.h"
#include <QDialog>
#include <QList>

class QComboBox;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
namespace platform {
class MemTable;
}

namespace gui {

class TImageListBox;

class TQrGUISettingsForm : public QDialog {
    Q_OBJECT
public:
    enum Page {
        pgAppMenuHeaderSettings,
        pgAppMenuFooterSettings,
        pgAppMenuButtonSettings,
        pgAppMenuTextSettings,
        pgExpMenuHeaderSettings,
        pgExpMenuFooterSettings,
        pgExpMenuButtonSetings,
        pgExpMenuTextSettings,
        pgPopupSettings,
        PageCount
    };

    // items: the GUI item table the previews take their buttons from.
    explicit TQrGUISettingsForm(platform::MemTable& items, QWidget* parent = nullptr);
    ~TQrGUISettingsForm() override;

    // The three rows the opener fills.
    platform::MemTable& local() { return *m_local; }
    platform::MemTable& GUImage() { return *m_guiImage; }
    platform::MemTable& cdsPopup() { return *m_popup; }

    QTreeWidget* SettingsTree() const { return lvMenuSettings; }
    // Shows a page: the popup page copies its row out when left and in when shown; the previews follow.
    void ShowPage(int page);
    int ActivePage() const;
    TItemGraphicElementType ApplicationMenuType = uiApp;
    // The preview boxes, main menu first.
    QList<TImageListBox*> Previews() const { return m_previews; }
    // Footer commands: acSave posts and closes with OK (which saves), acCancel closes.
    void acSaveExecute();
    void acCancelExecute();
    // The controls show the rows (also after a reset).
    void LoadControls();
    void RefreshSettingsPreviews();
    void PlaceExpPreviewBox(TImageListBox* box);
    // Writes the three rows in one transaction, then the layout. A failure is rolled back, shown, and
    // false (the editor stays open).
    bool SaveGUISettingsEditor();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Binding;
    QWidget* buildMenuPage(int page);
    QWidget* buildPopupPage();
    void bindList(QComboBox* box, const QString& column, const QStringList& entries, int kind);
    void bindSpin(QSpinBox* spin, const QString& column);
    QPushButton* colourButton(const QString& name, const QString& column, bool popup);
    QComboBox* fontList(const QString& name, const QString& column, bool popup);
    void storeBinding(const Binding& b);
    void PostSettingsRow();
    void PopupCopyIn();
    void PopupCopyOut();
    void RestoreDefaults();
    void BuildSettingsTree();
    void fillPreview(TImageListBox* box, int sectionCode, int most);

    platform::MemTable& m_items;
    platform::MemTable* m_local = nullptr;
    platform::MemTable* m_guiImage = nullptr;
    platform::MemTable* m_popup = nullptr;
    QTreeWidget* lvMenuSettings = nullptr;
    QStackedWidget* plMenuParamSettings = nullptr;
    QList<TImageListBox*> m_previews;
    QList<Binding*> m_bindings;
    QList<QWidget*> m_popupControls;
    bool m_loading = false;
    bool m_shown = false;
};

// Opens the editor for the user with his rows (defaults where he has none) and rebuilds the GUI
// when it was confirmed. Errors while reading the rows are shown; the editor opens all the same.
void ShowGUISettingsEditor(int userKey, platform::MemTable& items);

} // namespace gui
