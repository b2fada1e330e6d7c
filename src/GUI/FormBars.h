// Option and footer button bars of the wizard-like windows.
//
// A window with bars carries these components, found by their names: the page control "pcMain"
// (its tabs are hidden; the window turns the pages), the panel "pnFormGUI" holding the option bar
// "FormGUI" (rows with ITEM_TYPE 0), the footer bar "FormBTN" (rows with ITEM_TYPE 1) on the panel
// "pnBottomPanel", the action list "acFormAction" with one command per ITEM_ACTION, and the
// in-memory table "LocalActionTable" with the window's rows for the current user.
//
// A window builds them with CreateFormBarHost, adds its pages to pcMain and its commands to
// acFormAction, and calls SetupFormGUI each time it is shown (inside a try block whose catch calls
// shell::ReportException). A button press runs the command of exactly the row's ITEM_ACTION with the
// bar as sender; a command ends its window with close(), reject() or deleteLater(), never delete.
// The built-in buttons of the report wizard, data-source wizard and alias editor are written only
// from windows named frmRepKreator, frmDataSet, frmAliasCreate of the classes TfrmRepKreator,
// TfrmDataSet, TfrmAliasCreate (in any namespace); the look-settings editor's from any window
// named QrGUISettingsForm.
#pragma once
#include "GUI/Commands.h"
#include "GUI/ElementKinds.h"
#include <QObject>
#include <QString>

class QTabWidget;
class QWidget;
namespace platform {
class MemTable;
}

namespace gui {

class TImageListBox;
class TPanel;

// The commands of the bar buttons: a child of the window named "acFormAction".
class TFormActionList : public QObject {
    Q_OBJECT
public:
    explicit TFormActionList(QObject* form);
    TActionList& actions() { return m_actions; }

private:
    TActionList m_actions;
};

struct FormBarHost {
    QTabWidget* pcMain = nullptr;
    TPanel* pnFormGUI = nullptr;
    TImageListBox* FormGUI = nullptr;
    TPanel* pnBottomPanel = nullptr;
    TImageListBox* FormBTN = nullptr;
    TFormActionList* acFormAction = nullptr;
    platform::MemTable* LocalActionTable = nullptr;
};

enum class FormBarParts {
    All,       // pages, option bar and footer bar
    FooterOnly // the footer bar alone (the look-settings editor)
};

// Creates the components under a window that has no layout yet: the window is laid out by
// TAlignLayout (GUI/widgets/AlignLayout.h) with the option-bar panel at the left, the footer panel at
// the bottom and the page control filling the rest. With FooterOnly the window adds its own contents
// to its layout, docked with SetAlign (TAlign::Client).
FormBarHost CreateFormBarHost(QWidget* form, FormBarParts parts = FormBarParts::All);
// The window's components, found by their names; absent ones are null.
FormBarHost FindFormBarHost(QWidget* form);

// Hides the tabs of the pages, loads the window's rows for the current user (writing shared and
// user rows as needed) and fills both bars with the user's looks. Errors reach the caller.
void SetupFormGUI(QWidget* form, QTabWidget* pages, TImageListBox* optionBar, platform::MemTable& table,
                  TImageListBox* footerBar);
// The same with the window's own components; a window without LocalActionTable raises.
void SetupFormGUI(QWidget* form);
// SetupFormGUI for a window whose buttons are all on its bars: false, the user told why, when the
// users database is away; the window is then not to be shown, it would have no buttons. Another
// failure is shown and the window kept.
bool PrepareFormGUI(QWidget* form);

// Fills one bar: a button for every row with a positive tag whose ITEM_TYPE suits the kind, in the
// table's order, then the look and the pictures.
void FillFormBar(const QWidget* form, TImageListBox* box, TItemGraphicElementType kind, platform::MemTable& table,
                 platform::MemTable& look);
// Pictures of the bar's buttons: the APP_IMAGE rows named by the window's shared rows.
void LoadFormBarImages(TImageListBox* box, const QString& formName, const platform::MemTable& table);

// Gives the bar buttons whose rows run the command action another caption (for the time the
// window is shown: the rows keep theirs).
void SetFormBarCaption(QWidget* form, const QString& action, const QString& caption);

// Runs the command named by the selected button's row, with the box as sender. A failing command
// is reported; a name with no command gives "Nie odnaleziono akcji : " and the name.
void ExecuteFormAction(platform::MemTable& table, const TActionList& actions, TImageListBox* box);
// The window's acFormAction / LocalActionTable (names compared ignoring case); none: a message and null.
const TActionList* FindFormActionList(const TImageListBox* box);
platform::MemTable* FindLocalActionTable(const TImageListBox* box);

// The handlers of the bars.
class TFormActionEvents : public QObject {
    Q_OBJECT
public:
    static TFormActionEvents* instance();
    // Gives the box the bar handlers (once); Detach takes them away.
    static void Attach(TImageListBox* box);
    static void Detach(TImageListBox* box);
    // A click gives the box the focus.
    static void OnImageListBoxClick(QObject* sender);
    // The left button on a button runs its command; errors are reported.
    static void OnImageListBoxItemMouseDown(QObject* sender, int index, Qt::MouseButton button);
    // The button under the mouse is selected.
    static void OnImageListBoxItemMouseEnter(QObject* sender, int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace gui
