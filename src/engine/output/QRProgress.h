// The engine's progress during a long run: a gauge, a text and a cancel button. The preview
// shows the panel in its tool bar while it generates; the progress window shows it alone
// (printing without a preview, and other long runs of the report's data).
#pragma once
#include <QDialog>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
struct TQRGenerationProgress;

// Handles the events waiting now; false when the program is ending (its event loops have been told
// to return, as on SIGTERM), so that a run in progress stops. The poll of every long run.
bool ProcessPendingEvents();

class TQRProgressPanel : public QWidget {
    Q_OBJECT
public:
    explicit TQRProgressPanel(QWidget* parent = nullptr);

    // The gauge at `percent` (0 to 100) and the text "<percent>%  Completed".
    void SetPercent(int percent);
    // A gauge that only shows that work goes on, with the text.
    void SetBusy(const QString& text);
    // Shows where a generation run stands: the share of the main data set's records when
    // their number is known, else the page being made.
    void ShowGeneration(const TQRGenerationProgress& progress);
    // Shows that a data set's statement has run for `elapsedMs`: "Trwa otwieranie zapytania SQL (3 s)".
    void ShowStatementWait(qint64 elapsedMs);
    int Percent() const;
    QString Text() const;

    // True once the cancel button was pressed (or Cancel called).
    bool Cancelled() const { return FCancelled; }
    void Cancel();
    void Reset();

signals:
    void CancelRequested();

private:
    QProgressBar* FGauge;
    QLabel* FText;
    QPushButton* FCancel;
    bool FCancelled = false;
};

class TQRProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit TQRProgressWindow(QWidget* parent = nullptr);
    TQRProgressPanel* Panel() const { return FPanel; }

protected:
    // Closing the window cancels, like its button.
    void reject() override;

private:
    TQRProgressPanel* FPanel;
};
