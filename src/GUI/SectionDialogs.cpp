/*
 * Builds the two dialogs that extend the ribbon. The section dialog lists section captions through
 * FillGUISectionList, filtered by whether the pager already has a tab for each, and turns the
 * caption the user accepts into a new empty tab styled with the user's look. The add-button dialog
 * builds its own private pager holding one section tab from the registry rows of a code. It fits
 * its size to those buttons, and copies the chosen button into the main ribbon's active section or
 * into the user panel. Both dialogs are run through platform::askDialog.
 */
#include "GUI/SectionDialogs.h"
#include "GUI/BoxLook.h"
#include "GUI/ButtonDispatch.h"
#include "GUI/GUIActions.h"
#include "GUI/GUIHost.h"
#include "GUI/GUIItems.h"
#include "GUI/LookRow.h"
#include "GUI/MainGUI.h"
#include "GUI/PopupPlacement.h"
#include "GUI/SectionButtons.h"
#include "GUI/SectionLayout.h"
#include "GUI/Sections.h"
#include "GUI/UsersQueries.h"
#include "GUI/Visibility.h"
#include "GUI/widgets/ImageListBox.h"
#include "GUI/widgets/SmoothTabPager.h"
#include "platform/Dialogs.h"
#include "platform/MemTable.h"
#include "platform/OverrideCursor.h"
#include "shell/Globals.h"
#include "shell/QrSlave.h"
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using platform::MemTable;

namespace gui {

namespace {

// The user's look on a section box, its metrics taken from a stand-in button when it has none.
void applyUserLook(TImageListBox* box, MemTable& look)
{
    // Without items the box has no item to measure, so one empty item is added while the settings
    // are applied and removed afterwards.
    if (!box)
        return;
    const bool empty = box->count() == 0;
    if (empty)
        box->addItem();
    ApplyGUISettingsToBox(box, uiApp, localActionTable(), look);
    if (empty)
        box->deleteItem(0);
}

} // namespace

void FillGUISectionList(const TSmoothTabPager* pager, TSectionFilter filter, QListWidget* list)
{
    list->clear();
    // Codes start at 1 and stop before kPrivateSection, so the private section is never offered.
    for (int code = 1; code < kPrivateSection; ++code) {
        const QString caption = SectionCaptionOfCode(code);
        if (filter == sfAllSection || !SectionTabExists(pager, caption))
            list->addItem(caption);
    }
    // The last caption is preselected so that Insert or double-click has a target straight away.
    if (list->count() > 0)
        list->setCurrentRow(list->count() - 1);
    list->setFocus();
    list->update();
}

TQrAddGUISectionForm::TQrAddGUISectionForm(TSmoothTabPager* pager, QWidget* parent)
    : QDialog(parent, Qt::Tool), m_pager(pager)
{
    setObjectName(QStringLiteral("QrAddGUISectionForm"));
    setWindowTitle(QStringLiteral("SEKCJE GUI"));
    resize(249, 288);
    auto* layout = new QVBoxLayout(this);
    lboxGUISection = new QListWidget(this);
    lboxGUISection->setObjectName(QStringLiteral("lboxGUISection"));
    layout->addWidget(lboxGUISection, 1);
    auto* buttons = new QHBoxLayout;
    sbFilter = new QToolButton(this);
    sbFilter->setObjectName(QStringLiteral("sbFilter"));
    sbFilter->setArrowType(Qt::DownArrow);
    sbFilter->setToolTip(QStringLiteral("Filtruj sekcje GUI"));
    sbSave = new QPushButton(QStringLiteral("Dodaj"), this);
    sbSave->setObjectName(QStringLiteral("sbSave"));
    sbSave->setToolTip(QStringLiteral("Dodaj sekcje do GUI"));
    sbEsc = new QPushButton(QStringLiteral("Porzuć"), this);
    sbEsc->setObjectName(QStringLiteral("sbEsc"));
    sbEsc->setToolTip(QStringLiteral("Zamknij okno"));
    buttons->addWidget(sbFilter);
    buttons->addStretch(1);
    buttons->addWidget(sbSave);
    buttons->addWidget(sbEsc);
    layout->addLayout(buttons);
    pmSectionFilter = new QMenu(this);
    pmSectionFilter->addAction(QStringLiteral("Pokaż tylko możliwe do dodania sekcje GUI"), this,
                               [this] { SetFilter(sfEnableSection); });
    pmSectionFilter->addAction(QStringLiteral("Pokaż wszystkie zadeklarowane sekcje GUI"), this,
                               [this] { SetFilter(sfAllSection); });
    connect(sbFilter, &QToolButton::clicked, this, [this] { pmSectionFilter->popup(QCursor::pos()); });
    connect(sbSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(sbEsc, &QPushButton::clicked, this, &QDialog::reject);
    connect(lboxGUISection, &QListWidget::itemDoubleClicked, sbSave, &QPushButton::click);
    // Keys are filtered on every child that can hold the focus, so Escape and Insert work
    // whichever of them is focused.
    for (QWidget* w : {static_cast<QWidget*>(lboxGUISection), static_cast<QWidget*>(sbSave),
                       static_cast<QWidget*>(sbEsc), static_cast<QWidget*>(sbFilter)})
        w->installEventFilter(this);
    // The list is filled once here with the default filter; SetFilter refills it whenever the menu
    // changes the filter.
    FillGUISectionList(m_pager, FSectionFilter, lboxGUISection);
}

void TQrAddGUISectionForm::SetFilter(TSectionFilter filter)
{
    FSectionFilter = filter;
    FillGUISectionList(m_pager, FSectionFilter, lboxGUISection);
}

QString TQrAddGUISectionForm::SelectedCaption() const
{
    const QListWidgetItem* item = lboxGUISection->currentItem();
    return item ? item->text() : QString();
}

bool TQrAddGUISectionForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Escape:
        if (sbEsc->isEnabled())
            sbEsc->click();
        // The key is consumed even when the button is disabled, so it does not reach the focused
        // widget.
        return true;
    case Qt::Key_Insert:
        if (sbSave->isEnabled())
            sbSave->click();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Up and Down pull the focus to the list from a button; returning false lets the key event
        // continue on its way.
        if (watched != lboxGUISection)
            lboxGUISection->setFocus();
        return false;
    default: return false;
    }
}

