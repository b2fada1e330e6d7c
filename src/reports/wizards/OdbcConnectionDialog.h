// The connection dialog of the alias editor: an ODBC driver with its own keywords, or a data source
// (DSN), as unixODBC knows them; the result is an ODBC connection string of the alias layer's form
// (Provider=MSDASQL.1 ... Extended Properties="..."). It never holds a password.
#pragma once
#include "platform/data/OdbcCatalog.h"
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTableWidget;

class TfrmOdbcConnection : public QDialog {
    Q_OBJECT
public:
    // Starts from the string given (empty: the first driver).
    explicit TfrmOdbcConnection(const QString& connectionString, QWidget* parent = nullptr);

    QString ConnectionString() const;

    // What the user picks and types, one step each.
    void SelectDriver(const QString& driver);
    void SelectDataSource(const QString& name);
    // A keyword's value (the driver's own keywords); false when the driver has no such keyword.
    bool SetKeyword(const QString& name, const QString& value);
    void SetUser(const QString& user);
    void SetNoLogin(bool on);
    // A string typed by hand into the result field: it is the dialog's result as it stands.
    void SetConnectionText(const QString& text);
    // Connects once with the string as it stands, after the login a real connect asks for; the
    // driver's message on failure, empty on success (EAbort passes: the login was cancelled).
    QString TestConnection() const;

    QComboBox* cbDriver = nullptr;
    QComboBox* cbDataSource = nullptr;
    QRadioButton* rbDriver = nullptr;
    QRadioButton* rbDataSource = nullptr;
    QTableWidget* sgKeywords = nullptr;
    QLineEdit* edUser = nullptr;
    QCheckBox* cbNoLogin = nullptr;
    QLineEdit* edResult = nullptr;

private:
    void FillKeywords();
    QString KeywordValue(int row) const;
    void ChooseFile(int row);
    void ShowResult();
    void Seed(const QString& connectionString);
    // The string the choices above make.
    QString BuiltString() const;

    QList<TOdbcKeyword> FKeywords;
    bool FFilling = false;
    bool FHandEdited = false;
};

// Shows the dialog seeded with the string; true and the new string when the user confirmed it.
// Asked through the dialog seam (kind "odbcConnection", the seed as text, the answer's text the result).
bool PromptDataSource(QWidget* parent, QString& connectionString);
