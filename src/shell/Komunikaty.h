// The program-wide message dialog.
#pragma once
#include "platform/Dialogs.h"
#include <QDialog>
#include <array>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace shell {

// The button set of a question whose answer is "&NIE" unless the user chooses "&TAK" himself.
inline constexpr int kYesNoDefaultNo = platform::kYesNoDefaultNo;

// Shows text with the picture of kind ("L" error, "P" question, "W" warning, "I" information, any case)
// and button set 1 ("&Wyjście"), 2 ("&TAK", "&NIE", "&Anuluj"), 6 ("&TAK", "&NIE") or kYesNoDefaultNo ("&TAK",
// "&NIE" with Enter answering "&NIE"); returns the modal result.
// The title is not displayed: the caption is always "TOLVIDAR RAPORT".
int ShowMessageDialog(const QString& title, const QString& text, const QString& kind, int buttons);
// Makes this dialog the one platform::showMessageDialog shows (the layers below the shell report through it).
void InstallMessageDialog();

class TKomunikat_form : public QDialog {
    Q_OBJECT
public:
    // The one instance, created on first use and kept until the program ends.
    static TKomunikat_form* instance();

    // Sets text, picture and buttons for one message (steps before showing).
    void prepare(const QString& text, const QString& kind, int buttons);

    // Which picture (1..4, 0 = none) and which buttons are shown; for tests and accessibility.
    int visibleImage() const;
    bool buttonShown(int index) const;
    // The button shown as the one Enter presses.
    bool buttonIsDefault(int index) const;
    QString buttonCaption(int index) const;
    QString text() const;
    // The memo's scroll bar is on screen (only a text taller than the memo has one).
    bool scrollBarShown() const;

    // The close box answers mrCancel.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    explicit TKomunikat_form(QWidget* parent = nullptr);
    // How much taller than its fixed size the box is for the whole text to show.
    int ExtraHeightFor(const QString& text) const;
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void FitScrollBar();

    std::array<QLabel*, 4> m_images{};
    QLabel* Label1 = nullptr;
    QPlainTextEdit* memtxt = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    bool m_enterSaysNo = false;
};

} // namespace shell
