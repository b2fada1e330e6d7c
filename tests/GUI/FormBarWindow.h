// Small windows with button bars, named and classed as the windows whose built-in bar buttons they
// show: every showing sets the bars up; the commands record their names, the footer's turn the pages.
#pragma once
#include "GUI/FormBars.h"
#include <QDialog>
#include <QStringList>

namespace formbartest {

class FormBarWindow : public QDialog {
public:
    // One command per name; names missing from the list have no command.
    FormBarWindow(const QString& name, const QStringList& commands, QWidget* parent = nullptr);
    gui::FormBarHost host;
    QStringList ran;

protected:
    void showEvent(QShowEvent* event) override;
};

class TfrmRepKreator : public FormBarWindow {
    Q_OBJECT
public:
    explicit TfrmRepKreator(const QStringList& commands = All(), QWidget* parent = nullptr);
    static QStringList All();
};

class TfrmDataSet : public FormBarWindow {
    Q_OBJECT
public:
    explicit TfrmDataSet(const QStringList& commands = All(), QWidget* parent = nullptr);
    static QStringList All();
};

} // namespace formbartest
