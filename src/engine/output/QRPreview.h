// The preview window: modal, runs in its own loop until closed; pages, zoom, print
// and export of a prepared report.
#pragma once
#include <QDialog>
#include <memory>

class QLabel;
class QScrollArea;
class QToolButton;
class TQRPreparedReport;
class TQRPreviewPage;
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
    // "Strona 2 z 5".
    QString PageText() const;

private:
    void Refresh();
    void ShowError(const QString& message);

    std::unique_ptr<TQRPreparedReport> FReport;
    int FPage = 1;
    int FZoom = 100;
    TQRPreviewPage* FView = nullptr;
    QScrollArea* FScroll = nullptr;
    QLabel* FPageLabel = nullptr;
    QLabel* FZoomLabel = nullptr;
    QToolButton* FFirst = nullptr;
    QToolButton* FPrior = nullptr;
    QToolButton* FNext = nullptr;
    QToolButton* FLast = nullptr;
};

// Generates the report and shows it in the modal preview until the user closes it.
// Throws EQRError when generation fails (nothing is shown then); false when the
// report's before-print event cancelled the run.
bool PreviewReport(TQuickRep& report, QWidget* parent = nullptr);
// Generates the report and prints it through the print dialog; false when cancelled.
bool PrintReport(TQuickRep& report, QWidget* parent = nullptr);
