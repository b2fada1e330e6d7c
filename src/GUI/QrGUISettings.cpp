/*
 * A settings dialog for the user's GUI look. It has eight pages for the main and extended menus,
 * built from kControls, and a popup page built from kPopupControls. Each control gets a Binding of
 * widget, column, value kind and row. LoadControls copies row values into the controls, and
 * storeBinding writes them back. Look-row controls write to m_local on each user change, post it
 * and refresh the page previews. Popup controls are read only by PopupCopyOut, when the popup page
 * is left or the dialog saves. Saving upserts the look, image and popup rows in one users
 * transaction; ShowGUISettingsEditor loads them, runs the dialog and rebuilds the GUI when
 * accepted.
 */
#include "GUI/QrGUISettings.h"
#include "GUI/BoxLook.h"
#include "GUI/FormBars.h"
#include "GUI/GUIActions.h"
#include "GUI/GUIHost.h"
#include "GUI/Log.h"
#include "GUI/LookRow.h"
#include "GUI/MainGUI.h"
#include "GUI/PopupLook.h"
#include "GUI/Sections.h"
#include "GUI/UsersQueries.h"
#include "GUI/Visibility.h"
#include "GUI/widgets/AlignLayout.h"
#include "GUI/widgets/ImageListBox.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "platform/MemTable.h"
#include "platform/OverrideCursor.h"
#include "platform/WindowPlace.h"
#include "shell/Globals.h"
#include "shell/IBDMLOG.h"
#include "shell/QrSlave.h"
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <memory>

using platform::MemTable;

