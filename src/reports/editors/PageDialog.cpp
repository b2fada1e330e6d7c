/*
 * Provides the page properties dialog, which edits a copy of a report's page on a small preview
 * TQuickRep and writes it back only on OK. ConnectQReport copies the source page into the preview
 * and the controls while Connecting suppresses the change handlers. After that, each combo, spin
 * box, radio button and millimetre edit updates the preview page and calls PreviewChanged to
 * rescale and recentre it. done checks every edit and then the page as a whole; only then does
 * WriteToReport copy the preview to the report, calling BeforeWrite first. ShowPageDialog runs the
 * dialog modally, and SetPageOrientation drives the same path without showing it.
 */
#include "reports/editors/PageDialog.h"
#include "engine/model/QuickRep.h"
#include "platform/Dialogs.h"
#include "platform/OverrideCursor.h"
#include "platform/WindowPlace.h"
#include "shell/Komunikaty.h"
#include "shell/ModalResult.h"
#include "shell/QrSlave.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The largest zoom of the preview; PreviewChanged lowers it until the page fits the grey panel.
constexpr int kPreviewZoom = 20;
// Dynamic properties on each millimetre edit: the page value index it shows, and its caption
// without the mnemonic ampersand for use in warnings.
const char* const kIndex = "pageIndex";
const char* const kCaption = "caption";

void Warn(const QString& text)
{
    shell::ShowMessageDialog(QString(), text, QStringLiteral("W"), 1);
}

} // namespace

