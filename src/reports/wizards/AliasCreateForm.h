// The alias editor: the name of an ADO alias and its connection string, built with the ODBC
// connection dialog or taken from a data-link (.udl) file. Its buttons are the window's form bars.
#pragma once
#include "GUI/FormBars.h"
#include "shell/ADODBLogic.h"
#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmAliasCreate : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAliasCreate(QWidget* parent = nullptr);

    shell::TADOLogic* FADOLogic = nullptr;
    shell::TValidateEvent FOnValidate;
    shell::TLinkType FLinkType = shell::TLinkType::ltConnStr;

    // The string the alias gets (blanks trimmed); the edit shows it without passwords.
    QString ConnectionString() const { return FConnectionString.trimmed(); }
    void SetConnectionString(const QString& value);

    void FormShow();
    // The bar button of AC_BUTTON_CREATE takes btnBuild's caption "Edytuj".
    void ShowBuildCaption();
    void btnBuildClick();
    void btnBrowseClick();
    // Stays open when the name is refused or the connection cannot be opened.
    void sbOKClick();
    void sbCancelClick();
    bool RunAliasValidation();

    gui::FormBarHost host;
    QWidget* tsAlias = nullptr;
    QLineEdit* edtAlias = nullptr;
    QLineEdit* edtConnectionString = nullptr;
    QPushButton* btnBuild = nullptr;
    QPushButton* btnBrowse = nullptr;
    QPushButton* sbOK = nullptr;
    QPushButton* sbCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString FConnectionString;
};

// Makes this window the alias layer's editor (shell::SetAliasEditor).
void InstallAliasEditor();
