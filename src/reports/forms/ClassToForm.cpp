/*
 * A data-entry dialog built from a report (ShowReportAsForm) that edits in-memory tables and runs
 * command texts tied to its buttons. cdsEvents rows are found by BUTTON_NAME and give the linked
 * data set's name and BEFORE and AFTER texts for each action. A press of INSERT, EDIT, SAVE or
 * DELETE, or the Insert, Delete or F4 key, locates its row by the sender's object name, prepares
 * the linked table and runs the before and then the after text through TFormCommands over every
 * table plus cdsCompOrder. While shown, an application-wide event filter maps keys; Esc is
 * swallowed.
 */
#include "reports/forms/ClassToForm.h"
#include "platform/Dialogs.h"
#include "platform/MemTable.h"
#include "platform/OverrideCursor.h"
#include "reports/QuickRepExt.h"
#include "reports/forms/FormCommands.h"
#include "reports/forms/FormDataControls.h"
#include "shell/Komunikaty.h"
#include "shell/ModalResult.h"
#include "shell/QrSlave.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

using platform::FieldType;
using platform::MemTable;

namespace {

QToolButton* OwnButton(QWidget* parent, const QString& caption, int width)
{
    auto* button = new QToolButton(parent);
    button->setText(caption);
    // Every own button is 41 high, with a width per caption.
    button->setFixedSize(width, 41);
    return button;
}

struct TCommandColumns {
    QString before, after;
};

TCommandColumns CommandColumns(TGetSQLCommandType kind)
{
    switch (kind) {
    case GetInsertSQLCommandType: return {QStringLiteral("BEFORE_INSERT"), QStringLiteral("AFTER_INSERT")};
    case GetEditSQLCommandType: return {QStringLiteral("BEFORE_EDIT"), QStringLiteral("AFTER_EDIT")};
    case GetDeleteSQLCommandType: return {QStringLiteral("BEFORE_DELETE"), QStringLiteral("AFTER_DELETE")};
    // Post, and any value not listed, falls through to the POST columns.
    case GetPostSQLCommandType: break;
    }
    return {QStringLiteral("BEFORE_POST"), QStringLiteral("AFTER_POST")};
}

} // namespace

