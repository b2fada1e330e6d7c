/*
 * A test dialog with a form bar host that holds three tab pages. Every name passed in is
 * registered in the host's action list, and running it appends the name to ran. AC_BUTTON_NEXT and
 * AC_BUTTON_BACK move one page, clamped to the first and last, and AC_BUTTON_CANCEL rejects the
 * dialog. Any other name only records itself. Two subclasses fix the dialog's object name and list
 * their full command sets in All().
 */
#include "FormBarWindow.h"
#include "shell/QrSlave.h"
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace formbartest {

FormBarWindow::FormBarWindow(const QString& name, const QStringList& commands, QWidget* parent) : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(name);
    host = gui::CreateFormBarHost(this);
    for (const char* caption : {"Pierwsza strona", "Druga strona", "Trzecia strona"}) {
        auto* page = new QWidget;
        (new QVBoxLayout(page))->addWidget(new QLabel(QString::fromUtf8(caption), page));
        host.pcMain->addTab(page, QString::fromUtf8(caption));
    }
    for (const QString& command : commands)
        host.acFormAction->actions().add(command, [this, command](QObject*) {
            ran << command;
            QTabWidget* pages = host.pcMain;
            if (command == QLatin1String("AC_BUTTON_NEXT"))
                pages->setCurrentIndex(std::min(pages->currentIndex() + 1, pages->count() - 1));
            else if (command == QLatin1String("AC_BUTTON_BACK"))
                pages->setCurrentIndex(std::max(pages->currentIndex() - 1, 0));
            else if (command == QLatin1String("AC_BUTTON_CANCEL"))
                reject();
        });
    resize(700, 560);
}

void FormBarWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // SetupFormGUI runs on every show, not only the first, and any exception it throws is reported
    // through ReportException instead of escaping the show event.
    try {
        gui::SetupFormGUI(this);
    } catch (...) {
        shell::ReportException();
    }
}

TfrmRepKreator::TfrmRepKreator(const QStringList& commands, QWidget* parent)
    : FormBarWindow(QStringLiteral("frmRepKreator"), commands, parent)
{
}

QStringList TfrmRepKreator::All()
{
    return {"AC_REP_CLEAR_PAGE",    "AC_REP_STIPS",       "AC_REP_ONE_DATASOURCE",
            "AC_REP_MASTER_DETAIL", "AC_REP_OPEN_REPORT", "AC_REP_OPEN_TEMPLATE",
            "AC_BUTTON_BACK",       "AC_BUTTON_NEXT",     "AC_BUTTON_CANCEL"};
}

TfrmDataSet::TfrmDataSet(const QStringList& commands, QWidget* parent)
    : FormBarWindow(QStringLiteral("frmDataSet"), commands, parent)
{
}

QStringList TfrmDataSet::All()
{
    return {"AC_REP_TABLE",    "AC_REP_SQL",     "AC_REP_NEWCONNECT", "AC_REP_OPEN_SQL",
            "AC_REP_SAVE_SQL", "AC_BUTTON_BACK", "AC_BUTTON_NEXT",    "AC_BUTTON_CANCEL"};
}

} // namespace formbartest
