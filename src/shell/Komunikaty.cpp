/*
 * Implements the program's message box: one dialog, created on first use and reused for every
 * message, that shows an icon chosen by a kind letter, the text, and up to three buttons chosen by
 * a button code. InstallMessageDialog gives the platform's message hook a function that prepares
 * this dialog, beeps and runs it modally, and the caller gets the dialog's result code. prepare
 * sizes the box for the text before placing the buttons. Enter and Esc are mapped onto the same
 * button handlers that clicks use.
 */
#include "shell/Komunikaty.h"
#include "platform/PlainText.h"
#include "platform/Dialogs.h"
#include "shell/ModalResult.h"
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QToolButton>

namespace shell {

namespace {
// A QPointer reads null once the dialog has been deleted, which lets instance() build a new one.
QPointer<TKomunikat_form>& theForm()
{
    static QPointer<TKomunikat_form> form;
    return form;
}

void destroyForm()
{
    delete theForm().data();
}

// Base geometry; prepare adds the same extra height to the box, the text area and the button row.
constexpr int kWidth = 378;
constexpr int kHeight = 137;
constexpr int kTextHeight = 84;
constexpr int kButtonTop = 100;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 28;
} // namespace

TKomunikat_form* TKomunikat_form::instance()
{
    // Created without a parent; destroyForm is registered as a post routine so the dialog is
    // deleted when the application object is destroyed.
    if (!theForm()) {
        theForm() = new TKomunikat_form(nullptr);
        qAddPostRoutine(destroyForm);
    }
    return theForm();
}

TKomunikat_form::TKomunikat_form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Komunikat_form"));
    setWindowTitle(QStringLiteral("TOLVIDAR RAPORT"));
    setFixedSize(kWidth, kHeight);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);

    // Indices 0 to 3 match the kind letters L, P, W and I; all four icons share one spot and
    // prepare shows at most one.
    const std::array<QStyle::StandardPixmap, 4> icons = {QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxQuestion,
                                                         QStyle::SP_MessageBoxWarning,
                                                         QStyle::SP_MessageBoxInformation};
    for (int i = 0; i < 4; ++i) {
        auto* img = new QLabel(this);
        img->setObjectName(QStringLiteral("Image%1").arg(i + 1));
        img->setGeometry(12, 24, 48, 48);
        img->setPixmap(style()->standardIcon(icons[i]).pixmap(48, 48));
        img->hide();
        m_images[i] = img;
    }
    // Label1 and memtxt cover the same rectangle; prepare fills both, but only memtxt is ever
    // shown.
    Label1 = platform::PlainLabel(QString(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(72, 8, 296, kTextHeight);
    Label1->hide();
    memtxt = new QPlainTextEdit(this);
    memtxt->setObjectName(QStringLiteral("memtxt"));
    memtxt->setGeometry(72, 8, 296, kTextHeight);
    memtxt->setReadOnly(true);
    memtxt->setFrameShape(QFrame::NoFrame);
    memtxt->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    memtxt->setFocusPolicy(Qt::NoFocus);
    memtxt->viewport()->setAutoFillBackground(false);
    // Every line centred: the plain-text layout reads the document's option, not a block's format.
    QTextOption centred = memtxt->document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    memtxt->document()->setDefaultTextOption(centred);

    // Buttons take no focus, so keys reach keyPressEvent and are not consumed by a focused button.
    auto makeButton = [this](const QString& name, const QString& caption) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(caption);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->resize(kButtonWidth, kButtonHeight);
        b->hide();
        return b;
    };
    SpeedButton1 = makeButton(QStringLiteral("SpeedButton1"), QStringLiteral("&TAK"));
    SpeedButton2 = makeButton(QStringLiteral("SpeedButton2"), QStringLiteral("&NIE"));
    SpeedButton3 = makeButton(QStringLiteral("SpeedButton3"), QStringLiteral("&Wyjście"));
    connect(SpeedButton1, &QToolButton::clicked, this, &TKomunikat_form::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TKomunikat_form::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TKomunikat_form::SpeedButton3Click);
}

