/*
 * A dialog that edits an alias name and its connection string. The visible page shows only the two
 * edits; its push buttons stay hidden and are reached through the form bar actions registered
 * under AC_BUTTON_* names. The full string lives in FConnectionString and is shown without
 * credentials. It is built through PromptDataSource or taken from a chosen UDL file as a "FILE
 * NAME=" link, and it is copied into FADOLogic's connection when one is set. OK checks the name
 * through FOnValidate and tries to open the connection. InstallAliasEditor fills the dialog from a
 * request, runs it modally and copies the results back on OK.
 */
#include "reports/wizards/AliasCreateForm.h"
#include "GUI/widgets/AlignLayout.h"
#include "platform/Dialogs.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/DatabaseTrust.h"
#include "platform/data/DataSet.h"
#include "reports/wizards/OdbcConnectionDialog.h"
#include "shell/Komunikaty.h"
#include "shell/ModalResult.h"
#include "shell/QrSlave.h"
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmAliasCreate::TfrmAliasCreate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAliasCreate"));
    setWindowTitle(QStringLiteral("Tworzenie nowego aliasu"));
    // The host supplies pcMain, the tab widget the page is added to, and acFormAction, where the
    // bar actions are registered.
    host = gui::CreateFormBarHost(this);
    tsAlias = new QWidget;
    tsAlias->setObjectName(QStringLiteral("tsAlias"));
    auto* page = new QVBoxLayout(tsAlias);
    auto* aliasGroup = new QGroupBox(QStringLiteral(" Alias "), tsAlias);
    edtAlias = new QLineEdit(aliasGroup);
    // Alias names are limited to 50 characters.
    edtAlias->setMaxLength(50);
    (new QVBoxLayout(aliasGroup))->addWidget(edtAlias);
    auto* sourceGroup = new QGroupBox(QStringLiteral(" Źródło połączenia "), tsAlias);
    edtConnectionString = new QLineEdit(sourceGroup);
    // The edit is read-only, so the string changes only through btnBuildClick or btnBrowseClick.
    edtConnectionString->setReadOnly(true);
    auto* sourceLayout = new QVBoxLayout(sourceGroup);
    sourceLayout->addWidget(edtConnectionString);
    // The window's own buttons stay hidden: the user reaches them through the bars.
    const auto hiddenButton = [&](const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, sourceGroup);
        b->setToolTip(hint);
        b->hide();
        return b;
    };
    btnBuild = hiddenButton(QStringLiteral("Utwórz"), QStringLiteral("Otwarcie okna konfiguracji połączenia"));
    btnBrowse = hiddenButton(QStringLiteral("..."),
                             QStringLiteral("Otwarcie okna wyboru pliku UDL definiującego połączenie"));
    sbOK = hiddenButton(QStringLiteral("&Zatwierdź"), QStringLiteral("Zatwierdzenie i zapisanie danych aliasu"));
    sbCancel = hiddenButton(QStringLiteral("&Porzuć"), QStringLiteral("Przucenie zmian wprowadzonych w aliasie"));
    // The hidden buttons and the bar actions below call the same handlers.
    connect(btnBuild, &QPushButton::clicked, this, &TfrmAliasCreate::btnBuildClick);
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmAliasCreate::btnBrowseClick);
    connect(sbOK, &QPushButton::clicked, this, &TfrmAliasCreate::sbOKClick);
    connect(sbCancel, &QPushButton::clicked, this, &TfrmAliasCreate::sbCancelClick);
    page->addWidget(aliasGroup);
    page->addWidget(sourceGroup);
    page->addStretch(1);
    host.pcMain->addTab(tsAlias, QStringLiteral("Alias"));

    gui::TActionList& actions = host.acFormAction->actions();
    // The QObject passed to each action is ignored.
    actions.add(QStringLiteral("AC_BUTTON_OK"), [this](QObject*) { sbOKClick(); });
    actions.add(QStringLiteral("AC_BUTTON_CANCEL"), [this](QObject*) { sbCancelClick(); });
    actions.add(QStringLiteral("AC_BUTTON_CREATE"), [this](QObject*) { btnBuildClick(); });
    actions.add(QStringLiteral("AC_BUTTON_OPEN_UDL"), [this](QObject*) { btnBrowseClick(); });
    resize(668, 238);
}

// The full value is kept for ConnectionString(), while the edit shows a form with credentials
// stripped.
void TfrmAliasCreate::SetConnectionString(const QString& value)
{
    FConnectionString = value;
    edtConnectionString->setText(StripCredentials(value));
}

void TfrmAliasCreate::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow runs on every show, after the base class has handled the event.
    FormShow();
}

void TfrmAliasCreate::FormShow()
{
    // Each show starts on the Alias page.
    host.pcMain->setCurrentWidget(tsAlias);
    try {
        // A failed GUI setup is reported but does not stop the show; the build caption is still
        // applied.
        gui::SetupFormGUI(this);
    } catch (...) {
        shell::ReportException();
    }
    ShowBuildCaption();
}

