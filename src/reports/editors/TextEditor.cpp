/*
 * Runs a modal editor over either a strings band's items or a memo control's lines. A setter
 * copies the control's font, colours and text into the QTextEdit. The toolbar then changes font
 * and alignment only inside the dialog. "Zatwierdź" calls the matching Apply method, which runs
 * BeforeApply, writes font, text and (for a memo) alignment back, and closes with mrOk. Loading a
 * file only replaces the edit's text. Handlers that can throw run through Guarded, so a failure is
 * reported and the dialog stays usable.
 */
#include "reports/editors/TextEditor.h"
#include "platform/SystemReason.h"
#include "engine/model/QRGraphics.h"
#include "engine/text/QRRtfReader.h"
#include "platform/Dialogs.h"
#include "platform/OverrideCursor.h"
#include "platform/Win1250.h"
#include "reports/QRExtBands.h"
#include "reports/QRExtPrintables.h"
#include "reports/editors/EditorIcons.h"
#include "shell/Komunikaty.h"
#include "shell/ModalResult.h"
#include "shell/QrSlave.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QStringDecoder>
#include <QStyle>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A file's characters: UTF-8 when it is valid UTF-8, else the Windows code page.
QString FileText(const QByteArray& bytes)
{
    // Stateless, so one decode covers the whole buffer and hasError reports any invalid sequence
    // in it; a single byte that is not valid UTF-8 sends the whole file through the Win1250
    // conversion.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    return platform::fromWin1250(bytes);
}

// The text a file shows: an RTF file's text as the rich text reads, not its markup.
QString ShownText(const QByteArray& bytes)
{
    const QString text = FileText(bytes);
    // Plain text comes back unchanged. Only text that IsRtfText recognises goes through the RTF
    // reader, with a default character format and left alignment, and only the document's plain
    // text is kept, so the file's fonts and colours are lost.
    if (!IsRtfText(text))
        return text;
    QTextDocument document;
    ReadRtf(text, document, QTextCharFormat(), Qt::AlignLeft);
    return document.toPlainText();
}

// Splits text into lines at CRLF, CR or LF breaks. CRLF is replaced first, so "a\r\nb" gives two
// lines, not three. Empty text gives no lines, and only one final break is dropped: "a\nb\n" gives
// a and b, "a\n\n" gives a and an empty line, and "\n" gives one empty line.
QStringList SplitLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.isEmpty())
        return {};
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

Qt::Alignment ToQt(QR::TAlignment alignment)
{
    // Left justification and any value outside the switch fall through to left alignment.
    switch (alignment) {
    case QR::taRightJustify: return Qt::AlignRight;
    case QR::taCenter: return Qt::AlignHCenter;
    case QR::taLeftJustify: break;
    }
    return Qt::AlignLeft;
}

QToolButton* BottomButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumSize(90, 26);
    return button;
}

// Hands any exception thrown by a toolbar or button handler to shell::ReportException, so a failed
// load or font change is reported instead of escaping the Qt slot.
template <class F>
void Guarded(F&& handler)
{
    try {
        handler();
    } catch (...) {
        shell::ReportException();
    }
}

} // namespace