namespace gui {

namespace {

// How a control's value is written to its column (storeBinding) and read back (LoadControls).
enum Kind {
    kIndex,        // the entry's index
    kStyleText,    // the entry's index as text (font style of the look row)
    kNumberText,   // the entry's text as a number (font sizes)
    kSpin,         // a number edit
    kFontName,     // the font's name
    kColour,       // a decimal colour number (text in the look row, a number in the popup row)
    kTextPosition, // the popup caption position: entries "Góra", "Dół", "Lewo", "Prawo"
    kIndexPlusOne  // the entry's index + 1 (popup columns)
};

// One control of a page: its name, label, column, kind of value, list entries or number range.
struct ControlSpec {
    int page;
    const char* name;
    const char* label;
    const char* column;
    // A letter outside this list, such as 't' or 'c' from the popup table, gives an empty entry
    // list here.
    char values; // y yes/no, n navigation style, p placement, s font style, m menu position, f font size,
                 // i number, F font name, C colour
    int min = 0, max = 0, step = 1;
};

using P = TQrGUISettingsForm;

// clang-format off
const ControlSpec kControls[] = {
    {P::pgAppMenuHeaderSettings, "cbAppMenuHeaderVisible", "Widoczny nagłówek menu głównego", "APP_MENU_HEADER_VISIBLE", 'y'},
    {P::pgAppMenuHeaderSettings, "cbAppHeaderNaviButtonType", "Styl przycisku nawigacji", "APP_MENU_HEADER_NAVI_TYPE", 'n'},
    {P::pgAppMenuHeaderSettings, "edtAPP_MENU_HEADER_HEIGTH", "Wysokość nagłówka menu", "APP_MENU_HEADER_HEIGTH", 'i', 15, 50, 2},
    {P::pgAppMenuHeaderSettings, "edtAPP_MENU_HEADER_BOTTON_HEIGTH", "Wysokość przycisków nawigacji", "APP_MENU_HEADER_BOTTON_HEIGTH", 'i', 15, 45, 2},
    {P::pgAppMenuHeaderSettings, "cbHideAppMenuOnStart", "Po starcie programu minimalizuj menu główne", "HIDE_APP_MENU_ON_START", 'y'},
    {P::pgAppMenuFooterSettings, "cbFooterAppMenuVisible", "Widoczny stopka menu głównego", "APP_MENU_FOOTER_VISIBLE", 'y'},
    {P::pgAppMenuFooterSettings, "cbAppNaviButtonType", "Styl przycisku nawigacji", "APP_MENU_FOOTER_NAVI_TYPE", 'n'},
    {P::pgAppMenuFooterSettings, "dbAppFotterHight", "Wysokość stopki menu", "APP_MENU_FOOTER_HEIGTH", 'i', 15, 50, 2},
    {P::pgAppMenuFooterSettings, "dbFotterBottonHeight", "Wysokość przycisku nawigacji", "APP_MENU_FOOTER_BOTTON_HEIGTH", 'i', 15, 45, 2},
    {P::pgAppMenuButtonSettings, "edtITEM_APP_MENU_BUTTON_HEIGTH", "Wysokość przycisku", "ITEM_APP_MENU_BUTTON_HEIGTH", 'i', 30, 255, 5},
    {P::pgAppMenuButtonSettings, "edtITEM_APP_MENU_BUTTON_WIDTH", "Szerokość przycisku", "ITEM_APP_MENU_BUTTON_WIDTH", 'i', 35, 305, 5},
    {P::pgAppMenuButtonSettings, "cbAppMenuImageAlign", "Pozycja ikony na przycisku", "IMAGE_APP_MENU_ALING", 'p'},
    {P::pgAppMenuButtonSettings, "cbAppMenuTextAlign", "Pozycja tekstu na przycisku", "ITEM_APP_BUTTON_TEXT_ALING", 'p'},
    {P::pgAppMenuButtonSettings, "cbAppMenuTextVisible", "Wyświetlać opis przycisku", "ITEM_APP_BUTTON_TEXT_VISIBLE", 'y'},
    {P::pgAppMenuButtonSettings, "cbButtonAccessVisible", "Wyświetlać przyciski do których nie masz  \"prawa dostępu\"", "BUTTON_STATE_IS_NOT_ACCESS", 'y'},
    {P::pgAppMenuTextSettings, "edtITEM_APP_MENU_BUTTON_TEXT_WIDTH", "Szerokość opisu przycisku", "ITEM_APP_MENU_BUTTON_TEXT_WIDTH", 'i', 25, 300, 5},
    {P::pgAppMenuTextSettings, "cbAppMenuFontType", "Nazwa czcionki ", "ITEM_APP_MENU_FONT_NAME", 'F'},
    {P::pgAppMenuTextSettings, "cbItemAppFontStyle", "Styl czcionki ", "ITEM_APP_MENU_FONT_STYLE", 's'},
    {P::pgAppMenuTextSettings, "cbItemAppMenuFontColor", "Kolor czcionki ", "ITEM_APP_MENU_FONT_COLOR", 'C'},
    {P::pgAppMenuTextSettings, "cbItemAppMenuFontSize", "Rozmiar czcionki ", "ITEM_APP_MENU_FONT_SIZE", 'f', 6, 12},
    {P::pgExpMenuHeaderSettings, "cbEXP_MENU_HEADER_VISIBLE", "Widoczny nagłówek menu głównego", "EXP_MENU_HEADER_VISIBLE", 'y'},
    {P::pgExpMenuHeaderSettings, "cbEXP_MENU_HEADER_NAVI_TYPE", "Styl przycisku nawigacji", "EXP_MENU_HEADER_NAVI_TYPE", 'n'},
    {P::pgExpMenuHeaderSettings, "cbEXP_MENU_HEADER_HEIGTH", "Wysokość nagłówka menu", "EXP_MENU_HEADER_HEIGTH", 'i', 15, 50, 2},
    {P::pgExpMenuHeaderSettings, "cbEXP_MENU_HEADER_BOTTON_HEIGTH", "Wysokość przycisków nawigacji", "EXP_MENU_HEADER_BOTTON_HEIGTH", 'i', 15, 50, 2},
    {P::pgExpMenuFooterSettings, "cbEXP_MENU_FOOTER_VISIBLE", "Widoczna stopka menu rozszerzonego", "EXP_MENU_FOOTER_VISIBLE", 'y'},
    {P::pgExpMenuFooterSettings, "cbEXP_MENU_FOOTER_NAVI_TYPE", "Styl przycisku nawigacji", "EXP_MENU_FOOTER_NAVI_TYPE", 'n'},
    {P::pgExpMenuFooterSettings, "cbEXP_MENU_FOOTER_HEIGTH", "Wysokość stopki menu", "EXP_MENU_FOOTER_HEIGTH", 'i', 15, 50, 2},
    {P::pgExpMenuFooterSettings, "cbEXP_MENU_FOOTER_BOTTON_HEIGTH", "Wysokość przycisku nawigacji", "EXP_MENU_FOOTER_BOTTON_HEIGTH", 'i', 15, 50, 2},
    {P::pgExpMenuButtonSetings, "cbITEM_EXP_MENU_BUTTON_HEIGTH", "Wysokość przycisku", "ITEM_EXP_MENU_BUTTON_HEIGTH", 'i', 30, 255, 5},
    {P::pgExpMenuButtonSetings, "cbITEM_EXP_MENU_BUTTON_WIDTH", "Szerokość przycisku", "ITEM_EXP_MENU_BUTTON_WIDTH", 'i', 35, 305, 5},
    {P::pgExpMenuButtonSetings, "cbIMAGE_EXP_ALING", "Pozycja ikony na przycisku", "IMAGE_EXP_ALING", 'p'},
    {P::pgExpMenuButtonSetings, "cbITEM_EXP_BUTTON_TEXT_ALING", "Pozycja tekstu na przycisku", "ITEM_EXP_BUTTON_TEXT_ALING", 'p'},
    {P::pgExpMenuButtonSetings, "cbEXP_MENU_POSITION", "Pozycja menu na ekranie", "EXP_MENU_POSITION", 'm'},
    {P::pgExpMenuTextSettings, "cbExpMenuTextVisible", "Wyświetlać opis przycisku", "ITEM_EXP_BUTTON_TEXT_VISIBLE", 'y'},
    {P::pgExpMenuTextSettings, "dbItemExpMenuButtonWidth1", "Szerokość opisu przycisku", "ITEM_EXP_MENU_BUTTON_TEXT_WIDTH", 'i', 50, 200, 5},
    {P::pgExpMenuTextSettings, "cbITEM_EXP_MENU_FONT_NAME", "Nazwa czcionki ", "ITEM_EXP_MENU_FONT_NAME", 'F'},
    {P::pgExpMenuTextSettings, "cbExpMenuFontStyle", "Styl czcionki ", "ITEM_EXP_MENU_FONT_STYLE", 's'},
    {P::pgExpMenuTextSettings, "cbITEM_EXP_MENU_FONT_COLOR", "Kolor czcionki ", "ITEM_EXP_MENU_FONT_COLOR", 'C'},
    {P::pgExpMenuTextSettings, "cbExpMenuFontSize", "Rozmiar czcionki ", "ITEM_EXP_MENU_FONT_SIZE", 'f', 6, 12},
};

// The popup page in its three groups: 0 display, 1 font, 2 visual settings.
struct PopupSpec {
    int group;
    const char* name;
    const char* label;
    const char* column;
    char values; // as above, plus t caption position and c columns
    int min = 0, max = 0;
};
// Controls show in this order inside their group. Only 'i' uses min and max as a range; 'f' lists
// the sizes from min to max.
const PopupSpec kPopupControls[] = {
    {0, "sePopupHeight", "Wysokość menu podręcznego", "POPUP_BUTTON_HEIGHT", 'i', 16, 300},
    {0, "sePopupWidth", "Szerokość menu podręcznego", "POPUP_BUTTON_WIDTH", 'i', 20, 300},
    {0, "cbPopupTextPosition", "Pozycja wyświetlanego tekstu", "POPUP_BUTTON_TEXT_ALIGN", 't'},
    {0, "cbPopupShowText", "Wyświetlać tekst na przycisku", "POPUP_BUTTON_TEXT_VISIBLE", 'y'},
    {0, "cbPopupColumns", "Ilość kolumn menu podręcznego", "POPUP_COLUMNS", 'c'},
    {1, "cbPopupFontName", "Nazwa czcionki", "POPUP_BUTTON_FONT_NAME", 'F'},
    {1, "cbPopupFontStyle", "Styl czcionki", "POPUP_BUTTON_FONT_STYLE", 's'},
    {1, "cbPopupFontSize", "Rozmiar czcionki", "POPUP_BUTTON_FONT_SIZE", 'f', 6, 16},
    {1, "clrPopupFontColor", "Kolor czcionki", "POPUP_BUTTON_FONT_COLOR", 'C'},
    {2, "cbPopupShowBorder", "Pokazuj obramowanie menu podręcznego", "POPUP_DRAW_BORDER", 'y'},
    {2, "sePopupBorderSize", "Szerokość obramowania", "POPUP_BORDER_SIZE", 'i', 1, 20},
    {2, "clrPopupBorderColor", "Kolor obramowania", "POPUP_BORDER_COLOR", 'C'},
    {2, "cbPopupShowTransparent", "Pokazuj przezroczyste", "POPUP_SHOW_TRANSPARENT", 'y'},
    {2, "clrPopupBkgColor", "Kolor tła menu podręcznego", "POPUP_BACKGROUND_COLOR", 'C'},
    {2, "cbPopupShowOnlyOne", "Wyświetlaj tylko jedno menu", "POPUP_SHOW_ONLY_ONE", 'y'},
};
// clang-format on

const char* const kPageTitles[] = {
    "USTAWIENIA NAGŁÓWKA DLA MENU GŁÓWNEGO",        "USTAWIENIA STOPKI DLA MENU GŁÓWNEGO",
    "USTAWIENIA PRZYCISKÓW DLA MENU GŁÓWNEGO",      "USTAWIENIA TEKSTÓW DLA MENU GŁÓWNEGO",
    "USTAWIENIA NAGŁÓWKA DLA MENU ROZSZERZONEGO",   "USTAWIENIA STOPKI DLA MENU ROZSZERZONEGO",
    "USTAWIENIA PRZYCISKÓW DLA MENU ROZSZERZONEGO", "USTAWIENIA TEKSTÓW DLA MENU ROZSZERZONEGO",
};
// One preview per menu page, in page order. Previews 0 to 3 use the main-menu look and 4 to 7 the
// extended one.
const char* const kPreviewNames[] = {"lbAppTabHeader", "lbAppTabFooter", "lbAppTabButton", "lbAppTabText",
                                     "ExpMenuHeader",  "ExpMenuFooter",  "ExpMenuBotton",  "ExpMenuText"};
// The popup caption positions in the order of the list, as the codes the popup layout reads.
constexpr int kTextPositionCodes[] = {0, 1, 3, 4};

// Example: 'f' with 6 and 12 gives the seven entries "6" to "12". 'c' gives "1" to "6". Letters of
// non-list controls ('i', 'F', 'C') give an empty list.
QStringList entries(char values, int min, int max)
{
    QStringList out;
    auto named = [&](QString (*name)(int), int count) {
        for (int i = 0; i < count; ++i)
            out << name(i);
    };
    switch (values) {
    case 'y': out << shell::BoolText(0) << shell::BoolText(1); break;
    case 'n': named(&NaviTypeName, 3); break;
    case 'p': named(&AlignmentCodeName, 7); break;
    case 's': named(&FontStyleName, 4); break;
    case 'm': named(&ExpMenuPositionName, 5); break;
    case 'f':
        for (int size = min; size <= max; ++size)
            out << QString::number(size);
        break;
    case 't':
        out << "Góra"
            << "Dół"
            << "Lewo"
            << "Prawo";
        break;
    case 'c':
        for (int columns = 1; columns <= 6; ++columns)
            out << QString::number(columns);
        break;
    default: break;
    }
    return out;
}

// A font style is stored as the entry index in the popup row but as index text in the look row.
// 'y', 'n', 'p' and 'm' fall to the plain index.
Kind kindOf(char values, bool popup)
{
    switch (values) {
    case 's': return popup ? kIndex : kStyleText;
    case 'f': return kNumberText;
    case 'i': return kSpin;
    case 'F': return kFontName;
    case 'C': return kColour;
    case 't': return kTextPosition;
    case 'c': return kIndexPlusOne;
    default: return kIndex;
    }
}

void setSwatch(QPushButton* button, qint64 number)
{
    // The number is kept on the button in "colourNumber", where storeBinding and the colour dialog
    // read it back. The button shows only the colour.
    button->setProperty("colourNumber", number);
    const QColor c = ColorFromNumber(number);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; border: 1px solid #808080; }").arg(c.name()));
    button->setText(QString());
    button->setToolTip(c.name());
}

// Lays a box out in its preview area by the choice-menu position.
class PreviewArea : public QWidget {
public:
    using QWidget::QWidget;
    // Set by buildMenuPage so the extended-menu preview is placed again on each resize of its
    // area.
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (onResize)
            onResize();
    }
};

// A settings page in a scroll area of its own: the editor keeps its size whatever a page holds.
QWidget* Scrolled(QWidget* page)
{
    auto* area = new QScrollArea;
    area->setObjectName(page->objectName() + QStringLiteral("Scroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(page);
    return area;
}

} // namespace

struct TQrGUISettingsForm::Binding {
    // Owned by m_bindings and deleted in the destructor. Signal lambdas hold the raw pointer, so a
    // Binding must live as long as its control.
    QWidget* control;
    QString column;
    Kind kind;
    bool popup;
};

// m_items is held by reference, so the caller's table must outlive the dialog. It supplies the
// preview items.
TQrGUISettingsForm::TQrGUISettingsForm(MemTable& items, QWidget* parent) : QDialog(parent), m_items(items)
{
    setObjectName(QStringLiteral("QrGUISettingsForm"));
    setWindowTitle(QStringLiteral("KONFIGURACJA GUI - GRAFICZNEGO INTERFEJSU UŻYTKOWNIKA"));
    setWindowState(Qt::WindowNoState);
    m_local = new MemTable(QStringLiteral("local"), this);
    m_guiImage = new MemTable(QStringLiteral("GUImage"), this);
    m_popup = new MemTable(QStringLiteral("cdsPopup"), this);

    const FormBarHost host = CreateFormBarHost(this, FormBarParts::FooterOnly);
    // The footer's save and cancel actions; saving passes through done().
    host.acFormAction->actions().add(QStringLiteral("acSave"), [this](QObject*) { acSaveExecute(); });
    host.acFormAction->actions().add(QStringLiteral("acCancel"), [this](QObject*) { acCancelExecute(); });

    auto* content = new QWidget(this);
    SetAlign(content, TAlign::Client);
    layout()->addWidget(content);
    auto* row = new QHBoxLayout(content);
    lvMenuSettings = new QTreeWidget(content);
    lvMenuSettings->setObjectName(QStringLiteral("lvMenuSettings"));
    lvMenuSettings->setHeaderHidden(true);
    lvMenuSettings->setFixedWidth(185);
    row->addWidget(lvMenuSettings);
    plMenuParamSettings = new QStackedWidget(content);
    plMenuParamSettings->setObjectName(QStringLiteral("plMenuParamSettings"));
    row->addWidget(plMenuParamSettings, 1);
    // Pages are added in page-number order, so a stack index equals its page constant. The popup
    // page comes last, at pgPopupSettings; ShowPage relies on this.
    for (int page = 0; page < pgPopupSettings; ++page)
        plMenuParamSettings->addWidget(Scrolled(buildMenuPage(page)));
    plMenuParamSettings->addWidget(Scrolled(buildPopupPage()));
    connect(lvMenuSettings, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { ShowPage(item->data(0, Qt::UserRole).toInt()); });
    resize(705, 460);
}

TQrGUISettingsForm::~TQrGUISettingsForm()
{
    qDeleteAll(m_bindings);
}

QWidget* TQrGUISettingsForm::buildMenuPage(int page)
{
    static const char* const pageNames[] = {
        "pgAppMenuHeaderSettings", "pgAppMenuFooterSettings", "pgAppMenuButtonSettings", "pgAppMenuTextSettings",
        "pgExpMenuHeaderSettings", "pgExpMenuFooterSettings", "pgExpMenuButtonSetings",  "pgExpMenuTextSettings"};
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(pageNames[page]));
    auto* v = new QVBoxLayout(w);
    auto* title = new QLabel(QString::fromUtf8(kPageTitles[page]), w);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    v->addWidget(title);
    auto* form = new QFormLayout;
    // The page's controls come from kControls in table order. 'i' becomes a spin box, 'F' a font
    // list, 'C' a colour button, and every other letter a list of entries.
    for (const ControlSpec& c : kControls) {
        if (c.page != page)
            continue;
        const QString name = QString::fromLatin1(c.name);
        const QString column = QString::fromLatin1(c.column);
        QWidget* control = nullptr;
        if (c.values == 'i') {
            auto* spin = new QSpinBox(w);
            spin->setRange(c.min, c.max);
            spin->setSingleStep(c.step);
            spin->setObjectName(name);
            // Binding comes after setRange, so the clamp of the initial 0 into the range does not
            // reach storeBinding.
            bindSpin(spin, column);
            control = spin;
        } else if (c.values == 'F') {
            control = fontList(name, column, false);
        } else if (c.values == 'C') {
            control = colourButton(name, column, false);
        } else {
            auto* box = new QComboBox(w);
            box->setObjectName(name);
            bindList(box, column, entries(c.values, c.min, c.max), kindOf(c.values, false));
            control = box;
        }
        form->addRow(QString::fromUtf8(c.label), control);
        // A long label takes two lines rather than pushing its value out of the window.
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(control)); label && label->sizeHint().width() > 300)
            label->setWordWrap(true);
    }
    v->addLayout(form);
    auto* reset = new QPushButton(QStringLiteral("PRZYWRÓĆ DOMYŚLNE USTAWIENIA"), w);
    reset->setObjectName(QStringLiteral("btnAppMenuDefaultSettings%1").arg(page));
    reset->setToolTip(page < pgExpMenuHeaderSettings
                          ? QStringLiteral("Przywrócenie  domyślnych ustawień GUI menu głównego VOSTRANE")
                          : QStringLiteral("Przywrócenie  domyślnych ustawień"));
    // RestoreDefaults picks main or extended defaults from ApplicationMenuType, which ShowPage
    // sets to the current page's menu.
    connect(reset, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
    auto* resetRow = new QHBoxLayout;
    resetRow->addWidget(reset);
    resetRow->addStretch(1);
    v->addLayout(resetRow);

    auto* box = new TImageListBox;
    box->setObjectName(QString::fromLatin1(kPreviewNames[page]));
    m_previews << box;
    const bool main = page < pgExpMenuHeaderSettings;
    // Main-menu pages preview up to 20 items of section code 1 in one row. Extended pages preview
    // up to 6 items of section code 3.
    fillPreview(box, main ? 1 : 3, main ? 20 : 6);
    if (main) {
        box->setParent(w);
        box->setRows(1);
        v->addWidget(box);
        v->addStretch(1);
    } else {
        auto* area = new PreviewArea(w);
        area->setObjectName(QStringLiteral("previewArea%1").arg(page));
        area->setMinimumHeight(180);
        box->setParent(area);
        // The extended preview sits in a PreviewArea and is placed by EXP_MENU_POSITION on each
        // resize.
        area->onResize = [this, box] { PlaceExpPreviewBox(box); };
        v->addWidget(area, 1);
    }
    return w;
}

