/*
 * Holds the hot-key choice dialog and ShowButtonHotKeyDialog, which drives it. The function fills
 * the sorted key list, preselects the item's current key and rewrites each entry as "name -
 * holder". It sets AcceptsChoice so that done() refuses a key another button holds. It asks
 * through platform::ask, which may answer without showing the dialog, so each answer is checked
 * again in a loop. The chosen key is then saved for the user and written to the item row.
 */
#include "GUI/ButtonHotKeyForm.h"
#include "GUI/HotKeys.h"
#include "platform/Dialogs.h"
#include "platform/MemTable.h"
#include "shell/Komunikaty.h"
#include "shell/QrSlave.h"
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

using platform::MemTable;

namespace gui {

// Save stays disabled until a row is current; a double click acts as Save.
TButtonHotKeyForm::TButtonHotKeyForm(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("ButtonHotKeyForm"));
    setWindowTitle(QStringLiteral("SKRÓT DO PRZYCISKU"));
    resize(351, 310);
    auto* layout = new QVBoxLayout(this);
    lboxHotKey = new QListWidget(this);
    lboxHotKey->setObjectName(QStringLiteral("lboxHotKey"));
    layout->addWidget(lboxHotKey, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    sbSave = new QPushButton(QStringLiteral("&Zapisz"), this);
    sbSave->setObjectName(QStringLiteral("sbSave"));
    sbEsc = new QPushButton(QStringLiteral("&Porzuć"), this);
    sbEsc->setObjectName(QStringLiteral("sbEsc"));
    buttons->addWidget(sbSave);
    buttons->addWidget(sbEsc);
    layout->addLayout(buttons);
    connect(sbSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(sbEsc, &QPushButton::clicked, this, &QDialog::reject);
    connect(lboxHotKey, &QListWidget::itemDoubleClicked, sbSave, &QPushButton::click);
    connect(lboxHotKey, &QListWidget::currentRowChanged, this, [this](int row) { sbSave->setEnabled(row >= 0); });
    sbSave->setEnabled(false);
    // The filter is on the list and both buttons, so Enter, Escape and the arrows work wherever
    // the focus is.
    lboxHotKey->installEventFilter(this);
    sbSave->installEventFilter(this);
    sbEsc->installEventFilter(this);
}

QString TButtonHotKeyForm::SelectedCaption() const
{
    const QListWidgetItem* item = lboxHotKey->currentItem();
    return item ? item->text() : QString();
}

void TButtonHotKeyForm::done(int result)
{
    // With AcceptsChoice unset, any accept closes the dialog; a refusal leaves it open on the same
    // entry.
    if (result == QDialog::Accepted && AcceptsChoice && !AcceptsChoice(SelectedCaption()))
        return;
    QDialog::done(result);
}

void TButtonHotKeyForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // With the default of 0, the first entry is selected whenever the list has any, which also
    // enables Save.
    if (PreselectedIndex >= 0 && PreselectedIndex < lboxHotKey->count()) {
        lboxHotKey->setCurrentRow(PreselectedIndex);
        lboxHotKey->scrollToItem(lboxHotKey->currentItem());
        lboxHotKey->setFocus();
    }
}

bool TButtonHotKeyForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (sbSave->isEnabled())
            sbSave->click();
        // Enter is consumed even when Save is disabled, so nothing else in the dialog reacts to
        // it.
        return true;
    case Qt::Key_Escape: reject(); return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Returning false lets this press reach the watched widget; the focus moves to the list
        // for the presses that follow.
        if (watched != lboxHotKey)
            lboxHotKey->setFocus();
        return false;
    default: return false;
    }
}

