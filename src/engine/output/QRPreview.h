// The preview window: modal, runs in its own loop until closed; pages, zoom, print
// and export of a prepared report. It shows the first page while the rest is still being
// generated: generation runs on the GUI thread (report events and scripts work on the report's
// widgets) and hands pages over as they are finished, processing events in between, so the
// window answers meanwhile; closing it or pressing its cancel button stops the run.
#pragma once
#include <QDialog>
#include <memory>

class QLabel;
class QScrollArea;
class QToolButton;
class TQRGenerator;
class TQRPreparedReport;
class TQRPreviewPage;
class TQRProgressPanel;
class TQuickRep;

class TQRPreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit TQRPreviewWindow(std::unique_ptr<TQRPreparedReport> report, QWidget* parent = nullptr);
    ~TQRPreviewWindow() override;

    const TQRPreparedReport& Report() const { return *FReport; }
    // 1-based page shown.
    int CurrentPage() const { return FPage; }
    void SetCurrentPage(int page);
    int PageCount() const;
    int Zoom() const { return FZoom; }
    void SetZoom(int percent);
    void FirstPage() { SetCurrentPage(1); }
    void PriorPage() { SetCurrentPage(FPage - 1); }
    void NextPage() { SetCurrentPage(FPage + 1); }
    void LastPage() { SetCurrentPage(PageCount()); }
    void ZoomIn();
    void ZoomOut();
    void FitWidth();
    void FitPage();
    // Print through the print dialog; false when cancelled.
    bool Print();
    // Asks for a file and writes PDF, CSV or HTML by its extension; false when cancelled.
    bool Export();
    // "Strona 2 z 5"; while pages are still coming "Strona 2 z 5…", after a cancelled run
    // "Strona 2 z 5 (przerwano)".
    QString PageText() const;

    // Shows the window (modal) and fills its report by running the generator, whose Start
    // made that report; pages show as they come. Returns false when the window was closed
    // meanwhile (the run stopped then); throws what the run throws.
    bool Generate(TQRGenerator& generator);
    bool Generating() const { return FGenerating; }
    // True when the run was cancelled before the report's end.
    bool Interrupted() const { return FInterrupted; }
    TQRProgressPanel* Progress() const { return FProgress; }
    // The line below the pages that says what the report printed without; hidden when empty.
    void SetStatusText(const QString& text);
    QString StatusText() const;

protected:
    void done(int result) override;
    // The window fits the screen it opens on: its buttons, "Zamknij" too, stay in view.
    void showEvent(QShowEvent* event) override;

private:
    void Refresh();
    void ShowError(const QString& message);

    std::unique_ptr<TQRPreparedReport> FReport;
    int FPage = 1;
    int FZoom = 100;
    bool FGenerating = false;
    bool FInterrupted = false;
    bool FClosed = false;
    TQRProgressPanel* FProgress = nullptr;
    QToolButton* FPrint = nullptr;
    QToolButton* FExport = nullptr;
    TQRPreviewPage* FView = nullptr;
    QScrollArea* FScroll = nullptr;
    QLabel* FPageLabel = nullptr;
    QLabel* FZoomLabel = nullptr;
    QLabel* FStatus = nullptr;
    QToolButton* FFirst = nullptr;
    QToolButton* FPrior = nullptr;
    QToolButton* FNext = nullptr;
    QToolButton* FLast = nullptr;
};

// Generates the report and shows it in the modal preview until the user closes it, the
// first page as soon as it is made. Throws EQRError when generation fails (the window
// closes); false when the report's before-print event cancelled the run.
bool PreviewReport(TQuickRep& report, QWidget* parent = nullptr);
// The line naming the report's data sets left closed by the user's choice (NIE); empty when none.
QString LeftClosedText(const TQuickRep& report);
// Generates the report, with the progress window when it takes a while, and prints it
// through the print dialog; false when cancelled.
bool PrintReport(TQuickRep& report, QWidget* parent = nullptr);