QWidget* TQrGUISettingsForm::buildPopupPage()
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("pgPopupSettings"));
    auto* v = new QVBoxLayout(w);
    const char* const groups[] = {"USTAWIENIA WYŚWIETLANIA", "CZCIONKA", "USTAWIENIA WIZUALNE"};
    // The popup controls get bindings but no change signals. PopupCopyOut reads them all at once.
    for (int g = 0; g < 3; ++g) {
        auto* box = new QGroupBox(QString::fromUtf8(groups[g]), w);
        auto* form = new QFormLayout(box);
        for (const PopupSpec& c : kPopupControls) {
            if (c.group != g)
                continue;
            const QString name = QString::fromLatin1(c.name);
            const QString column = QString::fromLatin1(c.column);
            QWidget* control = nullptr;
            if (c.values == 'i') {
                auto* spin = new QSpinBox(box);
                spin->setObjectName(name);
                spin->setRange(c.min, c.max);
                // No step is given, so the spin box keeps its default step.
                m_bindings << new Binding{spin, column, kSpin, true};
                control = spin;
            } else if (c.values == 'F') {
                control = fontList(name, column, true);
            } else if (c.values == 'C') {
                control = colourButton(name, column, true);
            } else {
                auto* list = new QComboBox(box);
                list->setObjectName(name);
                list->addItems(entries(c.values, c.min, c.max));
                m_bindings << new Binding{list, column, kindOf(c.values, true), true};
                control = list;
            }
            m_popupControls << control;
            form->addRow(QString::fromUtf8(c.label), control);
        }
        v->addWidget(box);
    }
    auto* reset = new QPushButton(QStringLiteral("PRZYWRÓĆ DOMYŚLNE USTAWIENIA"), w);
    reset->setObjectName(QStringLiteral("sbPopupDefaultSettings"));
    reset->setToolTip(QStringLiteral("Przywrócenie  domyślnych ustawień"));
    connect(reset, &QPushButton::clicked, this, [this] {
        // Overwrites the popup row with the defaults for the current user, then shows them in the
        // controls.
        SetDefaultPopupSettings(*m_popup, shell::CurrentUserKey);
        PopupCopyIn();
    });
    auto* resetRow = new QHBoxLayout;
    resetRow->addWidget(reset);
    resetRow->addStretch(1);
    v->addLayout(resetRow);
    v->addStretch(1);
    return w;
}