void TKomunikat_form::prepare(const QString& text, const QString& kind, int buttons)
{
    // Everything is hidden and reset on each call because the same dialog is reused; an unknown
    // kind letter leaves no icon shown.
    SpeedButton1->hide();
    SpeedButton2->hide();
    SpeedButton3->hide();
    for (QLabel* img : m_images)
        img->hide();
    setWindowTitle(QStringLiteral("TOLVIDAR RAPORT"));
    platform::setPlainText(Label1, text);
    memtxt->setPlainText(text);

    const QString k = kind.toUpper();
    if (k == QLatin1String("L"))
        m_images[0]->show();
    else if (k == QLatin1String("P"))
        m_images[1]->show();
    else if (k == QLatin1String("W"))
        m_images[2]->show();
    else if (k == QLatin1String("I"))
        m_images[3]->show();

    // The box grows to show a longer text whole, up to half the screen; a text longer still scrolls.
    const int extra = ExtraHeightFor(text);
    setFixedSize(kWidth, kHeight + extra);
    Label1->setGeometry(72, 8, 296, kTextHeight + extra);
    memtxt->setGeometry(72, 8, 296, kTextHeight + extra);
    FitScrollBar();
    const int buttonTop = kButtonTop + extra;

    m_enterSaysNo = buttons == kYesNoDefaultNo;
    // Code 1 shows only the third button; 2 shows all three, with the third renamed "&Anuluj"; 6
    // and kYesNoDefaultNo show the first two. Any other code shows no button, so only the window's
    // close button ends the dialog.
    switch (buttons) {
    case 1:
        // Restores the caption that an earlier code-2 message may have changed.
        SpeedButton3->setText(QStringLiteral("&Wyjście"));
        SpeedButton3->move(278, buttonTop);
        SpeedButton3->show();
        break;
    case 2:
        SpeedButton1->move(106, buttonTop);
        SpeedButton2->move(192, buttonTop);
        SpeedButton3->setText(QStringLiteral("&Anuluj"));
        SpeedButton3->move(278, buttonTop);
        SpeedButton1->show();
        SpeedButton2->show();
        SpeedButton3->show();
        break;
    case 6:
    case kYesNoDefaultNo:
        SpeedButton1->move(206, buttonTop);
        SpeedButton2->move(292, buttonTop);
        SpeedButton1->show();
        SpeedButton2->show();
        break;
    default: break;
    }
    // The button that Enter presses shows as the default one: its caption in bold.
    const int enterPresses = buttons == kYesNoDefaultNo ? 2 : buttons == 1 ? 3 : 1;
    for (int index = 1; index <= 3; ++index) {
        QToolButton* b = index == 1 ? SpeedButton1 : index == 2 ? SpeedButton2 : SpeedButton3;
        QFont font = b->font();
        font.setBold(index == enterPresses && !b->isHidden());
        b->setFont(font);
    }
}