TfrmRapProp::TfrmRapProp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRapProp"));
    setWindowTitle(QStringLiteral("Właściwości strony (raportu)"));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a dialog border: not sized by the user
    auto* top = new QHBoxLayout;
    layout->addLayout(top, 1);

    PageControl = new QTabWidget(this);
    top->addWidget(PageControl);

    auto* pageTab = new QWidget(PageControl);
    auto* pageLayout = new QVBoxLayout(pageTab);
    auto* sizeGroup = new QGroupBox(QStringLiteral(" Rozmiar strony "), pageTab);
    auto* sizeForm = new QFormLayout(sizeGroup);
    cbPgKind = new QComboBox(sizeGroup);
    cbPgKind->setObjectName(QStringLiteral("cbPgKind"));
    cbPgKind->setMaxVisibleItems(20);
    sizeForm->addRow(cbPgKind);
    const QString widthCaption = QStringLiteral("&Szerokość [mm]");
    const QString heightCaption = QStringLiteral("&Wysokość [mm]");
    meWidth = AddEdit(sizeGroup, QStringLiteral("meWidth"), TQRPage::WidthIndex, widthCaption);
    meHeight = AddEdit(sizeGroup, QStringLiteral("meHeight"), TQRPage::LengthIndex, heightCaption);
    sizeForm->addRow(widthCaption, meWidth);
    sizeForm->addRow(heightCaption, meHeight);
    // Width and height stay disabled unless the paper kind is Custom; ConnectQReport and
    // PaperChanged switch them.
    meWidth->setEnabled(false);
    meHeight->setEnabled(false);
    pageLayout->addWidget(sizeGroup);

    auto* marginGroup = new QGroupBox(QStringLiteral(" Marginesy "), pageTab);
    auto* marginGrid = new QGridLayout(marginGroup);
    // The margin edits are laid out two per row. Index i goes to row i / 2 and label column (i %
    // 2) * 2, so meBottom (i = 2) sits at row 1, columns 0 and 1.
    const struct {
        QLineEdit** edit;
        const char* name;
        TQRPage::ValueIndex index;
        const char* caption;
    } margins[] = {{&meLeft, "meLeft", TQRPage::LeftMarginIndex, "&Lewy [mm]"},
                   {&meRight, "meRight", TQRPage::RightMarginIndex, "&Prawy [mm]"},
                   {&meBottom, "meBottom", TQRPage::BottomMarginIndex, "&Dolny [mm]"},
                   {&meTop, "meTop", TQRPage::TopMarginIndex, "&Górny [mm]"}};
    for (int i = 0; i < 4; ++i) {
        const QString caption = QString::fromUtf8(margins[i].caption);
        *margins[i].edit = AddEdit(marginGroup, QString::fromLatin1(margins[i].name), margins[i].index, caption);
        auto* label = new QLabel(caption, marginGroup);
        label->setBuddy(*margins[i].edit);
        marginGrid->addWidget(label, i / 2, (i % 2) * 2);
        marginGrid->addWidget(*margins[i].edit, i / 2, (i % 2) * 2 + 1);
    }
    pageLayout->addWidget(marginGroup);
    pageLayout->addStretch();
    PageControl->addTab(pageTab, QStringLiteral("Strona"));

    auto* reportTab = new QWidget(PageControl);
    auto* reportLayout = new QVBoxLayout(reportTab);
    auto* otherGroup = new QGroupBox(QStringLiteral("Inne"), reportTab);
    auto* otherForm = new QFormLayout(otherGroup);
    seColCount = new QSpinBox(otherGroup);
    seColCount->setObjectName(QStringLiteral("seColCount"));
    // The real maximum is set from the page in ConnectQReport and PreviewChanged.
    seColCount->setRange(1, 1);
    // Filtered so that Enter in the spin box applies the column count instead of pressing OK.
    seColCount->installEventFilter(this);
    otherForm->addRow(QStringLiteral("&Ilość kolumn"), seColCount);
    const QString spaceCaption = QStringLiteral("&Rozmiar kolumny [mm]");
    meColSpace = AddEdit(otherGroup, QStringLiteral("meColSpace"), TQRPage::ColumnSpaceIndex, spaceCaption);
    otherForm->addRow(spaceCaption, meColSpace);
    rgOrientation = new QGroupBox(QStringLiteral(" Orientacja "), otherGroup);
    rgOrientation->setObjectName(QStringLiteral("rgOrientation"));
    auto* orientationRow = new QHBoxLayout(rgOrientation);
    rbPortrait = new QRadioButton(QStringLiteral("Pionowa"), rgOrientation);
    rbLandscape = new QRadioButton(QStringLiteral("Pozioma"), rgOrientation);
    orientationRow->addWidget(rbPortrait);
    orientationRow->addWidget(rbLandscape);
    otherForm->addRow(rgOrientation);
    cbRule = new QCheckBox(QStringLiteral("&Pokaż siatke"), otherGroup);
    cbRule->setObjectName(QStringLiteral("cbRule"));
    otherForm->addRow(cbRule);
    reportLayout->addWidget(otherGroup);
    reportLayout->addStretch();
    PageControl->addTab(reportTab, QStringLiteral("Raport"));

    paQR = new QWidget(this);
    paQR->setObjectName(QStringLiteral("paQR"));
    paQR->setMinimumSize(260, 260);
    paQR->setAutoFillBackground(true);
    QPalette grey = paQR->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    paQR->setPalette(grey);
    top->addWidget(paQR, 1);
    // The preview report lives inside the grey panel, and PreviewChanged moves it to the panel's
    // centre.
    qrReport = new TQuickRep(paQR);
    qrReport->setObjectName(QStringLiteral("qrReport"));
    qrReport->SetZoom(kPreviewZoom);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Anuluj"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // Items follow the enum's key order, and the code treats a combo index as a TQRPaperSize
    // value.
    for (const QString& name : PaperNames())
        cbPgKind->addItem(name);
    // Every handler goes through Handle, so it does nothing while Connecting and reports
    // exceptions instead of letting them leave the slot.
    connect(cbPgKind, &QComboBox::currentIndexChanged, this, [this] { Handle([this] { PaperChanged(); }); });
    connect(seColCount, &QSpinBox::valueChanged, this, [this] { Handle([this] { ColumnsChanged(); }); });
    connect(rbPortrait, &QRadioButton::clicked, this, [this] { Handle([this] { OrientationClicked(); }); });
    connect(rbLandscape, &QRadioButton::clicked, this, [this] { Handle([this] { OrientationClicked(); }); });
    connect(cbRule, &QCheckBox::clicked, this, [this] {
        Handle([this] {
            PreviewPage()->SetRuler(cbRule->isChecked());
            PreviewChanged();
        });
    });
    connect(btnOK, &QPushButton::clicked, this, [this] { done(shell::mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(shell::mrCancel); });
    // Lays out the empty preview before any report is connected.
    PreviewChanged();
}

TfrmRapProp::~TfrmRapProp() = default;

