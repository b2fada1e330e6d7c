// Building a data-entry form from a report: data sets, band panels and the controls on them.
#include "reports/export/ExportFields.h"
#include "reports/forms/ClassToForm.h"
#include "reports/forms/FormDataControls.h"
#include "engine/model/QRGraphicControls.h"
#include "platform/MemTable.h"
#include "platform/PlainText.h"
#include "reports/QRExtBands.h"
#include "reports/QRExtButtons.h"
#include "reports/QRExtPrintables.h"
#include "reports/QuickRepExt.h"
#include "shell/Komunikaty.h"
#include "shell/QrSlave.h"
#include "platform/data/ADODataSet.h"
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using platform::FieldType;
using platform::MemTable;

namespace {

QColor ToColor(TColor color)
{
    return ColorToQColor(color);
}

// The text role follows the background role: Base, used for edit boxes, pairs with Text, and any
// other role pairs with WindowText. Auto-fill makes plain frames and labels paint the palette's
// background at all.
void SetColors(QWidget& widget, QPalette::ColorRole background, TColor color, const TFont& font)
{
    QPalette palette = widget.palette();
    palette.setColor(background, ToColor(color));
    palette.setColor(background == QPalette::Base ? QPalette::Text : QPalette::WindowText, ToColor(font.Color()));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

// Uses the control's coordinates on its band, so each widget sits on its panel where the control
// sits on the band.
void SetBounds(QWidget& widget, const TQRControl& control)
{
    widget.setGeometry(control.Left(), control.Top(), control.Width(), control.Height());
}

// The toolkit's cursor numbers of the report controls.
Qt::CursorShape CursorShape(int cursor)
{
    // Several report numbers map to one shape, and any number not listed gives the arrow; the
    // caller skips 0 and leaves the default cursor.
    switch (cursor) {
    case -3: return Qt::CrossCursor;
    case -4: return Qt::IBeamCursor;
    case -7: return Qt::SizeVerCursor;
    case -9: return Qt::SizeHorCursor;
    case -10: return Qt::UpArrowCursor;
    case -11:
    case -17: return Qt::WaitCursor;
    case -13:
    case -18: return Qt::ForbiddenCursor;
    case -19: return Qt::BusyCursor;
    case -20: return Qt::WhatsThisCursor;
    case -21: return Qt::PointingHandCursor;
    case -22: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

// Only the horizontal part is mapped; left and any other value give AlignLeft.
Qt::Alignment ToAlignment(QR::TAlignment alignment)
{
    switch (alignment) {
    case QR::taRightJustify: return Qt::AlignRight;
    case QR::taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

// Solid and any style not listed give SolidPattern.
Qt::BrushStyle ToBrushStyle(QR::TBrushStyle style)
{
    switch (style) {
    case QR::bsClear: return Qt::NoBrush;
    case QR::bsHorizontal: return Qt::HorPattern;
    case QR::bsVertical: return Qt::VerPattern;
    case QR::bsFDiagonal: return Qt::FDiagPattern;
    case QR::bsBDiagonal: return Qt::BDiagPattern;
    case QR::bsCross: return Qt::CrossPattern;
    case QR::bsDiagCross: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

// Integer, floating-point and BCD fields show the mask, edit as 0.0000 and align right.
void SetNumericFieldFormat(TFormDataSource* source, const QString& field, const QString& mask)
{
    // A missing source or table, an unknown field or a non-numeric type returns silently, so a
    // mask on a text field is ignored. SmallInt, LargeInt and Currency fields keep their default
    // format too.
    if (!source || !source->DataSet())
        return;
    const int index = source->DataSet()->fieldIndex(field);
    if (index < 0)
        return;
    const FieldType type = source->DataSet()->fieldDefs().at(index).type;
    if (type != FieldType::Integer && type != FieldType::Float && type != FieldType::FMTBcd)
        return;
    source->SetFieldFormat(field, {mask, QStringLiteral("0.0000"), Qt::AlignRight});
}

} // namespace

// The band type is used as an index into the array, so 2 gives "rbDetail". A negative or too large
// type gives an empty string, which ArrangeBandPanels never takes for the detail band.
QString BandTypeName(int bandType)
{
    static const char* const names[] = {"rbTitle",        "rbPageHeader",  "rbDetail",      "rbPageFooter",
                                        "rbSummary",      "rbGroupHeader", "rbGroupFooter", "rbSubDetail",
                                        "rbColumnHeader", "rbOverlay",     "rbWild",        "rbChild"};
    return bandType >= 0 && bandType < int(std::size(names)) ? QString::fromLatin1(names[bandType]) : QString();
}

bool IsFormBand(const QObject* component)
{
    return qobject_cast<const TQRBand*>(component) || qobject_cast<const TQRGroup*>(component);
}

// Band heights 40, 200 and 30 give 420; BuildFromReport then bounds this by the screen.
int GetFormHeight(const TQuickRepExt& report)
{
    int height = 150;
    for (TComponent* c : report.Components())
        if (IsFormBand(c->Object()))
            height += static_cast<const TQRCustomBand*>(c->Object())->Height();
    return height;
}

// Keys are upper-cased, so "Edit1" and "EDIT1" collide. A name whose object has been destroyed
// reads as a null QPointer and can be taken again. The throw comes before setObjectName, so a
// rejected object keeps its old name.
void TqrClassToForm::RegisterName(QObject* object, const QString& name)
{
    const QString key = name.toUpper();
    if (FNames.value(key))
        throw std::runtime_error(QStringLiteral("Komponent o nazwie %1 już istnieje").arg(name).toStdString());
    object->setObjectName(name);
    FNames.insert(key, object);
}

QObject* TqrClassToForm::FormComponent(const QString& name) const
{
    return FNames.value(name.toUpper());
}

// Expects the dialog's layout to be a QVBoxLayout. The scroll area goes first in it with stretch
// 1, so it takes the room the rest of the layout leaves. A resizable widget lets FPanels follow
// the viewport, so a detail panel can grow.
void TqrClassToForm::CreateFormScrollBox()
{
    FScrollBox = new QScrollArea(this);
    FScrollBox->setWidgetResizable(true);
    FScrollBox->setFrameShape(QFrame::Box);
    FScrollBox->setLineWidth(1);
    FPanels = new QWidget;
    auto* panels = new QVBoxLayout(FPanels);
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(0);
    FScrollBox->setWidget(FPanels);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, FScrollBox, 1);
}

// Fields come from the live fields when the data set is open and from its field definitions
// otherwise. A data set with neither throws, which ends the whole build. The table takes the data
// set's name and its source "ds_" plus that name, so two data sets whose names differ only in case
// throw. False comes only when the report has no data sets.
bool TqrClassToForm::CreateFormDataSets(TQuickRepExt& report)
{
    for (TDataSet* dataSet : report.DataSets()) {
        auto* table = new MemTable(dataSet->Name(), this);
        if (dataSet->Active()) {
            for (int i = 0; i < dataSet->FieldCount(); ++i) {
                const TField* field = dataSet->Fields(i);
                table->addField(field->FieldName(), ExportFieldType(field->DataType()), field->Size());
            }
        } else {
            for (const TDataSet::TFieldDefinition& def : dataSet->FieldDefs())
                table->addField(def.Name, ExportFieldType(def.DataType), def.Size);
        }
        if (table->fieldCount() == 0)
            throw std::runtime_error(
                QStringLiteral(
                    "Kontener danych %1 nie ma definicji pól: nie został otwarty (otwiera go na przykład podgląd raportu).")
                    .arg(dataSet->Name())
                    .toStdString());
        table->createDataSet();
        RegisterName(table, dataSet->Name());
        FDataSets.append(table);
        // Only ADO data sets record a timeout; other tables have no entry.
        if (const auto* ado = dynamic_cast<const TCustomADODataSet*>(dataSet))
            FCommandTimeouts.insert(table, ado->CommandTimeout());
        auto* source = new TFormDataSource(QStringLiteral("ds_") + dataSet->Name(), table, this);
        RegisterName(source, source->objectName());
        FDataSources.append(source);
    }
    return !FDataSets.isEmpty();
}

// Matches by the "ds_" name ignoring case. A null data set, or one that is not among the report's
// data sets, gives nullptr, and the controls bound to it stay unbound.
TFormDataSource* TqrClassToForm::FindFormDataSource(const TDataSet* dataSet) const
{
    if (!dataSet)
        return nullptr;
    const QString name = QStringLiteral("ds_") + dataSet->Name();
    for (TFormDataSource* source : FDataSources)
        if (source->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return source;
    return nullptr;
}

// The panel is parented to FPanels but not yet in its layout. ArrangeBandPanels adds it later from
// the row written here: name, top and band type name.
QWidget* TqrClassToForm::CreateBandPanel(TQRCustomBand& band)
{
    auto* panel = new QFrame(FPanels);
    RegisterName(panel, band.Name());
    panel->setFixedHeight(band.Height());
    panel->setFont(band.Font()->ToQFont());
    SetColors(*panel, QPalette::Window, band.Color(), *band.Font());
    cdsCompOrder->appendRecord({band.Name(), band.Top(), BandTypeName(band.BandType())});
    return panel;
}

// The grid's source comes from the first database text, in the report's component order, whose
// parent is named as the band; with none, the grid has no source. Its columns are added later by
// CreateControl.
void TqrClassToForm::CreateDetailGrid(TQuickRepExt& report, TQRCustomBand& band, QWidget& panel)
{
    auto* grid = new TFormDBGrid(&panel);
    RegisterName(grid, QStringLiteral("DataGrid_") + band.Name());
    for (TComponent* c : report.Components()) {
        const auto* text = qobject_cast<const TQRDBTextExt*>(c->Object());
        if (text && text->parentWidget() && AsComponent(text->parentWidget())
            && AsComponent(text->parentWidget())->Name() == band.Name()) {
            grid->SetDataSource(FindFormDataSource(text->DataSet()));
            break;
        }
    }
    auto* fill = new QVBoxLayout(&panel);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(grid);
}

// Only controls whose parent is this band are copied. A failure in one control is reported, and
// the loop goes on with the next.
void TqrClassToForm::CreateBandControls(TQuickRepExt& report, TQRCustomBand& band, QWidget& panel)
{
    for (TComponent* c : report.Components()) {
        auto* control = qobject_cast<TQRControl*>(c->Object());
        if (!control || control->parentWidget() != &band)
            continue;
        try {
            CreateControl(report, *control, band, panel);
        } catch (...) {
            shell::ReportException();
        }
    }
}

// The control's class picks the branch: database text, label, shape, expression or button, and any
// other class is ignored. Each widget stays owned by a unique_ptr until it has its name, so when
// RegisterName throws, the widget is deleted before the error reaches CreateBandControls.
void TqrClassToForm::CreateControl(TQuickRepExt& report, TQRControl& control, TQRCustomBand& band, QWidget& panel)
{
    if (auto* text = qobject_cast<TQRDBTextExt*>(&control)) {
        if (!qobject_cast<TQRBandExt*>(&band))
            return;
        // On the detail band the text becomes a grid column; this needs the grid that
        // BuildFromReport creates before the controls.
        if (band.BandType() == QR::rbDetail) {
            auto* grid = qobject_cast<TFormDBGrid*>(FormComponent(QStringLiteral("DataGrid_") + band.Name()));
            if (!grid)
                return;
            TFormGridColumn column;
            column.FieldName = text->DataField();
            column.Width = text->Width();
            column.Font = text->Font()->ToQFont();
            column.FontColor = ToColor(text->Font()->Color());
            column.Color = ToColor(text->Color());
            // A caption the user never gave (the control's own name) gives way to the field's name.
            column.Title = text->Caption().isEmpty() || text->Caption() == text->Name() ? text->DataField()
                                                                                        : text->Caption();
            column.Alignment = ToAlignment(text->Alignment());
            grid->AddColumn(column);
            return;
        }
        // Bound to the form's copy of the text's data set, and read-only when the text is
        // disabled.
        auto edit = std::make_unique<TFormDBEdit>(&panel);
        TFormDataSource* source = FindFormDataSource(text->DataSet());
        edit->SetDataBinding(source, text->DataField());
        RegisterName(edit.get(), text->Name());
        SetBounds(*edit, *text);
        edit->setFont(text->Font()->ToQFont());
        SetColors(*edit, QPalette::Base, text->Color(), *text->Font());
        edit->SetDataReadOnly(!text->Enabled());
        SetNumericFieldFormat(source, text->DataField(), text->Mask());
        edit.release()->show();
        return;
    }
    if (auto* label = qobject_cast<TQRLabelExt*>(&control)) {
        auto shown = std::make_unique<QLabel>(&panel);
        platform::setPlainText(shown.get(), label->Caption());
        RegisterName(shown.get(), label->Name());
        shown->setFont(label->Font()->ToQFont());
        SetBounds(*shown, *label);
        SetColors(*shown, QPalette::Window, label->Color(), *label->Font());
        shown.release()->show();
        return;
    }
    if (auto* shape = qobject_cast<TQRShapeExt*>(&control)) {
        auto shown = std::make_unique<TFormShape>(&panel);
        RegisterName(shown.get(), shape->Name());
        shown->BrushColor = ToColor(shape->Brush()->Color());
        shown->BrushStyle = ToBrushStyle(shape->Brush()->Style());
        shown->PenColor = ToColor(shape->Pen()->Color());
        shown->PenStyle = ToQtPenStyle(shape->Pen()->Style());
        shown->PenWidth = shape->Pen()->Width();
        SetBounds(*shown, *shape);
        shown.release()->show();
        return;
    }
    // Only the expression's text is kept, as a tooltip; the edit box is bound to the main data
    // set's source with no field.
    if (auto* expr = qobject_cast<TQRExprExt*>(&control)) {
        auto edit = std::make_unique<TFormDBEdit>(&panel);
        RegisterName(edit.get(), expr->Name());
        // the engine reads an expression's fields from the report's main data set
        edit->SetDataBinding(FindFormDataSource(report.DataSet()), {});
        edit->setToolTip(platform::PlainToolTip(expr->Expression()));
        edit->setFont(expr->Font()->ToQFont());
        SetBounds(*edit, *expr);
        SetColors(*edit, QPalette::Base, expr->Color(), *expr->Font());
        edit.release()->show();
        return;
    }
    // Only the four action button classes and the lookup button become tool buttons; other buttons
    // are dropped.
    auto* button = qobject_cast<TBitBtn*>(&control);
    if (!button)
        return;
    // an action button's kind names its click handler, its two commands and their columns
    static const struct {
        const QMetaObject* meta;
        void (TqrClassToForm::*click)(QObject*);
        const char* kind;
        const char* column;
    } actions[] = {{&TQRPButtonAddExt::staticMetaObject, &TqrClassToForm::sbInsertClick, "Insert", "INSERT"},
                   {&TQRPButtonEditExt::staticMetaObject, &TqrClassToForm::sbEditClick, "Edit", "EDIT"},
                   {&TQRPButtonDeleteExt::staticMetaObject, &TqrClassToForm::sbDeleteClick, "Delete", "DELETE"},
                   {&TQRPButtonSaveExt::staticMetaObject, &TqrClassToForm::sbSaveClick, "Post", "POST"}};
    // cast also accepts subclasses, so the first entry whose class the button has or derives from
    // wins.
    const auto* action = std::find_if(std::begin(actions), std::end(actions),
                                      [&](const auto& a) { return a.meta->cast(button) != nullptr; });
    if (action == std::end(actions) && !qobject_cast<TQRPLookupButton*>(button))
        return;
    auto owned = std::make_unique<QToolButton>(&panel);
    // Registered before anything else, so a taken name deletes the button before an event row is
    // written.
    RegisterName(owned.get(), button->Name());
    QToolButton* shown = owned.release();
    shown->setText(button->Caption());
    shown->setToolTip(platform::PlainToolTip(button->Hint()));
    shown->setFont(button->Font()->ToQFont());
    SetBounds(*shown, *button);
    if (button->Cursor() != 0)
        shown->setCursor(CursorShape(button->Cursor()));
    shown->show();

    // Each shown button gets a row in cdsEvents under its name. The save button, for example,
    // copies its OnBeforePost and OnAfterPost properties into BEFORE_POST and AFTER_POST. Lookup
    // buttons keep their target data set and field but get no click handler here.
    cdsEvents->append();
    cdsEvents->setValue(QStringLiteral("BUTTON_NAME"), button->Name());
    if (action != std::end(actions)) {
        // The tool button itself is passed as sender; its name matches BUTTON_NAME, which is how
        // LinkedDataSet finds the row.
        connect(shown, &QToolButton::clicked, this, [this, shown, click = action->click] { (this->*click)(shown); });
        cdsEvents->setValue(QStringLiteral("DATA_SET"), button->property("OnLinkToDataSet"));
        for (const char* when : {"Before", "After"})
            cdsEvents->setValue(QString::fromLatin1(when).toUpper() + '_' + QLatin1String(action->column),
                                button->property(QByteArray("On") + when + action->kind));
    } else {
        const auto* lookup = static_cast<TQRPLookupButton*>(button);
        cdsEvents->setValue(QStringLiteral("DATA_SET"), lookup->TargetDataSet());
        cdsEvents->setValue(QStringLiteral("DATA_FIELD"), lookup->TargetField());
    }
    cdsEvents->post();
}

// Sorting by comp_top stacks the panels in the order of the bands' tops; a row whose name gives no
// widget is skipped. Without a detail band, a trailing stretch keeps the panels at the top of the
// scroll area.
void TqrClassToForm::ArrangeBandPanels()
{
    auto* panels = static_cast<QVBoxLayout*>(FPanels->layout());
    cdsCompOrder->setIndexFieldNames(QStringLiteral("comp_top"));
    bool gridGrows = false;
    for (bool more = cdsCompOrder->first(); more; more = cdsCompOrder->next()) {
        auto* panel = qobject_cast<QWidget*>(FormComponent(cdsCompOrder->asString(QStringLiteral("comp_name"))));
        if (!panel)
            continue;
        // a detail band is one row high: its grid takes the room the other bands leave
        const bool detail = cdsCompOrder->asString(QStringLiteral("comp_class_name")) == BandTypeName(QR::rbDetail);
        if (detail) {
            // The current height becomes the floor, and the maximum is lifted so stretch 1 can
            // grow the grid.
            panel->setMinimumHeight(panel->height());
            panel->setMaximumHeight(QWIDGETSIZE_MAX);
            gridGrows = true;
        }
        panels->addWidget(panel, detail ? 1 : 0);
    }
    if (!gridGrows)
        panels->addStretch(1);
    update();
}

// An 800-wide, 1200-high report on a screen with 1080 usable pixels gives 800 by 1080. Data sets
// come before bands because controls look up their sources, and on the detail band the grid comes
// before the controls because columns find it by name. With no data sets only a message is shown
// and the controls stay unbound. Summary, sub-detail, child and other band types get no panel.
void TqrClassToForm::BuildFromReport(TQuickRepExt& report)
{
    QSize size(report.Width(), GetFormHeight(report));
    if (const QScreen* screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
    CreateFormScrollBox();
    if (!CreateFormDataSets(report))
        shell::ShowMessageDialog(QString(),
                                 QStringLiteral("Brak powiązanych z formularzem kontenera(ów) danych !\r\n"
                                                "Utwórz kontener danych dla tego formularza !"),
                                 QStringLiteral("I"), 1);
    for (TComponent* c : report.Components()) {
        if (!IsFormBand(c->Object()))
            continue;
        auto& band = *static_cast<TQRCustomBand*>(c->Object());
        switch (band.BandType()) {
        case QR::rbTitle:
        case QR::rbPageHeader:
        case QR::rbPageFooter:
        case QR::rbGroupHeader:
        case QR::rbGroupFooter:
        case QR::rbColumnHeader:
        case QR::rbOverlay:
        case QR::rbWild: CreateBandControls(report, band, *CreateBandPanel(band)); break;
        case QR::rbDetail: {
            QWidget* panel = CreateBandPanel(band);
            CreateDetailGrid(report, band, *panel);
            CreateBandControls(report, band, *panel);
            // the grid covers what is drawn on the band; edit boxes stay above it
            static_cast<QWidget*>(FormComponent(QStringLiteral("DataGrid_") + band.Name()))->raise();
            for (TFormDBEdit* edit : panel->findChildren<TFormDBEdit*>(Qt::FindDirectChildrenOnly))
                edit->raise();
            break;
        }
        default: break;
        }
    }
    ArrangeBandPanels();
}