// Lays out a copy of the text with the memo's font, margin and inner width. The bar policy is
// switched off when that height fits, so a short text never reserves scroll-bar space.
void TKomunikat_form::FitScrollBar()
{
    // A scroll bar only for a text taller than the memo: laid out as the memo lays it out.
    QTextDocument laid;
    laid.setDefaultFont(memtxt->font());
    laid.setDocumentMargin(memtxt->document()->documentMargin());
    laid.setPlainText(memtxt->toPlainText());
    const int frame = 2 * memtxt->frameWidth();
    laid.setTextWidth(memtxt->width() - frame);
    const bool fits = laid.size().height() <= memtxt->height() - frame;
    memtxt->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

bool TKomunikat_form::scrollBarShown() const
{
    return memtxt->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && memtxt->verticalScrollBar()->isVisible();
}

// With wrapped text 150 px tall, 4 px margins on each side and 16 px line spacing, the result is
// 150 + 8 + 8 - 84 = 82 extra pixels. That is clamped between 0 and half the available screen
// height minus 137, or 300 with no screen at all.
int TKomunikat_form::ExtraHeightFor(const QString& text) const
{
    const QFontMetrics metrics(memtxt->font());
    const int margins = 2 * int(memtxt->document()->documentMargin()) + 2 * memtxt->frameWidth();
    const QRect needed = metrics.boundingRect(QRect(0, 0, 296 - margins - 4, 100000),
                                              Qt::TextWordWrap | Qt::AlignHCenter, text);
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int most = screen ? screen->availableGeometry().height() / 2 - kHeight : 300;
    return std::clamp(needed.height() + margins + metrics.lineSpacing() / 2 - kTextHeight, 0, std::max(0, most));
}

int TKomunikat_form::visibleImage() const
{
    for (int i = 0; i < 4; ++i)
        if (!m_images[i]->isHidden())
            return i + 1;
    return 0;
}

bool TKomunikat_form::buttonShown(int index) const
{
    const QToolButton* b = index == 1 ? SpeedButton1 : index == 2 ? SpeedButton2 : SpeedButton3;
    return !b->isHidden();
}

bool TKomunikat_form::buttonIsDefault(int index) const
{
    const QToolButton* b = index == 1 ? SpeedButton1 : index == 2 ? SpeedButton2 : SpeedButton3;
    // The default button is read back from the bold font that prepare set.
    return !b->isHidden() && b->font().bold();
}

QString TKomunikat_form::buttonCaption(int index) const
{
    const QToolButton* b = index == 1 ? SpeedButton1 : index == 2 ? SpeedButton2 : SpeedButton3;
    return b->text();
}

QString TKomunikat_form::text() const
{
    return memtxt->toPlainText();
}

void TKomunikat_form::SpeedButton1Click()
{
    done(mrYes);
}

void TKomunikat_form::SpeedButton2Click()
{
    done(mrNo);
}

void TKomunikat_form::SpeedButton3Click()
{
    // mrCancel only when the first two buttons are also shown (code 2); with the third button
    // alone it answers mrOk.
    const bool allThree = !SpeedButton1->isHidden() && !SpeedButton2->isHidden();
    done(allThree ? mrCancel : mrOk);
}

void TKomunikat_form::keyPressEvent(QKeyEvent* event)
{
    const bool third = !SpeedButton3->isHidden();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // kYesNoDefaultNo makes Enter answer No.
        if (m_enterSaysNo) {
            SpeedButton2Click();
            event->accept();
            return;
        }
        // The third button first, then "&TAK": the last press decides.
        if (third)
            SpeedButton3Click();
        if (!SpeedButton1->isHidden())
            SpeedButton1Click();
        event->accept();
        return;
    case Qt::Key_Escape:
        // With "&Anuluj" shown, Esc cancels; otherwise the third button, then "&NIE".
        if (third) {
            SpeedButton3Click();
            // Code 2 ends here with mrCancel; with code 1 the result is mrOk and falls through,
            // where the hidden second button changes nothing.
            if (result() == mrCancel) {
                event->accept();
                return;
            }
        }
        if (!SpeedButton2->isHidden())
            SpeedButton2Click();
        event->accept();
        return;
    default: QDialog::keyPressEvent(event);
    }
}

// The window's close button and other rejects give mrCancel rather than QDialog's Rejected code.
void TKomunikat_form::reject()
{
    done(mrCancel);
}

void TKomunikat_form::showEvent(QShowEvent* event)
{
    // Pops every stacked override cursor so the box never shows a busy cursor; the cursors are not
    // pushed back afterwards.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    QDialog::showEvent(event);
}

void InstallMessageDialog()
{
    platform::setMessageDialog([](const QString& text, const QString& kind, int buttons) {
        TKomunikat_form* form = TKomunikat_form::instance();
        form->prepare(text, kind, buttons);
        QApplication::beep();
        // The beep sounds before the modal loop starts, and the code passed to done() becomes the
        // return value.
        return form->exec();
    });
}

// The hook is installed again on every call. The title goes only to platform::showMessageDialog,
// because the installed function takes no title and prepare sets a fixed window title.
int ShowMessageDialog(const QString& title, const QString& text, const QString& kind, int buttons)
{
    InstallMessageDialog();
    return platform::showMessageDialog(title, text, kind, buttons);
}

} // namespace shell