namespace {

QString refusal(const QString& name, const QString& holder)
{
    return QStringLiteral("Skrót %1 ma już przycisk \"%2\".\r\nWybierz inny skrót albo najpierw usuń go z tamtego "
                          "przycisku.")
        .arg(name, holder);
}

// False (after saying which button holds it) when another button carries the key of the caption.
bool keyIsFree(const QString& caption, int tag, MemTable& items)
{
    // The caption is cut back to the key name. An empty holder means no other button carries the
    // key.
    const QString name = HotKeyFromListText(caption).trimmed();
    const QString holder = HotKeyHolder(name, tag, items);
    if (holder.isEmpty())
        return true;
    shell::ShowMessageDialog(QString(), refusal(name, holder), QStringLiteral("W"), 1);
    return false;
}

// Clamps the top-left corner so the window fits the available area. std::max keeps the upper bound
// at or above the lower one for a window larger than the screen. Example: an area x 0..1919 and
// width 351 turn x 1800 into 1568.
QPoint onScreen(const QPoint& at, const QSize& size)
{
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return at;
    const QRect room = screen->availableGeometry();
    return {std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - size.width())),
            std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - size.height()))};
}

} // namespace

void ShowButtonHotKeyDialog(int left, int top, int userKey, MemTable& items, int tag)
{
    TButtonHotKeyForm dialog;
    // The size is the constructor's 351×310, since the dialog is not shown yet.
    dialog.move(onScreen({left, top}, dialog.size()));
    QListWidget* list = dialog.HotKeyList();
    list->clear();
    // Sorting is on while the names are added, so the preselected row below is a row of the sorted
    // list.
    list->setSortingEnabled(true);
    list->addItems(HotKeyNames());
    {
        const platform::ControlsOff off(items);
        if (items.isActive() && items.locate({QStringLiteral("ITEM_TAG")}, {tag})) {
            const QString current = shell::TrimRightSpaces(items.asString(QStringLiteral("ITEM_HOT_KEY")));
            const QList<QListWidgetItem*> found = list->findItems(current, Qt::MatchExactly);
            // Row 0 is skipped because PreselectedIndex already defaults to 0.
            if (!current.isEmpty() && !found.isEmpty() && list->row(found.first()) > 0)
                dialog.PreselectedIndex = list->row(found.first());
        }
    }
    // Captions change after the sort: the list keeps the order of the names.
    list->setSortingEnabled(false);
    QStringList captions;
    for (int i = 0; i < list->count(); ++i) {
        const QString name = list->item(i)->text();
        // INT_MIN is passed instead of the item's tag, unlike keyIsFree, so each entry names its
        // holder.
        const QString holder = HotKeyHolder(name, INT_MIN, items);
        list->item(i)->setText(name + QStringLiteral(" - ")
                               + (holder.isEmpty() ? QStringLiteral("skrót nie jest wykorzystany") : holder));
        captions << list->item(i)->text();
    }
    // The lambda holds references to tag and items; both outlive the dialog, which is local here.
    dialog.AcceptsChoice = [&](const QString& caption) { return keyIsFree(caption, tag, items); };

    QString chosen;
    // Each round asks anew; a rejection, or a caption not in the list, returns without saving, and
    // a held key asks again.
    for (;;) {
        platform::Question question{QStringLiteral("buttonHotKey"), dialog.windowTitle(), {}, {}};
        question.details.insert(QStringLiteral("dialog"), QVariant::fromValue<QObject*>(&dialog));
        question.details.insert(QStringLiteral("captions"), captions);
        question.details.insert(QStringLiteral("selected"), captions.value(dialog.PreselectedIndex));
        const platform::Answer answer = platform::ask(question, [&] {
            const int result = dialog.exec();
            return platform::Answer{result == QDialog::Accepted ? 1 : 0, dialog.SelectedCaption(), {}};
        });
        if (!answer.accepted() || !captions.contains(answer.text))
            return;
        // The real dialog refuses a held key itself; an answer given without it is checked here.
        if (keyIsFree(answer.text, tag, items)) {
            chosen = answer.text;
            break;
        }
    }
    const QString key = HotKeyFromListText(chosen);
    // The item row is changed only after SaveButtonHotKey returns, so a raised write leaves the
    // table as it was.
    SaveButtonHotKey(tag, userKey, key);
    const platform::ControlsOff off(items);
    if (items.isActive() && items.locate({QStringLiteral("ITEM_TAG")}, {tag})) {
        items.edit();
        items.setValue(QStringLiteral("ITEM_HOT_KEY"), key);
        items.post();
    }
}

} // namespace gui