void TQrGUISettingsForm::bindList(QComboBox* box, const QString& column, const QStringList& list, int kind)
{
    box->addItems(list);
    auto* b = new Binding{box, column, Kind(kind), false};
    m_bindings << b;
    // activated fires only on the user's choice, so LoadControls' setCurrentIndex does not store
    // values back.
    connect(box, &QComboBox::activated, this, [this, b] { storeBinding(*b); });
}

void TQrGUISettingsForm::bindSpin(QSpinBox* spin, const QString& column)
{
    auto* b = new Binding{spin, column, kSpin, false};
    m_bindings << b;
    // valueChanged also fires on programmatic setValue. storeBinding ignores it while m_loading is
    // set.
    connect(spin, &QSpinBox::valueChanged, this, [this, b] { storeBinding(*b); });
}

QPushButton* TQrGUISettingsForm::colourButton(const QString& name, const QString& column, bool popup)
{
    auto* button = new QPushButton(this);
    button->setObjectName(name);
    button->setFixedSize(60, 22);
    auto* b = new Binding{button, column, kColour, popup};
    m_bindings << b;
    connect(button, &QPushButton::clicked, this, [this, button, b] {
        QColor colour = ColorFromNumber(button->property("colourNumber").toLongLong());
        // A cancelled colour dialog changes nothing.
        if (!platform::getColor(this, QStringLiteral("Kolor"), colour))
            return;
        setSwatch(button, NumberFromColor(colour));
        // A popup colour only updates the swatch. PopupCopyOut stores it later.
        if (!b->popup)
            storeBinding(*b);
    });
    return button;
}