TfrmStrings::TfrmStrings(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmStrings"));
    setWindowTitle(QStringLiteral("Edytor "));
    resize(560, 400);
    move(20, 90);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tbMDIChild = new QToolBar(this);
    tbMDIChild->setObjectName(QStringLiteral("tbMDIChild"));
    tbMDIChild->setIconSize(QSize(20, 20));
    TLoad = tbMDIChild->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton),
                                  QStringLiteral("Wczytaj z pliku"));
    ToolButton6 = tbMDIChild->addAction(FontIcon(20), QStringLiteral("Czcionka"));
    tbMDIChild->addSeparator();
    ToolButton7 = tbMDIChild->addAction(TextAlignIcon(Qt::AlignLeft, 20), QStringLiteral("Wyrównaj do lewej"));
    ToolButton5 = tbMDIChild->addAction(TextAlignIcon(Qt::AlignHCenter, 20), QStringLiteral("Centruj"));
    ToolButton1 = tbMDIChild->addAction(TextAlignIcon(Qt::AlignRight, 20), QStringLiteral("Wyrównaj do prawej"));
    layout->addWidget(tbMDIChild);

    MText = new QTextEdit(this);
    MText->setObjectName(QStringLiteral("MText"));
    // The edit takes plain text only, so pasting rich text keeps just its characters; font and
    // alignment apply to the whole control.
    MText->setAcceptRichText(false);
    MText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Stretch factor 1 gives the edit all the height left over by the toolbar and the bottom row.
    layout->addWidget(MText, 1);

    auto* bottom = new QWidget(this);
    auto* buttons = new QHBoxLayout(bottom);
    buttons->addStretch();
    SpeedButton2 = BottomButton(bottom, QStringLiteral("SpeedButton2"), QStringLiteral("Zatwierdź"));
    SpeedButton1 = BottomButton(bottom, QStringLiteral("SpeedButton1"), QStringLiteral("Porzuć"));
    buttons->addWidget(SpeedButton2);
    buttons->addSpacing(6);
    buttons->addWidget(SpeedButton1);
    buttons->addSpacing(12);
    layout->addWidget(bottom);

    connect(TLoad, &QAction::triggered, this, [this] { Guarded([this] { LoadClick(); }); });
    connect(ToolButton6, &QAction::triggered, this, [this] { Guarded([this] { FontClick(); }); });
    // Alignment clicks are not guarded, since SetAlignment only updates FAlignment and the
    // document's default text option.
    connect(ToolButton7, &QAction::triggered, this, [this] { SetAlignment(QR::taLeftJustify); });
    connect(ToolButton5, &QAction::triggered, this, [this] { SetAlignment(QR::taCenter); });
    connect(ToolButton1, &QAction::triggered, this, [this] { SetAlignment(QR::taRightJustify); });
    // Writes the band when one is set, then the memo when one is set; each Apply method closes the
    // dialog with mrOk. With neither set, the click changes nothing and the dialog stays open.
    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        Guarded([this] {
            if (Strings)
                ApplyToStringsBand();
            if (Memo)
                ApplyToMemo();
        });
    });
    // "Porzuć" closes with mrCancel without touching the band or the memo.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { done(shell::mrCancel); });
}

void TfrmStrings::LoadFont(const TFont& font, TColor background)
{
    // Charset and colour are kept in fields, not read back from the QTextEdit, because StoreFont
    // writes these two values into the report font as they were loaded here or picked in
    // FontClick.
    FCharset = font.Charset();
    FFontColor = font.Color();
    MText->setFont(font.ToQFont());
    QPalette palette = MText->palette();
    // The edit's background and text take the control's own colour and font colour, so the text
    // looks as it will in the report.
    palette.setColor(QPalette::Base, ColorToQColor(background));
    palette.setColor(QPalette::Text, ColorToQColor(font.Color()));
    MText->setPalette(palette);
}

void TfrmStrings::StoreFont(TFont& font) const
{
    const QFont f = MText->font();
    font.SetCharset(FCharset);
    font.SetColor(FFontColor);
    font.AssignQFont(f);
}

void TfrmStrings::SetQRStringsBandExt(TQRStringsBandExt* band)
{
    FQRStringsBandExt = band;
    // The mode flag follows the pointer; a null band leaves the edit empty and strings mode off.
    Strings = band != nullptr;
    MText->clear();
    if (!band)
        return;
    LoadFont(*band->Font(), band->Color());
    // Items are joined with line feeds so that Lines splits them back into the same items on the
    // way out. A last empty item is lost there, because one final break is dropped: items "a" and
    // "" come back as just "a".
    MText->setPlainText(band->Items().join(QLatin1Char('\n')));
}

TQRStringsBandExt* TfrmStrings::QRStringsBandExt() const
{
    return FQRStringsBandExt;
}

TQRMemoExt* TfrmStrings::QRMemoExt() const
{
    return FQRMemoExt;
}

void TfrmStrings::SetQRMemoExt(TQRMemoExt* memo)
{
    FQRMemoExt = memo;
    Memo = memo != nullptr;
    MText->clear();
    if (!memo)
        return;
    LoadFont(*memo->Font(), memo->Color());
    SetAlignment(memo->Alignment());
    MText->setPlainText(memo->Lines().join(QLatin1Char('\n')));
}

QStringList TfrmStrings::Lines() const
{
    return SplitLines(MText->toPlainText());
}

