// The MDI main window.
#pragma once
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

class QLabel;
class QMdiArea;

namespace shell {

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // parameters: the command line without the program name.
    explicit TfrmMain(const QStringList& parameters = {}, QWidget* parent = nullptr);
    ~TfrmMain() override;

    QMdiArea* MdiArea() const { return m_mdi; }
    static QString MainCaption();

    // Status bar.
    void ChangePanelText(const QList<int>& indexes);
    void AddPanelText(int index);
    void RemovePanelText(int index);
    QString PanelText() const;

    // First activation: registry of GUI items, login, GUI build, popups, command-line report.
    // Returns false when the login failed and the program ends.
    bool FormActivate();
    bool ActivatedForm() const { return m_activated; }

    // Opens the dropped report files (.rap and .szb) in turn.
    void DropFiles(const QStringList& files);

    // Key preview of the main window; true when the key was taken.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

    // Ends the session like a close but asks nothing: the designer windows close without their
    // save question, the layout is written and the users database committed.
    void CloseWithoutQuestions();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate(const QStringList& parameters);
    // Writes the user's layout and commits the users database; the window may close from then on.
    void FormClose();
    // The caption names the active window's report: "<program> - [<report>]".
    void ShowActiveCaption();

    QMdiArea* m_mdi = nullptr;
    QMetaObject::Connection m_activeTitle;
    QLabel* m_statusCaption = nullptr;
    QLabel* m_statusText = nullptr;
    bool m_activated = false;
    bool m_closing = false;
    const QEvent* m_lastKey = nullptr;
    QPointer<QWidget> m_lastKeyWidget;
};

// The main window of the run.
TfrmMain* frmMain();
// The working form activated last: the main window, later the designer window activated last.
QWidget* LastActiveForm();
void SetLastActiveForm(QWidget* form);

} // namespace shell
