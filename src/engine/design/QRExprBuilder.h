// The engine's expression builder: a modal window in which an expression is written over the
// report's data, its data sets with their fields and the lines of its strings bands, with the
// functions and operators expressions know, and checked before it is taken.
#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class TQuickRep;

class TQRExprBuilder : public QDialog {
    Q_OBJECT
public:
    explicit TQRExprBuilder(TQuickRep& report, QWidget* parent = nullptr);

    QString Expression() const;
    void SetExpression(const QString& expression);
    // Puts text at the cursor, as a double click on a list item does.
    void Insert(const QString& text);
    // Empty when the expression reads well against the report's data, else the reason. Fields
    // of data sets that are closed cannot be looked at and pass.
    QString Check() const;

    QListWidget* DataSets() const { return FDataSets; }
    QListWidget* Fields() const { return FFields; }
    QListWidget* Functions() const { return FFunctions; }
    QString CheckText() const;

    // OK takes the expression only when it checks.
    void accept() override;

private:
    void ShowFields();
    void ShowCheck();

    TQuickRep& FReport;
    QLineEdit* FEdit;
    QListWidget* FDataSets;
    QListWidget* FFields;
    QListWidget* FFunctions;
    QLabel* FCheck;
};

// Opens the builder on the expression through the dialog seam (question kind "expression",
// text: the expression); true when taken with OK, `expression` then holds the new text.
bool EditExpression(QString& expression, TQuickRep& report, QWidget* parent = nullptr);