QLineEdit* TfrmRapProp::AddEdit(QWidget* parent, const QString& name, TQRPage::ValueIndex index, const QString& caption)
{
    auto* edit = new QLineEdit(parent);
    // For example, "&Lewy [mm]" is stored as "Lewy [mm]".
    edit->setProperty(kCaption, QString(caption).remove(QLatin1Char('&')));
    edit->setObjectName(name);
    // Four characters and the validator keep input to 0..9999; ApplyEdit checks the range again
    // after removing spaces.
    edit->setMaxLength(4);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    // whole millimetres, 0 to 9999
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{1,4}")), edit));
    edit->setProperty(kIndex, static_cast<int>(index));
    edit->installEventFilter(this);
    return edit;
}

// Runs a handler unless the controls are being filled by code, and turns any exception into the
// shell's report.
template <class F>
void TfrmRapProp::Handle(F&& handler)
{
    if (Connecting)
        return;
    try {
        handler();
    } catch (...) {
        shell::ReportException();
    }
}

const QStringList& TfrmRapProp::PaperNames()
{
    // Built once, on the first call, from the enum's key names and shared by every dialog.
    static const QStringList names = [] {
        QStringList out;
        const QMetaEnum papers = QMetaEnum::fromType<QR::TQRPaperSize>();
        for (int i = 0; i < papers.keyCount(); ++i)
            out << QString::fromLatin1(papers.key(i));
        return out;
    }();
    return names;
}

// Returns the first problem found, in this order: a page side below 1, margins that fill a
// dimension, then too many columns. An empty string means the page can be written. For example, a
// 210 mm wide page with margins of 100 and 110 fails, since 210 is not less than 210.
QString TfrmRapProp::PageProblem(const TQRPage& page)
{
    if (page.Width() < 1 || page.Length() < 1)
        return QStringLiteral("Szerokość i wysokość strony muszą być większe od zera.");
    const QSizeF size = page.PageSizeMM();
    if (page.LeftMargin() + page.RightMargin() >= size.width()
        || page.TopMargin() + page.BottomMargin() >= size.height())
        return QStringLiteral("Marginesy nie mieszczą się na stronie: lewy i prawy razem muszą być mniejsze od "
                              "szerokości strony, górny i dolny razem od jej wysokości.");
    if (page.Columns() > page.MaxColumns())
        return QStringLiteral("Tyle kolumn nie mieści się na stronie.");
    return {};
}

TQuickRep* TfrmRapProp::QReport() const
{
    return FQReport;
}

TQRPage* TfrmRapProp::PreviewPage() const
{
    return qrReport->Page();
}

// Returns 1 for landscape and 0 for portrait, the numbering SetOrientation takes.
int TfrmRapProp::Orientation() const
{
    return rbLandscape->isChecked() ? 1 : 0;
}

// Any index other than 1 picks portrait. The handler is called directly because setChecked does
// not emit clicked.
void TfrmRapProp::SetOrientation(int index)
{
    (index == 1 ? rbLandscape : rbPortrait)->setChecked(true);
    Handle([this] { OrientationClicked(); });
}

// Connecting stays true while the controls are set, so their signals change nothing. If an
// exception occurs, it is reported and the flag is still cleared.
void TfrmRapProp::ConnectQReport(TQuickRep* report)
{
    FQReport = report;
    Connecting = true;
    try {
        if (report) {
            const TQRPage& source = *report->Page();
            TQRPage& preview = *PreviewPage();
            preview.SetPaperSize(source.PaperSize());
            for (auto index : {TQRPage::WidthIndex, TQRPage::LengthIndex, TQRPage::LeftMarginIndex,
                               TQRPage::RightMarginIndex, TQRPage::BottomMarginIndex, TQRPage::TopMarginIndex})
                preview.SetValue(index, source.Value(index));
            preview.SetOrientation(source.Orientation());
            preview.SetColumnSpace(source.ColumnSpace());
            preview.SetRuler(source.Ruler());
            qrReport->SetOptions(report->Options());

            cbPgKind->setCurrentIndex(static_cast<int>(source.PaperSize()));
            RefillEdits();
            // The maximum is first raised to the stored count when that is larger, so the spin box
            // takes the stored value without clamping it. PreviewChanged later bounds it by
            // MaxColumns.
            seColCount->setMaximum(std::max(preview.MaxColumns(), source.Columns()));
            seColCount->setValue(source.Columns());
            preview.SetColumns(seColCount->value());
            (source.Orientation() == QR::poLandscape ? rbLandscape : rbPortrait)->setChecked(true);
            cbRule->setChecked(source.Ruler());
            // Compares the visible item text, so this depends on the enum key being exactly
            // Custom.
            const bool custom = cbPgKind->currentText() == QLatin1String("Custom");
            meWidth->setEnabled(custom);
            meHeight->setEnabled(custom);
        }
    } catch (...) {
        shell::ReportException();
    }
    Connecting = false;
    // Called after the flag is cleared, so the column bound and the zoom are computed for the new
    // page.
    PreviewChanged();
}