void TfrmStrings::SetAlignment(QR::TAlignment alignment)
{
    FAlignment = alignment;
    QTextOption option = MText->document()->defaultTextOption();
    option.setAlignment(ToQt(alignment));
    MText->document()->setDefaultTextOption(option);
}

void TfrmStrings::ApplyToStringsBand()
{
    // FQRStringsBandExt is a QPointer, so a band destroyed while the dialog was open reads as null
    // and nothing is written; the dialog still closes with mrOk.
    if (FQRStringsBandExt) {
        // BeforeApply runs before the first change, so a snapshot taken there holds the band as it
        // was.
        if (BeforeApply)
            BeforeApply();
        StoreFont(*FQRStringsBandExt->Font());
        // A band receives the font and the items; alignment is written only for a memo.
        FQRStringsBandExt->SetItems(Lines());
        FQRStringsBandExt->update();
    }
    done(shell::mrOk);
}

void TfrmStrings::ApplyToMemo()
{
    if (FQRMemoExt) {
        if (BeforeApply)
            BeforeApply();
        StoreFont(*FQRMemoExt->Font());
        FQRMemoExt->SetAlignment(FAlignment);
        FQRMemoExt->SetLines(Lines());
        FQRMemoExt->update();
    }
    done(shell::mrOk);
}

void TfrmStrings::FontClick()
{
    const QFont current = MText->font();
    QFont font = current;
    QColor color = ColorToQColor(FFontColor);
    // A cancelled font dialog leaves both font and colour unchanged.
    if (!platform::getFont(this, QString(), font, &color))
        return;
    // The dialog names the installed font that stands in for a missing one; the report keeps its own name.
    if (font.family() == QFontInfo(current).family())
        font.setFamily(current.family());
    MText->setFont(font);
    // The text colour chosen with the font.
    FFontColor = QColorToColor(color);
    QPalette palette = MText->palette();
    palette.setColor(QPalette::Text, color);
    MText->setPalette(palette);
}

void TfrmStrings::LoadClick()
{
    if (FOpenDir.isEmpty())
        FOpenDir = QCoreApplication::applicationDirPath();
    // FOpenDir starts at the application directory and then follows the directory of the last
    // chosen file, for as long as this dialog exists.
    const QString file = platform::getOpenFileName(this, QString(), FOpenDir,
                                                   QStringLiteral("Pliki *.txt|*.txt|Plik *.rtf|*.rtf"));
    if (file.isEmpty())
        return;
    FOpenDir = QFileInfo(file).absolutePath();
    LoadFromFile(file);
}

void TfrmStrings::LoadFromFile(const QString& fileName)
{
    QString error;
    QString text;
    {
        // The wait cursor lives only in this block, so it is restored before the error message
        // appears.
        OverrideCursor wait;
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            error = platform::SystemReason(file.errorString());
        } else {
            const QByteArray bytes = file.readAll();
            // A read error after a successful open is reported the same way as a failed open.
            if (file.error() != QFileDevice::NoError)
                error = platform::SystemReason(file.errorString());
            else
                text = ShownText(bytes);
        }
    }
    if (!error.isEmpty()) {
        shell::ShowMessageDialog(
            QString(), QStringLiteral(" Wystąpił błąd, przy próbie wczytania pliku !  Treść błędu =  ") + error,
            QStringLiteral("L"), 1);
        return;
    }
    // Passing the text through SplitLines and join turns CRLF or CR breaks into line feeds and
    // drops one final break before the text replaces the edit's contents.
    MText->setPlainText(SplitLines(text).join(QLatin1Char('\n')));
}

bool EditStringsBand(TQRStringsBandExt* band, QWidget* parent, const std::function<void()>& beforeApply)
{
    // A null band returns false without showing the dialog.
    if (!band)
        return false;
    TfrmStrings editor(parent);
    editor.SetQRStringsBandExt(band);
    editor.BeforeApply = beforeApply;
    // True only when the dialog ended with mrOk, which only the Apply methods set; "Porzuć"
    // returns false.
    return platform::execDialog(editor) == shell::mrOk;
}

bool EditMemoLines(TQRMemoExt* memo, QWidget* parent, const std::function<void()>& beforeApply)
{
    if (!memo)
        return false;
    TfrmStrings editor(parent);
    editor.SetQRMemoExt(memo);
    editor.BeforeApply = beforeApply;
    return platform::execDialog(editor) == shell::mrOk;
}
