// Button pictures of the GUI item registry (ITEM_IMAGE of QRP_GUI_IMAGE): a picture from a stored
// blob, the registry browser with each button's picture, and the button-picture editor, which also
// stores the application pictures (APP_IMAGE by name).
#pragma once
#include <QDialog>
#include <QVariant>
#include <QVector>

class QImage;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
namespace platform {
class MemTable;
}

namespace gui {

// A stored picture (PNG, JPEG, bitmap or GIF), decoded from memory; a null field leaves the picture
// as it was. False when the field holds no picture of those formats.
bool BlobToPicture(const QVariant& field, QImage* picture);

class TInputAppMenuItemForm : public QDialog {
    Q_OBJECT
public:
    explicit TInputAppMenuItemForm(QWidget* parent = nullptr);

    // The edited registry row (the columns of QRP_GUI_IMAGE) and the application pictures chosen
    // (the columns of APP_IMAGE, one row per picture name).
    platform::MemTable& local() { return *m_local; }
    platform::MemTable& AppGUI() { return *m_appGUI; }
    // Shows the row's texts.
    void LoadRow();

    QLineEdit* dbTag = nullptr;
    QLineEdit* dbCaption = nullptr;
    QLineEdit* dbActionName = nullptr;
    QPlainTextEdit* dbHint = nullptr;
    QLabel* ItemPicture = nullptr;
    // BitBtn1 "ExpMenu" (the button's own picture), BitBtn2 "AppGUImage", BitBtn3 "UserLoginImage",
    // BitBtn4 "Keyboard", BitBtn5 "Background".
    QPushButton* BitBtn[5] = {};
    QPushButton* sbSave = nullptr;
    QPushButton* sbEsc = nullptr;

    // Asks for a picture file for the button (1..5) and keeps it; an unsupported file is refused
    // with a message. False when nothing was taken.
    bool ChoosePicture(int button);
    // Writes the row with its picture (when one was chosen) and the application pictures in one
    // transaction; a failure is rolled back and shown, false.
    bool SaveItem();
    void done(int result) override;

private:
    platform::MemTable* m_local = nullptr;
    platform::MemTable* m_appGUI = nullptr;
};

class TAppMenuItemsForm : public QDialog {
    Q_OBJECT
public:
    explicit TAppMenuItemsForm(QWidget* parent = nullptr);

    QTableWidget* DBGrid1 = nullptr;
    QPlainTextEdit* DBMemo1 = nullptr;
    QLabel* ItemPicture = nullptr;
    QLineEdit* edFind = nullptr;
    QPushButton* BitBtn1 = nullptr; // the picture editor for the current row
    QPushButton* BitBtn2 = nullptr; // "open": reads the registry again

    // Reads the registry again, keeping the current tag.
    void Reopen();
    int CurrentTag() const;
    // The first row whose tag begins with the text; false (nothing moves) when none does.
    bool LocateTag(const QString& prefix);
    // The picture editor for the current row, modal.
    void EditCurrent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        int tag;
        QString caption, action, hint;
        QVariant image;
    };
    void ShowCurrent();
    QVector<Row> m_rows;
};

// The registry browser, modal.
void ShowAppMenuItems(QWidget* owner);

} // namespace gui