void TfrmRapProp::ShowValue(QLineEdit* edit)
{
    const auto index = static_cast<TQRPage::ValueIndex>(edit->property(kIndex).toInt());
    // Values are shown rounded to whole millimetres and clamped to 0..9999; for example, 297.4
    // shows as 297.
    edit->setText(QString::number(std::clamp(qRound(PreviewPage()->Value(index)), 0, 9999)));
}

void TfrmRapProp::RefillEdits()
{
    // Saves and restores the flag, so a call from inside ConnectQReport does not clear it early.
    const bool was = Connecting;
    Connecting = true;
    for (QLineEdit* edit : {meWidth, meHeight, meLeft, meRight, meBottom, meTop, meColSpace})
        ShowValue(edit);
    Connecting = was;
}

bool TfrmRapProp::ApplyEdit(QLineEdit* edit, bool tell)
{
    // Spaces are removed before parsing. A non-number or an out-of-range value fails; with tell
    // set, the user is warned and focus returns to the edit.
    const QString text = edit->text().remove(QLatin1Char(' '));
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0 || value > 9999) {
        if (tell) {
            const QString caption = edit->property(kCaption).toString();
            Warn(QStringLiteral("Wpisz w polu „%1” liczbę od 0 do 9999.").arg(caption));
            edit->setFocus();
        }
        return false;
    }
    const auto index = static_cast<TQRPage::ValueIndex>(edit->property(kIndex).toInt());
    // a number shown rounded keeps its exact value until it is changed
    if (value != qRound(PreviewPage()->Value(index))) {
        PreviewPage()->SetValue(index, value);
        PreviewChanged();
    }
    return true;
}

void TfrmRapProp::PaperChanged()
{
    const QString text = cbPgKind->currentText();
    // The combo text is looked up ignoring case. With an empty combo the text is empty, and index
    // stays 0.
    int index = 0;
    for (int i = 0; i < cbPgKind->count(); ++i)
        if (cbPgKind->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    PreviewPage()->SetPaperSize(static_cast<QR::TQRPaperSize>(index));
    const bool custom = text == QLatin1String("Custom");
    meWidth->setEnabled(custom);
    meHeight->setEnabled(custom);
    // The edits are refilled from the preview page after its paper size changes.
    RefillEdits();
    PreviewChanged();
}

void TfrmRapProp::ColumnsChanged()
{
    PreviewPage()->SetColumns(seColCount->value());
    PreviewChanged();
}

void TfrmRapProp::OrientationClicked()
{
    PreviewPage()->SetOrientation(Orientation() == 1 ? QR::poLandscape : QR::poPortrait);
    PreviewChanged();
}

// The preview takes the page's size, the column count its bound, and the preview is centred.
void TfrmRapProp::PreviewChanged()
{
    // Outside ConnectQReport the column bound follows the page, and the count is reapplied after
    // the spin box may have clamped it.
    TQRPage& page = *PreviewPage();
    if (!Connecting) {
        seColCount->setMaximum(page.MaxColumns());
        page.SetColumns(seColCount->value());
    }
    const QSizeF mm = page.PageSizeMM();
    const QSizeF pixels = mm * kPixelsPerMM;
    int zoom = kPreviewZoom;
    if (pixels.width() > 0 && pixels.height() > 0) {
        // The zoom is the percentage that fits the page into the panel less an 8-pixel border,
        // kept between 1 and kPreviewZoom. For example, a page of 840x1188 pixels in a 260x260
        // panel fits at 252/1188, about 0.212, which gives 21 and is capped to 20. A page with a
        // zero side keeps 20.
        const double fit = std::min((paQR->width() - 8) / pixels.width(), (paQR->height() - 8) / pixels.height());
        zoom = std::clamp(static_cast<int>(std::floor(fit * 100)), 1, kPreviewZoom);
    }
    qrReport->SetZoom(zoom);
    qrReport->ArrangeBands();
    // The report is centred after ArrangeBands, so its width and height are the newly zoomed ones.
    qrReport->move(paQR->width() / 2 - qrReport->width() / 2, paQR->height() / 2 - qrReport->height() / 2);
    qrReport->update();
}

bool TfrmRapProp::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter applies the edit with a warning, or applies the column count in the spin box.
            if (edit)
                Handle([&] { ApplyEdit(edit, true); });
            else if (watched == seColCount)
                Handle([this] { ColumnsChanged(); });
            return true; // consumed: Enter does not close the dialog
        }
    } else if (event->type() == QEvent::FocusOut && edit) {
        // Leaving an edit applies it silently; an invalid value stays in the edit until OK checks
        // it with a warning.
        Handle([&] { ApplyEdit(edit, false); });
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmRapProp::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The preview is refitted whenever the dialog's size changes.
    PreviewChanged();
}

