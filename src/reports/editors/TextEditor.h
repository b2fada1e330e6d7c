// The text editor "Edytor ": the items of a strings band or the lines of a memo control with
// their font and alignment, written back only by "Zatwierdź".
#pragma once
#include "engine/model/QRTypes.h"
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>

class QAction;
class QTextEdit;
class QToolBar;
class QToolButton;
class TFont;
class TQRMemoExt;
class TQRStringsBandExt;

class TfrmStrings : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStrings(QWidget* parent = nullptr);

    // Loads the band (strings-band mode) or the memo control (memo mode).
    void SetQRStringsBandExt(TQRStringsBandExt* band);
    TQRStringsBandExt* QRStringsBandExt() const;
    void SetQRMemoExt(TQRMemoExt* memo);
    TQRMemoExt* QRMemoExt() const;

    // The memo's lines (an empty memo has none, a final line break adds none).
    QStringList Lines() const;
    QR::TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(QR::TAlignment alignment);

    void ApplyToStringsBand();
    void ApplyToMemo();
    // "Wczytaj z pliku": the open dialog, then LoadFromFile.
    void LoadClick();
    // Replaces the memo's lines by the file's text (a rich-text file by its text); a failure is
    // reported and keeps the memo as it was.
    void LoadFromFile(const QString& fileName);
    void FontClick();

    // Runs just before "Zatwierdź" writes the band or the memo (the inspector's undo snapshot).
    std::function<void()> BeforeApply;

    QToolBar* tbMDIChild = nullptr;
    QAction* TLoad = nullptr;
    QAction* ToolButton6 = nullptr; // font
    QAction* ToolButton7 = nullptr; // left
    QAction* ToolButton5 = nullptr; // centre
    QAction* ToolButton1 = nullptr; // right
    QTextEdit* MText = nullptr;
    QToolButton* SpeedButton2 = nullptr; // "Zatwierdź"
    QToolButton* SpeedButton1 = nullptr; // "Porzuć"

private:
    void LoadFont(const TFont& font, TColor background);
    void StoreFont(TFont& font) const;

    QPointer<TQRStringsBandExt> FQRStringsBandExt;
    QPointer<TQRMemoExt> FQRMemoExt;
    bool Memo = false;
    bool Strings = false;
    QR::TAlignment FAlignment = QR::taLeftJustify;
    int FCharset = 1;
    TColor FFontColor = 0;
    QString FOpenDir;
};

// The text editor on a strings band or a memo control, modal; true when "Zatwierdź" wrote it
// (beforeApply runs just before).
bool EditStringsBand(TQRStringsBandExt* band, QWidget* parent, const std::function<void()>& beforeApply = {});
bool EditMemoLines(TQRMemoExt* memo, QWidget* parent, const std::function<void()>& beforeApply = {});