QComboBox* TQrGUISettingsForm::fontList(const QString& name, const QString& column, bool popup)
{
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    // Lists the installed font families. LoadControls inserts a stored font missing from this
    // list.
    box->addItems(QFontDatabase::families());
    auto* b = new Binding{box, column, kFontName, popup};
    m_bindings << b;
    if (!popup)
        connect(box, &QComboBox::activated, this, [this, b] { storeBinding(*b); });
    return box;
}

// Writes the control's value into its row; a control of the look row posts it and refreshes the previews.
void TQrGUISettingsForm::storeBinding(const Binding& b)
{
    // LoadControls sets controls with m_loading on, so setting them writes nothing back.
    if (m_loading)
        return;
    MemTable& table = b.popup ? *m_popup : *m_local;
    if (!table.isActive())
        return;
    // Puts the row into editing before its columns are set.
    EditLookRow(table);
    auto* list = qobject_cast<QComboBox*>(b.control);
    // -1 for a control that is not a list, and for a list with no entry; list kinds then write
    // nothing.
    const int index = list ? list->currentIndex() : -1;
    switch (b.kind) {
    case kIndex:
        if (index >= 0)
            table.setValue(b.column, index);
        break;
    case kStyleText:
        if (index >= 0)
            table.setValue(b.column, QString::number(index));
        break;
    case kNumberText:
        // The entry's text is the size. Example: the entry "9" stores 9.
        if (index >= 0)
            table.setValue(b.column, list->currentText().toInt());
        break;
    case kSpin: table.setValue(b.column, static_cast<QSpinBox*>(b.control)->value()); break;
    case kFontName:
        if (index >= 0)
            table.setValue(b.column, list->currentText());
        break;
    case kColour: {
        const qint64 number = b.control->property("colourNumber").toLongLong();
        // The popup row keeps the colour as a number, the look row as decimal text.
        table.setValue(b.column, b.popup ? QVariant(number) : QVariant(QString::number(number)));
        break;
    }
    case kTextPosition:
        if (index >= 0 && index < 4)
            table.setValue(b.column, kTextPositionCodes[index]);
        break;
    case kIndexPlusOne:
        // Example: the entry "3" at index 2 stores 3.
        if (index >= 0)
            table.setValue(b.column, index + 1);
        break;
    }
    // The look row is posted at once so the previews show the change. The popup row stays in edit
    // until PopupCopyOut posts it.
    if (!b.popup) {
        PostSettingsRow();
        RefreshSettingsPreviews();
    }
}

