// The page dialog "Właściwości strony (raportu)": paper, size, margins, columns, orientation and
// ruler of one report, tried on a small preview page and written into the report only on OK.
#pragma once
#include "engine/model/QRPage.h"
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TQuickRep;

class TfrmRapProp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRapProp(QWidget* parent = nullptr);
    ~TfrmRapProp() override;

    // Loads the dialog from the report's page; the report is written on OK only.
    void ConnectQReport(TQuickRep* report);
    TQuickRep* QReport() const;
    // The preview page, which follows every change in the dialog.
    TQRPage* PreviewPage() const;
    TQuickRep* PreviewReport() const { return qrReport; }

    // The orientation choice: 0 portrait, 1 landscape; setting it runs its click handler.
    int Orientation() const;
    void SetOrientation(int index);

    // The 70 paper names in the order of their sizes, "Default" to "Custom".
    static const QStringList& PaperNames();
    // Why the page cannot be printed, or empty when it can.
    static QString PageProblem(const TQRPage& page);

    // With OK: every value is checked (a message and the dialog stays open when one is wrong),
    // then written into the report.
    void done(int result) override;

    // Runs just before OK writes the report (the inspector takes its undo snapshot here).
    std::function<void()> BeforeWrite;

    QTabWidget* PageControl = nullptr;
    QComboBox* cbPgKind = nullptr;
    QLineEdit* meWidth = nullptr;
    QLineEdit* meHeight = nullptr;
    QLineEdit* meLeft = nullptr;
    QLineEdit* meRight = nullptr;
    QLineEdit* meBottom = nullptr;
    QLineEdit* meTop = nullptr;
    QSpinBox* seColCount = nullptr;
    QLineEdit* meColSpace = nullptr;
    QGroupBox* rgOrientation = nullptr;
    QRadioButton* rbPortrait = nullptr;
    QRadioButton* rbLandscape = nullptr;
    QCheckBox* cbRule = nullptr;
    QWidget* paQR = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* AddEdit(QWidget* parent, const QString& name, TQRPage::ValueIndex index, const QString& caption);
    // Reads the edit into the preview page; false (after a message when asked) for no number.
    bool ApplyEdit(QLineEdit* edit, bool tell);
    void ShowValue(QLineEdit* edit);
    void RefillEdits();
    void PaperChanged();
    void ColumnsChanged();
    void OrientationClicked();
    void PreviewChanged();
    void WriteToReport();
    // Runs a handler of a control; nothing while connecting, failures reported.
    template <class F>
    void Handle(F&& handler);

    QPointer<TQuickRep> FQReport;
    TQuickRep* qrReport = nullptr;
    bool Connecting = false;
};

// The page dialog on the report, modal; true when it was closed with OK (beforeWrite runs just
// before the report is written).
bool ShowPageDialog(TQuickRep* report, QWidget* parent, const std::function<void()>& beforeWrite = {});
// The report's orientation (0 portrait, 1 landscape) set through the page dialog, unseen.
void SetPageOrientation(TQuickRep* report, int orientation, QWidget* parent);