TqrClassToForm::TqrClassToForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("qrClassToForm"));
    setWindowTitle(QStringLiteral("qrClassToForm"));

    cdsEvents = new MemTable(QString(), this);
    // Command texts get 1024 characters; the button, data set and field names 200.
    for (const char* column : {"BEFORE_INSERT", "BEFORE_EDIT", "AFTER_INSERT", "AFTER_EDIT", "BEFORE_DELETE",
                               "AFTER_DELETE", "BEFORE_POST", "AFTER_POST"})
        cdsEvents->addField(QString::fromLatin1(column), FieldType::String, 1024);
    for (const char* column : {"BUTTON_NAME", "DATA_SET", "DATA_FIELD"})
        cdsEvents->addField(QString::fromLatin1(column), FieldType::String, 200);
    cdsEvents->createDataSet();
    RegisterName(cdsEvents, QStringLiteral("cdsEvents"));

    cdsCompOrder = new MemTable(QString(), this);
    cdsCompOrder->addField(QStringLiteral("comp_name"), FieldType::String, 100);
    cdsCompOrder->addField(QStringLiteral("comp_top"), FieldType::Integer);
    cdsCompOrder->addField(QStringLiteral("comp_class_name"), FieldType::String, 100);
    cdsCompOrder->createDataSet();
    RegisterName(cdsCompOrder, QStringLiteral("cdsCompOrder"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(3, 3, 0, 3);
    sbInsert = OwnButton(this, QStringLiteral("INSERT"), 81);
    sbEdit = OwnButton(this, QStringLiteral("EDIT"), 82);
    sbSave = OwnButton(this, QStringLiteral("SAVE"), 82);
    sbDelete = OwnButton(this, QStringLiteral("DELETE"), 82);
    const std::pair<QToolButton*, void (TqrClassToForm::*)(QObject*)> own[] = {
        {sbInsert, &TqrClassToForm::sbInsertClick},
        {sbEdit, &TqrClassToForm::sbEditClick},
        {sbSave, &TqrClassToForm::sbSaveClick},
        {sbDelete, &TqrClassToForm::sbDeleteClick}};
    for (const auto& [button, click] : own) {
        buttons->addWidget(button);
        // The button itself is passed as sender, so its objectName is what LinkedDataSet looks up
        // in BUTTON_NAME.
        connect(button, &QToolButton::clicked, this,
                [this, button = button, click = click] { (this->*click)(button); });
    }
    RegisterName(sbInsert, QStringLiteral("sbInsert"));
    RegisterName(sbEdit, QStringLiteral("sbEdit"));
    RegisterName(sbSave, QStringLiteral("sbSave"));
    RegisterName(sbDelete, QStringLiteral("sbDelete"));
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

TqrClassToForm::~TqrClassToForm() = default;

MemTable* TqrClassToForm::LinkedDataSet(QObject* sender)
{
    if (!sender)
        return nullptr;
    // The filter is turned off so locate searches every row; locate also moves cdsEvents' current
    // row, which XQueryExecute then reads.
    cdsEvents->setFiltered(false);
    if (!cdsEvents->locate({QStringLiteral("BUTTON_NAME")}, {sender->objectName()}))
        return nullptr;
    const QString name = cdsEvents->asString(QStringLiteral("DATA_SET"));
    // The first table whose name matches wins.
    for (MemTable* table : std::as_const(FDataSets))
        if (table->name() == name)
            return table;
    return nullptr;
}

void TqrClassToForm::CommitTables()
{
    for (TFormDataSource* source : std::as_const(FDataSources)) {
        // Pending edits are posted into each table before the commands read them.
        source->UpdateRecord();
        source->CheckBrowseMode();
    }
}

void TqrClassToForm::Press(QObject* sender, TGetSQLCommandType kind, const std::function<bool(MemTable&)>& prepare)
{
    try {
        MemTable* table = LinkedDataSet(sender);
        // A false prepare, such as a declined delete, skips the commands; any exception from
        // prepare or the commands is reported, never passed on.
        if (table && prepare(*table))
            XQueryExecute(sender, kind);
    } catch (...) {
        shell::ReportException();
    }
}

void TqrClassToForm::XQueryExecute(QObject* sender, TGetSQLCommandType kind)
{
    // Locating again moves cdsEvents to the sender's row, so the texts read below belong to this
    // button.
    const MemTable* linked = LinkedDataSet(sender);
    if (!linked)
        return;
    const TCommandColumns columns = CommandColumns(kind);
    const QString before = cdsEvents->asString(columns.before);
    const QString after = cdsEvents->asString(columns.after);
    CommitTables();
    TFormCommands commands(FSqlCursor);
    commands.SetButtonName(sender->objectName());
    commands.SetTimeout(FCommandTimeouts.value(linked));
    for (MemTable* table : std::as_const(FDataSets))
        commands.AddTable(table);
    commands.AddTable(cdsCompOrder);
    // a table the commands wrote comes back on its first row: the user stays where he was
    struct TKeepPlaces {
        QVector<std::pair<MemTable*, int>> places;
        // Runs on every way out, including an exception from the commands; only tables back in
        // browse state move, clamped to the last row: place 7 in a table now of 5 rows gives
        // moveTo(4).
        ~TKeepPlaces()
        {
            for (const auto& [table, recNo] : places)
                if (recNo >= 0 && table->recNo() != recNo && table->state() == MemTable::State::Browse)
                    table->moveTo(std::min(recNo, table->recordCount() - 1)); // browse mode: nothing to post
        }
    } keep;
    // Places are recorded before edit below changes any table.
    for (MemTable* table : std::as_const(FDataSets))
        keep.places.append({table, table->recNo()});
    // Every table goes into edit state: an empty one gets a blank row, which the commands see.
    for (MemTable* table : std::as_const(FDataSets))
        table->edit();
    const OverrideCursor wait;
    // The before text always runs first, then the after text.
    commands.ExecuteSqlCommand(before);
    commands.ExecuteSqlCommand(after);
}

void TqrClassToForm::sbInsertClick(QObject* sender)
{
    Press(sender, GetInsertSQLCommandType, [this](MemTable& table) {
        CommitTables();
        // past every id given before, so rows left after a delete keep theirs
        FSqlCursor = std::max(FSqlCursor, table.recordCount()) + 1;
        return true;
    });
}

void TqrClassToForm::sbEditClick(QObject* sender)
{
    Press(sender, GetEditSQLCommandType, [](MemTable& table) {
        table.edit();
        return true;
    });
}

void TqrClassToForm::sbDeleteClick(QObject* sender)
{
    Press(sender, GetDeleteSQLCommandType, [](MemTable& table) {
        // An empty table skips the question, but the commands still run.
        if (table.isEmpty())
            return true;
        if (shell::ShowMessageDialog(QString(), QStringLiteral("Czy na pewno usunąć pozycje z formularza danych ?"),
                                     QStringLiteral("P"), 6)
            != shell::mrYes)
            return false;
        table.deleteRecord();
        return true;
    });
}

void TqrClassToForm::sbSaveClick(QObject* sender)
{
    Press(sender, GetPostSQLCommandType, [](MemTable&) { return true; });
}

bool TqrClassToForm::eventFilter(QObject* watched, QEvent* event)
{
    // FFiltering stops a key sent while a pressed button's click runs from pressing a button
    // again.
    if (event->type() != QEvent::KeyPress || FFiltering)
        return false;
    // the key once, as its first receiver gets it
    QWidget* receiver = QApplication::focusWidget() ? QApplication::focusWidget() : this;
    // An application-wide filter sees a key at each receiver it passes through; acting only at the
    // focused widget inside this dialog (or the dialog itself) handles each key once and ignores
    // other windows.
    if (watched != receiver || (receiver != this && !isAncestorOf(receiver)))
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter and Return move focus to the next child and are eaten.
        focusNextPrevChild(true);
        return true;
    }
    QToolButton* pressed = key == Qt::Key_Insert   ? sbInsert
                           : key == Qt::Key_Delete ? sbDelete
                           : key == Qt::Key_F4     ? sbEdit
                                                   : nullptr;
    if (pressed && pressed->isEnabled()) {
        FFiltering = true;
        pressed->click();
        FFiltering = false;
    }
    // Returning false lets the key reach its widget after the button was pressed.
    return false;
}

void TqrClassToForm::keyPressEvent(QKeyEvent* event)
{
    // Esc would close the form and drop what was typed
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TqrClassToForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The filter is installed only while the dialog is shown and removed in hideEvent.
    qApp->installEventFilter(this);
}

void TqrClassToForm::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    QDialog::hideEvent(event);
}

void ShowReportAsForm(TQuickRepExt* report, int)
{
    if (!report)
        return;
    QWidget* window = report->window();
    // The report's window is the parent only when the report sits inside another window; the form
    // is deleted when this function returns.
    auto form = std::make_unique<TqrClassToForm>(window != report ? window : nullptr);
    {
        const OverrideCursor wait;
        form->BuildFromReport(*report);
    }
    platform::Question question;
    question.kind = QStringLiteral("dataEntryForm");
    question.title = form->windowTitle();
    question.details.insert(QStringLiteral("form"), QVariant::fromValue<QObject*>(form.get()));
    // The form goes to ask as a QObject in the details; the answer is always 1, whatever exec
    // returns.
    platform::ask(question, [&] {
        form->exec();
        return platform::Answer{1, {}, {}};
    });
}