void TfrmRapProp::done(int result)
{
    // OK applies every edit with warnings and then checks the page. Any failure or exception keeps
    // the dialog open, while any other result closes it without writing.
    if (result == shell::mrOk) {
        try {
            for (QLineEdit* edit : {meWidth, meHeight, meLeft, meRight, meBottom, meTop, meColSpace})
                if (!ApplyEdit(edit, true))
                    return;
            const QString problem = PageProblem(*PreviewPage());
            if (!problem.isEmpty()) {
                Warn(problem);
                return;
            }
            WriteToReport();
        } catch (...) {
            shell::ReportException();
            return;
        }
    }
    QDialog::done(result);
}

void TfrmRapProp::WriteToReport()
{
    if (!FQReport)
        return;
    // BeforeWrite runs only when there is a report to write, before anything on its page changes.
    if (BeforeWrite)
        BeforeWrite();
    const TQRPage& preview = *PreviewPage();
    TQRPage& page = *FQReport->Page();
    page.SetPaperSize(preview.PaperSize());
    page.SetWidth(preview.Width());
    page.SetLength(preview.Length());
    page.SetLeftMargin(preview.LeftMargin());
    page.SetRightMargin(preview.RightMargin());
    page.SetBottomMargin(preview.BottomMargin());
    page.SetTopMargin(preview.TopMargin());
    // Columns and orientation come from the controls; everything else comes from the preview page.
    page.SetColumns(seColCount->value());
    page.SetOrientation(Orientation() == 1 ? QR::poLandscape : QR::poPortrait);
    page.SetColumnSpace(preview.ColumnSpace());
    page.SetRuler(cbRule->isChecked());
    FQReport->ArrangeBands();
    FQReport->update();
}

// Returns false for a null report without showing anything, and true only after OK has written the
// page.
bool ShowPageDialog(TQuickRep* report, QWidget* parent, const std::function<void()>& beforeWrite)
{
    if (!report)
        return false;
    TfrmRapProp dialog(parent);
    dialog.BeforeWrite = beforeWrite;
    {
        // The wait cursor is shown only while the report is copied, not while the dialog is open.
        OverrideCursor wait;
        dialog.ConnectQReport(report);
    }
    platform::CentreOnScreen(dialog, parent);
    return platform::execDialog(dialog) == shell::mrOk;
}

// Changes a report's orientation without showing the dialog. It connects the report, sets the
// radio button and runs the same OK path, so the edits and PageProblem are still checked and any
// problem appears as a warning.
void SetPageOrientation(TQuickRep* report, int orientation, QWidget* parent)
{
    if (!report)
        return;
    OverrideCursor wait;
    TfrmRapProp dialog(parent);
    dialog.ConnectQReport(report);
    dialog.SetOrientation(orientation);
    // If a check fails, done returns without writing; the dialog is destroyed on return either
    // way.
    dialog.done(shell::mrOk);
}
