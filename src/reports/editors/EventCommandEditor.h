// The SQL command editor of the data-entry buttons: the command text with SQL colouring on the
// left, the report's fields as "ds.field" on the right, inserted at the caret by a double click.
#pragma once
#include <QDialog>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QSplitter;
class QToolButton;
class QsciScintilla;
class TQuickRepExt;

class TfrmEdytorEvents : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEdytorEvents(QWidget* parent = nullptr);

    // One item per field of every data set of the report, in component and field order.
    void FillDataFieldList(const TQuickRepExt* report);
    QString Text() const;
    void SetText(const QString& text);
    // The items the find filter leaves, in order.
    QStringList ShownFields() const;
    void InsertField(const QListWidgetItem* item);

    QsciScintilla* Edytor = nullptr;
    QLineEdit* FindEdit = nullptr;
    QListWidget* DataFieldList = nullptr;
    QSplitter* Splitter = nullptr;
    QToolButton* sbSave = nullptr;
    QToolButton* sbEsc = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyFilter();
    void FitWrapColumn();
};

// The editor on a command text with the fields of the report (the active designer's when
// null); on SAVE the text becomes the editor's and true is returned.
bool EditEventCommand(QString& text, QWidget* parent, const TQuickRepExt* report = nullptr);