void TfrmAliasCreate::ShowBuildCaption()
{
    // The bar's button reads as the hidden button does once there is a connection to edit.
    if (btnBuild->text() == QLatin1String("Edytuj"))
        gui::SetFormBarCaption(this, QStringLiteral("AC_BUTTON_CREATE"), btnBuild->text());
}

void TfrmAliasCreate::btnBuildClick()
{
    // The open connection is closed before the prompt, even when the prompt is later cancelled.
    if (FADOLogic)
        FADOLogic->Connection.Close();
    // The trimmed current string seeds the prompt, which edits it in place and returns false on
    // cancel.
    QString built = ConnectionString();
    if (!PromptDataSource(this, built))
        return; // the string shown before stays
    if (FADOLogic)
        FADOLogic->Connection.SetConnectionString(built);
    FLinkType = shell::TLinkType::ltConnStr;
    SetConnectionString(built);
    // After the first successful build, the caption turns to "Edytuj" and the bar button follows
    // it.
    btnBuild->setText(QStringLiteral("Edytuj"));
    ShowBuildCaption();
}

void TfrmAliasCreate::btnBrowseClick()
{
    // The filter lists "description|pattern" pairs: UDL files, then all files.
    const QString file = platform::getOpenFileName(this, QStringLiteral("Plik połączenia"), QString(),
                                                   QStringLiteral("Plik UDL (*.udl)|*.udl|Wszystkie pliki (*.*)|*"));
    if (file.isEmpty())
        return;
    // The chosen path passes through AdoValue before it is placed after "FILE NAME=".
    const QString link = QStringLiteral("FILE NAME=%1").arg(AdoValue(file));
    if (FADOLogic) {
        FADOLogic->Connection.Close();
        FADOLogic->Connection.SetConnectionString(link);
    }
    // A UDL link leaves btnBuild's caption as it was.
    FLinkType = shell::TLinkType::ltUDL;
    SetConnectionString(link);
}

bool TfrmAliasCreate::RunAliasValidation()
{
    // Without a validator, any name is accepted.
    if (!FOnValidate)
        return true;
    bool isCorrect = true;
    QString errorMsg;
    // The validator may clear isCorrect and set errorMsg, which is then shown in a warning dialog.
    FOnValidate(edtAlias->text(), isCorrect, errorMsg);
    if (!isCorrect)
        shell::ShowMessageDialog(QStringLiteral("Błąd!"), errorMsg, QStringLiteral("W"), 1);
    return isCorrect;
}

void TfrmAliasCreate::sbOKClick()
{
    if (!RunAliasValidation())
        return;
    const QString value = ConnectionString();
    // With an empty string or no logic object, the dialog closes with mrOk and never tries to
    // connect.
    if (!value.isEmpty() && FADOLogic) {
        try {
            // The administrator typing the string chose its server; the saved alias then names it.
            const auto chosen = platform::ChooseFirebirdPlace(value);
            // The string is stored in the settings before the open is attempted, so it stays
            // stored even when opening fails.
            shell::Settings()->SetConnectionString(value);
            if (!FADOLogic->Connection.Connected())
                FADOLogic->Connection.Open();
        } catch (const EAbort&) {
            return; // the login was refused: the editor stays open
        } catch (const std::exception& e) {
            shell::TADOLogic::ShowErrorMessage(e);
            return;
        }
        // Once the connection is open, the edit shows the connection's own string, which may
        // differ from the one typed.
        SetConnectionString(FADOLogic->Connection.ConnectionString());
        btnBuild->setText(QStringLiteral("Edytuj"));
    }
    done(shell::mrOk);
}

void TfrmAliasCreate::sbCancelClick()
{
    done(shell::mrCancel);
}

void InstallAliasEditor()
{
    // Each request gets a fresh dialog on the stack, destroyed when the callback returns.
    shell::SetAliasEditor([](shell::TAliasEditorRequest& request) {
        TfrmAliasCreate editor(QApplication::activeWindow());
        editor.FADOLogic = request.FADOLogic;
        editor.FOnValidate = request.OnValidate;
        editor.setWindowTitle(request.Caption);
        editor.edtAlias->setText(request.AliasName);
        editor.edtAlias->setEnabled(request.AliasEnabled);
        // The caller chooses the caption; "Edytuj" also renames the bar button when the dialog is
        // shown.
        editor.btnBuild->setText(request.BuildCaption);
        editor.SetConnectionString(request.ConnectionString);
        const int result = platform::execDialog(editor);
        if (result == shell::mrOk) {
            request.AliasName = editor.edtAlias->text();
            // The name and the trimmed string are copied back only on mrOk; the result code is
            // returned either way.
            request.ConnectionString = editor.ConnectionString();
        }
        return result;
    });
}
