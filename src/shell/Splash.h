// The splash window shown while the users database is found, opened and prepared.
#pragma once
#include <QWidget>

class QProgressBar;

namespace shell {

class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);

    // Sets the splash up and shows it with progress 0.
    void SetSplashScreen();
    // Progress 0..99, repainted at once.
    void SetSplashProgress(int value);
    QProgressBar* ProgressBar() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QProgressBar* m_progress;
};

// The splash window of the run (created by ShowSplash, kept until the process ends).
TfrmSplash* frmSplash();

// Splash phase: splash, data module, boot file, users database opened (tables created in modes 2 and 5),
// splash closed. False when the user cancelled the boot-file dialog and the program must end;
// a database that cannot be opened raises.
bool ShowSplash();

} // namespace shell
