// The workstation's configuration windows: shortcuts to the program and the file types of report
// files ("Konfiguracja programu"), and the reports start folder ("LOKALIZACJA DOMYŚLNA RAPORTÓW").
// Shortcuts are desktop entries, file types MIME types with their default application, the start
// folder a registry value.
#pragma once
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QTreeWidget;
class QTreeWidgetItem;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace shell {

// Folders for shortcuts: the desktop (16), the applications menu (11, "Menu Start") and the
// program family's folder in it (2, "Menu Programy"), with a trailing "/"; empty for any other id.
QString GetSpecialFolder(int folderId);
// A desktop entry starting the target with the arguments from the target's folder. A link file
// that does not end with ".desktop" is refused with a message, a failed write is shown; false then.
bool CreateShortcut(const QString& target, const QString& arguments, const QString& description,
                    const QString& linkFile);
// Registers the extension's file type opened by the program; a program path that is not an
// existing file is refused with "Błąd! Brak programu: " and the path, a failed write is shown.
bool RegisterFileType(const QString& extension, const QString& programPath, int iconIndex);
// Removes the extension's file type; a failure is shown.
bool UnregisterFileType(const QString& extension);
// Whether the extension's files open with a program of that file name.
bool FileTypeOpensWith(const QString& extension, const QString& programFileName);

// The reports start folder kept in the registry ("rap" under HKEY_CURRENT_USER\Software\PELWARTH\PATH,
// in double quotes), without the quotes; empty when none is stored.
QString StoredReportsStartDir();

class TfrmKonfiguracja : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKonfiguracja(QWidget* parent = nullptr);

    // The program's file name and its shortcuts' title.
    QString EXENazwa;
    QString EXETytul = QStringLiteral("TOLVIDAR.BI");
    QCheckBox* cbIcon = nullptr;
    QRadioButton* rbStart = nullptr;
    QRadioButton* rbPrograms = nullptr;
    QCheckBox* cbPulpit = nullptr;
    QCheckBox* cbPlikiRAP = nullptr;
    QCheckBox* cbPlikiSZB = nullptr;
    QPushButton* SpeedButton2 = nullptr; // "&Zatwierdź"
    QPushButton* SpeedButton1 = nullptr; // "&Porzuć"

    // The shortcut file of a folder: folder + title + ".desktop".
    QString ShortcutFile(int folderId) const;
    // Writes what the boxes say and closes.
    void SpeedButton2Click();

private:
    void FormCreate();
    QString m_program;
};

class TfrmStartDir : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStartDir(QWidget* parent = nullptr);

    // Folders only: the desktop, the home folder and the whole computer at the top, each read as it
    // is opened.
    QTreeWidget* ShellTreeView1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* SpeedButton2 = nullptr; // "&Zatwierdź"
    QPushButton* sbClose = nullptr;      // "&Porzuć"

    // The folder selected in the tree; empty when none.
    QString SelectedFolder() const;
    void SelectFolder(const QString& path);
    // Stores the folder in the box (picked in the tree or typed) and closes; a path that is no
    // folder is refused with a message and the window stays.
    void SpeedButton2Click();
    // The folder a typed text names: "~" is the home folder, a relative path lies in it.
    static QString TypedFolder(const QString& text);

private:
    bool m_typing = false;
    QTreeWidgetItem* AddFolder(QTreeWidgetItem* parent, const QString& caption, const QString& path);
    // Lists an item's subfolders the first time it is opened.
    void ReadFolder(QTreeWidgetItem* item);
};

// The windows of the settings commands, modal, held in their globals while shown.
extern QPointer<TfrmKonfiguracja> frmKonfiguracja;
extern QPointer<TfrmStartDir> frmStartDir;
void ShowKonfiguracja();
void ShowStartDir();

} // namespace shell