void TQrGUISettingsForm::LoadControls()
{
    m_loading = true;
    for (const Binding* b : m_bindings) {
        const MemTable& table = b->popup ? *m_popup : *m_local;
        // Tables without a row, or without the binding's column, leave their controls unchanged.
        if (!table.isActive() || table.isEmpty() || !table.hasField(b->column))
            continue;
        const QVariant v = table.value(b->column);
        auto* list = qobject_cast<QComboBox*>(b->control);
        bool ok = false;
        // ok is false for a null or non-numeric value, which the list kinds map to -1.
        const int number = v.toInt(&ok);
        // a value the list does not hold shows no entry in the look row, keeps the entry in the popup row
        auto select = [&](int index) {
            if (index >= 0 && index < list->count())
                list->setCurrentIndex(index);
            else if (!b->popup)
                list->setCurrentIndex(-1);
        };
        switch (b->kind) {
        // An empty column reads as 0 wherever the look is used ("Nie", the first navigator style): the
        // list shows that entry rather than none.
        case kIndex: select(v.isNull() ? 0 : ok ? number : -1); break;
        // Blank style text reads as the first style.
        case kStyleText: select(v.toString().trimmed().isEmpty() ? 0 : ok ? number : -1); break;
        // Example: a stored 10 selects the entry "10". A size outside the listed range finds -1,
        // which clears a look-row list.
        case kNumberText: select(list->findText(QString::number(number))); break;
        // QSpinBox clamps a value outside its range into it.
        case kSpin: static_cast<QSpinBox*>(b->control)->setValue(number); break;
        case kFontName: {
            const QString font = v.toString();
            if (!font.isEmpty() && list->findText(font) < 0)
                list->insertItem(0, font); // a font that is not installed is shown as stored
            select(list->findText(font));
            break;
        }
        // Colours are read through text, so both the look row's text and the popup row's number
        // parse.
        case kColour: setSwatch(static_cast<QPushButton*>(b->control), v.toString().trimmed().toLongLong()); break;
        // The stored layout code is turned back into an entry index through PopupLayoutOfAlign. A
        // null value selects nothing.
        case kTextPosition: select(ok && !v.isNull() ? PopupLayoutOfAlign(number) - 1 : -1); break;
        // Example: 3 columns select index 2, the entry "3".
        case kIndexPlusOne: select(ok ? number - 1 : -1); break;
        }
    }
    m_loading = false;
}

void TQrGUISettingsForm::PostSettingsRow()
{
    // On the popup page nothing is posted, and a row already in browse state is left as it is.
    if (ApplicationMenuType == uiPopup || !m_local->isActive())
        return;
    if (m_local->state() != MemTable::State::Browse)
        PostLookRow(*m_local);
}

void TQrGUISettingsForm::PopupCopyIn()
{
    // An empty popup table leaves the popup controls as they were.
    if (!m_popup->isActive() || m_popup->isEmpty())
        return;
    LoadControls();
}

void TQrGUISettingsForm::PopupCopyOut()
{
    if (!m_popup->isActive())
        return;
    EditLookRow(*m_popup);
    // Every popup control is stored, because none writes on change.
    for (const Binding* b : m_bindings)
        if (b->popup)
            storeBinding(*b);
    const int border = m_popup->asInteger(QStringLiteral("POPUP_BORDER_SIZE"));
    // Spacings follow the border size. Example: a border of 4 sets the vertical, top and bottom
    // spaces to 4 and the horizontal space to 6.
    for (const char* column : {"POPUP_VERTICAL_SPACE", "POPUP_TOP_SPACE_HEIGHT", "POPUP_BOTTOM_SPACE_HEIGHT"})
        m_popup->setValue(QString::fromLatin1(column), border);
    m_popup->setValue(QStringLiteral("POPUP_HORIZONTAL_SPACE"), border + 2);
    PostLookRow(*m_popup);
}