void ShowAddGUISectionDialog(TSmoothTabPager* pager, int left, int top)
{
    if (!pager)
        return;
    TQrAddGUISectionForm dialog(pager);
    // At the cursor, but whole on the screen: the cursor may be near its right edge.
    QRect screen, available;
    // ScreenAt fills both rectangles for the screen under the point; only the available area,
    // without the taskbar, limits the placement.
    ScreenAt(QPoint(left, top), screen, available);
    dialog.move(KeepOnScreen(QPoint(left, top), dialog.frameGeometry().size(), available));
    // The captions currently listed are passed to askDialog together with a callback that reads
    // the selection when the answer is taken.
    QStringList listed;
    for (int i = 0; i < dialog.lboxGUISection->count(); ++i)
        listed << dialog.lboxGUISection->item(i)->text();
    const platform::Answer answer = platform::askDialog(QStringLiteral("addGUISection"), dialog,
                                                        {{QStringLiteral("captions"), listed}},
                                                        [&] { return dialog.SelectedCaption(); });
    // A tab that already exists is not added twice, even when the "all sections" filter listed it.
    if (!answer.accepted() || answer.text.isEmpty() || SectionTabExists(pager, answer.text))
        return;
    bool known = false;
    // The answer must match a declared caption exactly, so text that names no section creates no
    // tab.
    for (int code = 1; code < kPrivateSection; ++code)
        known = known || SectionCaptionOfCode(code) == answer.text;
    // A null table makes the tab empty; CreateSectionTab also makes the new page active, which is
    // why the look below goes to its box.
    if (!known || !CreateSectionTab(pager, answer.text, nullptr))
        return;
    MemTable look;
    LoadLookRow(shell::CurrentUserKey, look);
    applyUserLook(ActiveSectionListBox(pager), look);
}

