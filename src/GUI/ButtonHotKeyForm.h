// The dialog "SKRÓT DO PRZYCISKU": the user picks the hot key of one button from the key names,
// each shown with the button that holds it.
#pragma once
#include <QDialog>
#include <functional>

class QListWidget;
class QPushButton;
namespace platform {
class MemTable;
}

namespace gui {

class TButtonHotKeyForm : public QDialog {
    Q_OBJECT
public:
    explicit TButtonHotKeyForm(QWidget* parent = nullptr);

    QListWidget* HotKeyList() const { return lboxHotKey; }
    QPushButton* SaveButton() const { return sbSave; }
    // Index of the entry selected when the dialog shows (0 unless set).
    int PreselectedIndex = 0;
    // Asked before the dialog closes with OK: false keeps it open.
    std::function<bool(const QString& caption)> AcceptsChoice;
    // The caption of the selected entry; empty when none.
    QString SelectedCaption() const;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* lboxHotKey = nullptr;
    QPushButton* sbSave = nullptr;
    QPushButton* sbEsc = nullptr;
};

// Lets the user pick the key of the item with the tag, at the screen point, and stores it for the
// user in the item table and QRP_GUI_HOT_KEY. A key another button holds is refused with a message
// naming that button. A failed write raises after the rollback, the item table unchanged.
void ShowButtonHotKeyDialog(int left, int top, int userKey, platform::MemTable& items, int tag);

} // namespace gui