void TQrGUISettingsForm::RestoreDefaults()
{
    // Only the look row is reset; the popup row has its own reset button.
    if (ApplicationMenuType == uiExp)
        SetExpMenuDefaults(*m_local);
    else
        SetAppMenuDefaults(shell::CurrentUserKey, *m_local);
    LoadControls();
    RefreshSettingsPreviews();
}

void TQrGUISettingsForm::fillPreview(TImageListBox* box, int sectionCode, int most)
{
    if (!m_items.isActive())
        return;
    const QString section = SectionNameOfCode(sectionCode);
    // std::map orders the items by ITEM_SECTION_ID. emplace keeps the first item seen for a
    // repeated id.
    std::map<int, int> tags; // ITEM_SECTION_ID -> ITEM_TAG
    // m_items is the caller's table and its current row is moved here. Its controls stay off for
    // the scan.
    const platform::ControlsOff off(m_items);
    for (m_items.first(); !m_items.eof(); m_items.next())
        if (m_items.asString(QStringLiteral("ITEM_SECTION")) == section)
            tags.emplace(m_items.asInteger(QStringLiteral("ITEM_SECTION_ID")),
                         m_items.asInteger(QStringLiteral("ITEM_TAG")));
    for (const auto& [id, tag] : tags) {
        if (box->count() >= most)
            break;
        // Each preview item carries only its tag. The look and images come from
        // RefreshSettingsPreviews.
        box->addItem().Tag = tag;
    }
}

void TQrGUISettingsForm::RefreshSettingsPreviews()
{
    if (!m_local->isActive() || m_local->isEmpty())
        return;
    for (int i = 0; i < m_previews.size(); ++i) {
        TImageListBox* box = m_previews.at(i);
        try {
            // A failed look is logged, and the preview's images are still refreshed.
            ApplyGUISettingsToBox(box, i < 4 ? uiApp : uiExp, m_items, *m_local);
        } catch (...) {
            platform::LogDropped(lcGUI, "preview look not applied");
        }
        RefreshBoxImages(box);
        // The previews run no command.
        DetachBoxEvents(box); // a preview runs no command
        box->setCursor(Qt::ArrowCursor);
        if (i >= 4)
            PlaceExpPreviewBox(box);
    }
}

void TQrGUISettingsForm::PlaceExpPreviewBox(TImageListBox* box)
{
    QWidget* area = box ? box->parentWidget() : nullptr;
    if (!area || !m_local->isActive() || m_local->isEmpty())
        return;
    const int position = m_local->asInteger(QStringLiteral("EXP_MENU_POSITION"));
    // Positions 1 and 2 put the box in one column at the left or right side, 4 at the bottom, and
    // any other value at the top.
    const bool side = position == 1 || position == 2;
    box->setColumns(side ? 1 : 3);
    const ItemAppearance& a = box->appearance();
    const int width = std::min(area->width(),
                               a.HorizontalSpacing + box->columns() * (a.ItemWidth + a.HorizontalSpacing));
    const int height = std::min(area->height(), box->sizeHint().height());
    switch (position) {
    case 1: box->setGeometry(0, 0, width, area->height()); break;
    case 2: box->setGeometry(area->width() - width, 0, width, area->height()); break;
    case 4: box->setGeometry(0, area->height() - height, area->width(), height); break;
    default: box->setGeometry(0, 0, area->width(), height); break;
    }
    box->show();
}

void TQrGUISettingsForm::BuildSettingsTree()
{
    lvMenuSettings->clear();
    // Each top node opens the first page of its group. The children are listed as header, buttons,
    // text, footer, which is not page-number order.
    auto node = [this](QTreeWidgetItem* parent, const QString& caption, int page) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(lvMenuSettings);
        item->setText(0, caption);
        item->setData(0, Qt::UserRole, page);
        return item;
    };
    QTreeWidgetItem* main = node(nullptr, QStringLiteral("MENU GŁÓWNE"), pgAppMenuHeaderSettings);
    node(main, QStringLiteral("NAGŁÓWEK"), pgAppMenuHeaderSettings);
    node(main, QStringLiteral("PRZYCISKI"), pgAppMenuButtonSettings);
    node(main, QStringLiteral("TEKST"), pgAppMenuTextSettings);
    node(main, QStringLiteral("STOPKA"), pgAppMenuFooterSettings);
    QTreeWidgetItem* exp = node(nullptr, QStringLiteral("MENU ROZSZERZONE"), pgExpMenuHeaderSettings);
    node(exp, QStringLiteral("NAGŁÓWEK"), pgExpMenuHeaderSettings);
    node(exp, QStringLiteral("PRZYCISKI"), pgExpMenuButtonSetings);
    node(exp, QStringLiteral("TEKST"), pgExpMenuTextSettings);
    node(exp, QStringLiteral("STOPKA"), pgExpMenuFooterSettings);
    QTreeWidgetItem* popup = node(nullptr, QStringLiteral("MENU PODRĘCZNE"), pgPopupSettings);
    node(popup, QStringLiteral("USTAWIENIA"), pgPopupSettings);
    lvMenuSettings->expandAll();
}

int TQrGUISettingsForm::ActivePage() const
{
    return plMenuParamSettings->currentIndex();
}