TQrUserGUIAddButtonForm::TQrUserGUIAddButtonForm(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("QrUserGUIAddButtonForm"));
    setWindowTitle(QStringLiteral("Dodaj przycisk"));
    resize(328, 140);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FTabPager = new TSmoothTabPager(this);
    FTabPager->setObjectName(QStringLiteral("FTabPager"));
    FTabPager->setCursor(Qt::PointingHandCursor);
    layout->addWidget(FTabPager);
    // Both actions are registered by name so that outside dispatch can run the same handlers as
    // the context menu.
    m_actions.add(QStringLiteral("acAddButtonToSection"), [this](QObject*) { acAddButtonToSectionExecute(); });
    m_actions.add(QStringLiteral("acAddButtonToUserPanel"), [this](QObject*) { acAddButtonToUserPanelExecute(); });
    pmButtonMenu = new QMenu(this);
    pmButtonMenu->addAction(QStringLiteral("Dodaj przycisk do sekcji"), this,
                            [this] { acAddButtonToSectionExecute(); });
    pmButtonMenu->addAction(QStringLiteral("Dodaj przycisk do panela użytkownika"), this,
                            [this] { acAddButtonToUserPanelExecute(); });
}

TImageListBox* TQrUserGUIAddButtonForm::Box() const
{
    return ActiveSectionListBox(FTabPager);
}

void TQrUserGUIAddButtonForm::acAddButtonToSectionExecute()
{
    // The source is this dialog's own box; the target is the active box of the main ribbon's
    // pager.
    const TImageListBox* from = Box();
    if (from && from->selectedIndex() >= 0) {
        const ImageListItem item = from->item(from->selectedIndex());
        TSmoothTabPager* pager = MainSectionPager();
        TImageListBox* to = ActiveSectionListBox(pager);
        bool copied = false;
        // With a selection in the target, the copy goes before that selection; otherwise it is
        // appended; a tag already present is rejected by either call.
        if (to && to->selectedIndex() >= 0)
            copied = AddButtonToSectionAt(pager, to->selectedIndex(), item);
        else if (to)
            copied = AppendButtonToSection(pager, item);
        if (copied) {
            // Only a copy that was made gets the look, so the inserted item takes the same metrics
            // as the others.
            ApplyGUISettingsToBox(to, uiApp, localActionTable());
            FTabPager->update();
        }
    }
    // The main form is repainted on every call, including when nothing was copied.
    RepaintMainForm();
}

void TQrUserGUIAddButtonForm::acAddButtonToUserPanelExecute()
{
    const TImageListBox* from = Box();
    if (from && from->selectedIndex() >= 0)
        AddButtonToUserPanel(from->item(from->selectedIndex()));
    RepaintMainForm();
}

void TQrUserGUIAddButtonForm::FitAddButtonDialog()
{
    TImageListBox* box = Box();
    // resize() below fires resizeEvent, which calls back here; the flag stops that recursion.
    if (!box || m_fitting)
        return;
    m_fitting = true;
    const ItemAppearance& a = box->appearance();
    // The width of one column; the max with 1 prevents division by zero. For example, ItemWidth 60
    // and spacing 4 give 64, and a 328-pixel dialog starts at 5 columns.
    const int step = std::max(1, a.ItemWidth + a.HorizontalSpacing);
    const int visible = std::max(1, box->visibleCount());
    // The height usable above the taskbar, with 1000 assumed when there is no primary screen.
    const int available = QGuiApplication::primaryScreen()
                              ? QGuiApplication::primaryScreen()->geometry().height() - shell::TaskbarHeight()
                              : 1000;
    int columns = std::max(1, width() / step);
    QSize size;
    // At most two passes. With 12 buttons and 5 columns there are 3 rows; if that height does not
    // fit, the second pass tries 6 columns, giving 2 rows, and keeps that size whether or not it
    // fits.
    for (int pass = 0; pass < 2; ++pass) {
        const int n = std::clamp(columns, 1, visible);
        const int rows = (visible + n - 1) / n;
        const int tabs = FTabPager->tabBar() ? FTabPager->tabBar()->sizeHint().height() : 0;
        // Width is the columns plus spacing on both sides plus a fixed frame allowance; height
        // adds the rows, spacing, footer, a fixed allowance and the tab bar.
        size = QSize(2 * a.HorizontalSpacing + n * step + 13,
                     rows * a.ItemHeight + 4 * a.VerticalSpacing + box->footerHeight() + 45 + tabs);
        box->setColumns(n);
        // The loop also stops once every button has its own column, since more columns cannot
        // remove a row.
        if (size.height() < available || n == visible)
            break;
        columns = n + 1; // one column more when the dialog would not fit on the screen
    }
    // the box shows all its rows (a ribbon box is fixed to one)
    box->setMinimumHeight(0);
    box->setMaximumHeight(QWIDGETSIZE_MAX);
    resize(size);
    box->update();
    m_fitting = false;
}

void TQrUserGUIAddButtonForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TQrUserGUIAddButtonForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Refitting waits until the dialog is shown; before that ShowUserGUIAddButtonDialog calls
    // FitAddButtonDialog itself.
    if (isVisible())
        FitAddButtonDialog();
}

void ShowUserGUIAddButtonDialog(int code)
{
    TQrUserGUIAddButtonForm dialog;
    {
        const OverrideCursor wait;
        RepaintMainForm();
        MemTable look;
        LoadLookRow(shell::CurrentUserKey, look);
        MemTable buttons;
        CreateSectionButtonTable(buttons);
        // Grouping by tag and position removes duplicate registry rows for the same button.
        QSqlQuery q = PrepareUsersQuery(QStringLiteral("select ITEM_TAG, ITEM_SECTION_ID\nfrom QRP_GUI_IMAGE\n"
                                                       "where ITEM_SECTION = :ITEM_SECTION\n"
                                                       "group by ITEM_TAG, ITEM_SECTION_ID\norder by ITEM_SECTION_ID"));
        q.bindValue(QStringLiteral(":ITEM_SECTION"), SectionNameOfCode(code));
        ExecUsersQuery(q);
        while (q.next())
            buttons.appendRecord({q.value(0), q.value(1)});
        // With no registered button the function returns and the dialog is never shown.
        if (buttons.isEmpty())
            return;
        CreateSectionTab(dialog.TabPager(), SectionCaptionOfCode(code), &buttons);
        ApplyGUISettingsToPager(dialog.TabPager(), localActionTable(), look);
        // The private pager may contain other pages; index 0 is made active so that Box() finds a
        // box.
        dialog.TabPager()->setActivePageIndex(0);
        TImageListBox* box = dialog.Box();
        if (box) {
            const ItemAppearance& a = box->appearance();
            // The minimum size holds exactly one button with its spacing and footer.
            dialog.setMinimumSize(2 * a.HorizontalSpacing + a.ItemWidth,
                                  2 * a.VerticalSpacing + a.ItemHeight + box->footerHeight() + 40);
            // The box's usual handlers are removed, so a click here only selects; the menu and
            // double-click are wired to the copy actions instead.
            DetachBoxEvents(box);
            box->setContextMenuPolicy(Qt::CustomContextMenu);
            QObject::connect(box, &QWidget::customContextMenuRequested, &dialog,
                             [&dialog, box](const QPoint& at) { dialog.ButtonMenu()->popup(box->mapToGlobal(at)); });
            QObject::connect(box, &TImageListBox::itemDoubleClick, &dialog,
                             [&dialog](int) { dialog.acAddButtonToSectionExecute(); });
        }
        dialog.FitAddButtonDialog();
        // Centred over the main form when there is one; otherwise the dialog keeps its default
        // position.
        if (QWidget* form = Host().form)
            dialog.move(form->geometry().center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    }
    platform::askDialog(QStringLiteral("addGUIButton"), dialog);
}

} // namespace gui
