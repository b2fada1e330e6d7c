/*
 * Toggles the host form's GUI panel and background box, and fills a picture box with the user's
 * background image from the users database. It also keeps a widget sized to its parent, cuts a
 * box's command handlers and maps window states to small integer codes. Every show and hide goes
 * through one helper that repaints the host form afterwards. LoadBackgroundImage shapes the box
 * with MakeSinglePictureBox before setting its one picture.
 */
#include "GUI/Visibility.h"
#include "GUI/FormBars.h"
#include "GUI/GUIHost.h"
#include "GUI/PopupEvents.h"
#include "GUI/widgets/ExpanderPanel.h"
#include "GUI/widgets/ImageListBox.h"
#include "GUI/widgets/SmoothTabPager.h"
#include "platform/Firebird.h"
#include "shell/QrSlave.h"
#include "shell/StartMode.h"
#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>

namespace gui {

namespace {
// A null widget is ignored; otherwise the widget and, when set, the host form are repainted, so
// the space it leaves or takes is redrawn.
void setShown(QWidget* w, bool on)
{
    if (!w)
        return;
    w->setVisible(on);
    if (on)
        w->update();
    if (QWidget* form = Host().form)
        form->update();
}
} // namespace

void HideAppGUIPanel()
{
    setShown(Host().appGUIPanel, false);
}

void ShowAppGUIPanel()
{
    setShown(Host().appGUIPanel, true);
}

void HideBackgroundBox()
{
    setShown(Host().background, false);
}

void ShowBackgroundBox()
{
    setShown(Host().background, true);
}

void ExpandAppMenuPanel()
{
    TSmoothExpanderPanel* panel = Host().appGUIPanel;
    const TSmoothTabPager* pager = MainSectionPager();
    // Only a panel that contains the main section pager is expanded; a missing panel or pager, or
    // a panel already expanded, is left as is.
    if (panel && pager && panel->isAncestorOf(pager) && !panel->expanded())
        panel->expand();
}

bool PicturesOff()
{
    return shell::StartMode == 1 || shell::StartMode == 5 || shell::StartMode == 6;
}

void MakeSinglePictureBox(TImageListBox* box)
{
    // Without a primary screen the picture takes 800 by 600.
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(800, 600);
    // beginUpdate holds the box's recalculation until endUpdate, so the settings below are applied
    // in one pass.
    box->beginUpdate();
    box->clearItems();
    box->addItem();
    // the picture fills the screen's size from the box's top left corner
    ItemAppearance look = box->appearance();
    look.ItemWidth = look.PictureWidth = screen.width();
    look.ItemHeight = look.PictureHeight = screen.height();
    look.HorizontalSpacing = look.VerticalSpacing = 0;
    look.PictureMargins = QMargins();
    look.PictureAlign = ItemAlign::None;
    look.PictureStretch = true;
    look.PictureKeepAspect = false;
    box->setAppearance(look);
    box->setCaptionsVisible(false);
    box->setHeaderVisible(false);
    box->setFooterVisible(false);
    box->setRows(1);
    box->setColumns(1);
    box->endUpdate();
}

void KeepFillingParent(QWidget* widget)
{
    QWidget* parent = widget ? widget->parentWidget() : nullptr;
    if (!parent)
        return;
    // The filter is parented to the widget, so it goes with the widget; it reacts only to resizes
    // of the current parent and never swallows an event.
    struct Filler : QObject {
        QWidget* widget;
        explicit Filler(QWidget* w) : QObject(w), widget(w) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Resize && watched == widget->parentWidget())
                widget->setGeometry(widget->parentWidget()->rect());
            return false;
        }
    };
    parent->installEventFilter(new Filler(widget));
    widget->setGeometry(parent->rect());
}

void LoadBackgroundImage(int userKey, TImageListBox* box)
{
    if (!box)
        return;
    QSqlQuery q = shell::CreateIBQuery(shell::UsersDatabase());
    if (!q.prepare(QStringLiteral("select APP_BACKGROUND_IMAGE, HIDE_EXP_IMAGE_ON_START\nfrom  QRP_GUI_UZYTKOWNIK\n"
                                  "where UZYTKOWNIK = :UZYTKOWNIK")))
        throw platform::FbError::fromSqlError(q.lastError());
    q.bindValue(QStringLiteral(":UZYTKOWNIK"), userKey);
    if (!q.exec())
        throw platform::FbError::fromSqlError(q.lastError());
    // The box is shown only when the row exists, its second column is 1 and the picture is not
    // null; no row, a 0 or a null picture hides the box.
    if (q.next() && q.value(1).toInt() == 1 && !q.value(0).isNull()) {
        MakeSinglePictureBox(box);
        QImage picture;
        // A picture that fails to load leaves the single item empty, but the box is still shown.
        if (shell::LoadPictureData(q.value(0).toByteArray(), &picture)) {
            box->beginUpdate();
            box->item(0).Picture = picture;
            box->endUpdate();
        }
        if (QWidget* parent = box->parentWidget())
            box->setGeometry(parent->rect());
        // Lowered below its siblings, it lies behind the rest of the parent's widgets.
        box->lower();
        box->show();
        box->update();
    } else {
        box->hide();
    }
    if (QWidget* form = Host().form)
        form->update();
}

void DetachBoxEvents(TImageListBox* box)
{
    if (!box)
        return;
    // Disconnecting with a null receiver and slot removes every connection of the signal, whoever
    // made it.
    QObject::disconnect(box, &TImageListBox::itemMouseDown, nullptr, nullptr);
    QObject::disconnect(box, &TImageListBox::enterPressed, nullptr, nullptr);
    QObject::disconnect(box, &TImageListBox::itemMouseEnter, nullptr, nullptr);
    QObject::disconnect(box, &TImageListBox::selectionChanged, nullptr, nullptr);
    QObject::disconnect(box, &TImageListBox::keyDown, nullptr, nullptr);
    box->setProperty("tolvidarHandlers", false);
    TPopupActionEvents::Detach(box);
    TFormActionEvents::Detach(box);
    box->setContextMenuPolicy(Qt::NoContextMenu);
}

int WindowStateCode(Qt::WindowStates state)
{
    // Minimised is tested first, so a state with both the minimised and maximised flags gives 1.
    if (state & Qt::WindowMinimized)
        return 1;
    if (state & Qt::WindowMaximized)
        return 2;
    return 0;
}

Qt::WindowStates WindowStateFromCode(int code, Qt::WindowStates fallback)
{
    switch (code) {
    case 0: return Qt::WindowNoState;
    case 1: return Qt::WindowMinimized;
    case 2: return Qt::WindowMaximized;
    // Codes outside 0 to 2, such as 3 or -1, give the caller's fallback unchanged.
    default: return fallback;
    }
}

bool ForceForegroundWindow(QWidget* window)
{
    if (!window)
        return false;
    // Works on the top-level window, so any child widget may be passed.
    window = window->window();
    if (window->isActiveWindow())
        return true;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    // The window system may refuse activation, so the result is read back rather than assumed.
    return window->isActiveWindow();
}

} // namespace gui