void TQrGUISettingsForm::ShowPage(int page)
{
    // A page number out of range is ignored.
    if (page < 0 || page >= PageCount)
        return;
    const int old = ActivePage();
    // The popup controls are copied out before leaving the popup page, because they do not write
    // on change.
    if (old == pgPopupSettings && page != pgPopupSettings)
        PopupCopyOut();
    plMenuParamSettings->setCurrentIndex(page);
    // ApplicationMenuType follows the page range. RestoreDefaults, PostSettingsRow and the
    // menu-type checks read it.
    ApplicationMenuType = page < pgExpMenuHeaderSettings ? uiApp : page < pgPopupSettings ? uiExp : uiPopup;
    PostSettingsRow();
    // The popup controls are reloaded only on entering the popup page, so edits made on that page
    // are kept.
    if (page == pgPopupSettings && old != pgPopupSettings)
        PopupCopyIn();
    RefreshSettingsPreviews();
}

void TQrGUISettingsForm::acSaveExecute()
{
    // Pending look edits are posted before accept. done() then saves.
    PostSettingsRow();
    accept();
}

void TQrGUISettingsForm::acCancelExecute()
{
    reject();
}

bool TQrGUISettingsForm::SaveGUISettingsEditor()
{
    const OverrideCursor wait;
    try {
        // The popup page's controls are copied out first, since they are not stored until then.
        // All three tables are written in one users transaction. The image and popup rows are
        // skipped when empty.
        UsersTransaction([this] {
            if (ActivePage() == pgPopupSettings)
                PopupCopyOut();
            const QSqlDatabase db = shell::UsersDatabase();
            const QStringList key{QStringLiteral("KLUCZ")};
            shell::UpsertDataSet(*m_local, QStringLiteral("QRP_GUI_UZYTKOWNIK"), {QStringLiteral("UZYTKOWNIK")}, db,
                                 key);
            if (m_guiImage->isActive() && !m_guiImage->isEmpty())
                shell::UpsertDataSet(*m_guiImage, QStringLiteral("APP_IMAGE"), {QStringLiteral("ITEM_CAPTION")}, db,
                                     key);
            if (m_popup->isActive() && !m_popup->isEmpty())
                shell::UpsertDataSet(*m_popup, QStringLiteral("QRP_POPUP_GUI"), {QStringLiteral("UZYTKOWNIK")}, db,
                                     key);
        });
    } catch (...) {
        // On failure the error is reported and false keeps the dialog open; see done().
        shell::ReportException();
        return false;
    }
    try {
        SaveMainGUILayout();
    } catch (...) {
        // A failed layout save is logged, and the settings still count as saved.
        platform::LogDropped(lcGUI, "the layout was not saved with the look settings");
    }
    return true;
}

void TQrGUISettingsForm::done(int result)
{
    // An accept whose save fails leaves the dialog open with the user's changes.
    if (result == QDialog::Accepted && !SaveGUISettingsEditor())
        return; // the changes stay in the editor
    QDialog::done(result);
}

void TQrGUISettingsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    try {
        SetupFormGUI(this);
    } catch (...) {
        shell::ReportException();
    }
    // On every show the tree is rebuilt, the controls reloaded and the first page opened. Signals
    // are blocked while the first node is selected, and ShowPage is called directly.
    BuildSettingsTree();
    LoadControls();
    const QSignalBlocker block(lvMenuSettings);
    lvMenuSettings->setCurrentItem(lvMenuSettings->topLevelItem(0));
    ShowPage(pgAppMenuHeaderSettings);
    ForceForegroundWindow(this);
}

void ShowGUISettingsEditor(int userKey, MemTable& items)
{
    std::unique_ptr<TQrGUISettingsForm> editor;
    {
        // Loading runs under a wait cursor inside this block. The cursor is restored before the
        // dialog runs.
        const OverrideCursor wait;
        editor = std::make_unique<TQrGUISettingsForm>(items);
        try {
            shell::CheckUsersDatabase();
            // The look row is loaded for userKey, while the popup row below uses
            // shell::CurrentUserKey.
            LoadLookRow(userKey, editor->local());
            shell::CopyFieldDefs(shell::IBDLOG()->Table(QStringLiteral("T_APP_IMAGE")), editor->GUImage());
            shell::LoadByKey(editor->GUImage(), QStringLiteral("APP_IMAGE"), QStringLiteral("ITEM_CAPTION"),
                             shell::UsersDatabase(), true, QStringLiteral("APP_MAIN_IMAGE"));
            editor->GUImage().first();
            LoadPopupSettings(shell::CurrentUserKey, editor->cdsPopup());
            // A user without a popup row gets the defaults. Columns still missing are filled after
            // that.
            if (editor->cdsPopup().isEmpty())
                SetDefaultPopupSettings(editor->cdsPopup(), shell::CurrentUserKey);
            FillMissingPopupSettings(editor->cdsPopup());
        } catch (...) {
            // Without the user's settings (the users database away ...) there is nothing to edit.
            shell::ReportException();
            // Nothing is shown when loading fails, and the editor is deleted on return.
            return;
        }
    }
    platform::CentreOnWindow(*editor, Host().form);
    platform::Question question{QStringLiteral("guiSettings"), editor->windowTitle(), {}, {}};
    question.details.insert(QStringLiteral("dialog"), QVariant::fromValue<QObject*>(editor.get()));
    const platform::Answer answer = platform::ask(question, [&] {
        return platform::Answer{editor->exec() == QDialog::Accepted ? 1 : 0, {}, {}};
    });
    // Confirmation needs both an accepted answer and the dialog's Accepted result.
    const bool confirmed = answer.accepted() && editor->result() == QDialog::Accepted;
    // The editor is destroyed before the main form repaints and the GUI is rebuilt from the saved
    // settings.
    editor.reset();
    if (QWidget* form = Host().form)
        form->repaint();
    if (confirmed)
        BuildCurrentUserGUI();
}

} // namespace gui
