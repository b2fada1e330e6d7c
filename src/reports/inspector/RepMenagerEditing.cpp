// Editing values in the inspector: the editor of a row (typing, a word or object list, a "..."
// editor, the frame panel) and writing a value into every selected object after an undo snapshot.
#include "engine/model/QRBands.h"
#include "platform/data/FieldsOnly.h"
#include "engine/model/QRGraphics.h"
#include "platform/Log.h"
#include "platform/OverrideCursor.h"
#include "platform/data/DataSet.h"
#include "platform/stream/StreamError.h"
#include "reports/Log.h"
#include "reports/QuickRepExt.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/inspector/FramePanel.h"
#include "reports/inspector/InspectorVocabulary.h"
#include "reports/inspector/PropertyEditors.h"
#include "reports/inspector/PropertyValues.h"
#include "reports/inspector/RepMenager.h"
#include "shell/Komunikaty.h"
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>

using namespace inspector;

namespace {

// Title used by every message dialog this file shows.
const QString MessageTitle = QStringLiteral("TOLVIDAR RAPORT");

// Compares exactly and with case. An empty name list gives false.
bool IsOneOf(const QString& name, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (name == QLatin1String(n))
            return true;
    return false;
}

// String properties with these names that have an editor get the "^" button instead of "...".
bool IsSqlCommandName(const QString& name)
{
    return IsOneOf(name, {"OnBeforeInsert", "OnAfterInsert", "OnBeforeEdit", "OnAfterEdit", "OnBeforeDelete",
                          "OnAfterDelete", "OnBeforePost", "OnAfterPost"});
}

// Properties whose "..." or "^" opens a list of the report's data sets, bands or fields.
bool OpensObjectList(const TPropertyDescriptor& p)
{
    // Class properties are judged by their type name, string properties by their property name.
    if (p.IsClass())
        return IsOneOf(p.typeName, {"TDataSet", "TQRCustomBand", "TComponent", "TQRBand"});
    return p.kind == TTypeKind::String
           && IsOneOf(p.name, {"DataField", "TargetField", "TargetDataSet", "OnLinkToDataSet"});
}

// Which characters a number cell accepts.
bool AcceptedInNumber(TTypeKind kind, QChar c)
{
    if (c.isDigit() || c == u'-')
        return true;
    // A dot and a comma are accepted only in Float cells: "1.5" can be typed into a Float cell,
    // but the "." is refused in an Integer cell.
    return kind == TTypeKind::Float && (c == u'.' || c == u',');
}

// Fields of a data set; a closed one is opened to learn them. A failure is shown.
QStringList FieldsOf(const TQuickRepExt& report, TDataSet* ds)
{
    if (!ds)
        return {};
    try {
        OpenForFields(*ds); // only the fields were wanted
    } catch (const EDatabaseError& e) {
        // A database error is shown and gives an empty list. An abort gives an empty list
        // silently. Any other exception goes on to the caller.
        shell::ShowMessageDialog(MessageTitle, e.Message(), QStringLiteral("L"), 1);
        return {};
    } catch (const EAbort&) {
        return {};
    }
    QStringList fields;
    report.GetFields(ds, fields);
    return fields;
}

} // namespace

// Gives null for any row outside FRows, including -1 when the grid has no current row.
const TfrmRepMenager::TRow* TfrmRepMenager::RowAt(int row) const
{
    return row >= 0 && row < FRows.size() ? &FRows[row] : nullptr;
}

// Chooses the cell's button (none, "..." dialog or "^" list) and sets editing when the value is
// also typed. For example, a TColor gets "..." only when it has an editor and is never typed.
// DataField and TargetField are both typed and listed.
TfrmRepMenager::TButton TfrmRepMenager::ButtonOf(const TPropertyDescriptor& p, bool& editing) const
{
    editing = false;
    const bool hasEditor = FindPropertyEditor(p) != nullptr;
    switch (p.kind) {
    case TTypeKind::Integer:
        if (p.typeName == QLatin1String("TColor"))
            return hasEditor ? TButton::Dialog : TButton::None;
        editing = true;
        return TButton::None;
    case TTypeKind::Float: editing = true; return TButton::None;
    case TTypeKind::Enumeration: return TButton::List;
    case TTypeKind::Class:
        if (p.typeName == QLatin1String("TQRFrame") || OpensObjectList(p) || hasEditor)
            return TButton::Dialog;
        return TButton::None;
    case TTypeKind::String:
        if (p.name == QLatin1String("DataField") || p.name == QLatin1String("TargetField")) {
            editing = true;
            return TButton::List;
        }
        if (OpensObjectList(p))
            return TButton::List;
        if (hasEditor)
            return IsSqlCommandName(p.name) ? TButton::List : TButton::Dialog;
        // Without its editor (expression builder, command editor) the text is typed.
        editing = true;
        return TButton::None;
    case TTypeKind::Set:
    case TTypeKind::Other: return TButton::None;
    }
    return TButton::None;
}

void TfrmRepMenager::SelectRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    // Selecting the cell that is already current raises no cell change, so the editor is rebuilt
    // directly here.
    if (sgProps->currentRow() == row && sgProps->currentColumn() == 1)
        ShowPropertyEditorButton(row);
    else
        sgProps->setCurrentCell(row, 1);
}

void TfrmRepMenager::CurrentCellChanged(int row, int column)
{
    // A click in the name column moves to the value column, and the cell change that follows does
    // the work.
    if (row >= 0 && column == 0) {
        sgProps->setCurrentCell(row, 1);
        return;
    }
    // Staying in the row being typed keeps the edit open.
    if (row == FEditRow && FEditing)
        return;
    // Pending text is written before the editor moves on to the new row.
    CommitPendingEdit();
    HidePopups();
    ShowPropertyEditorButton(sgProps->currentRow());
}

void TfrmRepMenager::ShowPropertyEditorButton(int row)
{
    const TRow* r = RowAt(row);
    bool editing = false;
    const TButton button = r ? ButtonOf(r->property, editing) : TButton::None;
    sbAction->setText(button == TButton::List ? QStringLiteral("^") : QStringLiteral("..."));
    sbAction->setVisible(button != TButton::None);
    // These three fields are what CommitPendingEdit and Escape later compare against.
    FEditing = editing;
    FEditRow = r ? row : -1;
    FEditOriginal = RowText(row);
    FEdit->setText(FEditOriginal);
    FEdit->setVisible(editing);
    PlaceEditors();
    // Focus moves to the editor only when the grid already had it, so rebuilding the editor never
    // pulls focus in from elsewhere.
    if (editing && (sgProps->hasFocus() || sgProps->isAncestorOf(QApplication::focusWidget())))
        FEdit->setFocus();
    sgProps->viewport()->update();
}

void TfrmRepMenager::PlaceEditors()
{
    const int row = CurrentRow();
    const QRect cell = row >= 0 ? sgProps->visualRect(sgProps->model()->index(row, 1)) : QRect();
    // With no visible value cell, the button and the editor are moved off-screen rather than
    // hidden.
    if (!cell.isValid()) {
        sbAction->move(-100, -100);
        FEdit->move(-1000, -1000);
        return;
    }
    const int size = sbAction->width();
    sbAction->move(cell.right() + 1 - size, cell.top());
    // The line edit is narrowed by the button's width only while the button shows.
    const int right = sbAction->isHidden() ? 0 : size;
    FEdit->setGeometry(cell.adjusted(1, 1, -1 - right, -1));
}

bool TfrmRepMenager::CommitPendingEdit()
{
    // Returns true when there is nothing to write: not editing, already applying, no row, or
    // unchanged text.
    if (!FEditing || FBusy || FEditRow < 0 || FEdit->text() == FEditOriginal)
        return true;
    return ApplyTextToRow(FEditRow, FEdit->text());
}

void TfrmRepMenager::ApplyTypedText(const QString& text)
{
    ApplyTextToRow(CurrentRow(), text);
}

bool TfrmRepMenager::ApplyTextToRow(int row, const QString& text)
{
    const TRow* r = RowAt(row);
    if (!r || !FSelectedObject || FBusy)
        return false;
    const OverrideCursor wait;
    // A message shown meanwhile takes the focus from the cell: nothing is applied twice.
    FBusy = true;
    // Resets FBusy on every return and on an exception.
    const struct Done {
        bool& busy;
        ~Done() { busy = false; }
    } done{FBusy};
    // The row is copied because the steps below refresh the inspector, and the pointer only
    // addresses an element of FRows.
    const TRow target = *r;
    // The row labelled NAZWA renames the component instead of writing a property.
    if (target.label.toUpper() == QLatin1String("NAZWA"))
        return Rename(text);
    try {
        // A parse error is shown by ShowFailure, which puts the kept value back into the cell.
        return ApplyPropertyValue(target.property.name, ParseTypedText(target.property, text),
                                  TargetsOf(target.property.name));
    } catch (const EPropertyError& e) {
        ShowFailure(e.Message());
        return false;
    }
}

bool TfrmRepMenager::Rename(const QString& name)
{
    QObject* current = FSelectedObject;
    TComponent* component = AsComponent(current);
    if (!component)
        return false;
    // Surrounding spaces are dropped. An unchanged name only refreshes the cell and counts as
    // success.
    const QString newName = name.trimmed();
    if (newName == component->Name()) {
        RefreshPropertyValues();
        return true;
    }
    const TComponent* owner = component->Owner();
    const TComponent* existing = owner ? owner->FindComponent(newName) : nullptr;
    // The name is looked up among the owner's components, and finding the component itself is not
    // a clash.
    if (existing && existing != component) {
        ShowFailure(
            QStringLiteral("Komponent o podanej nazwie już istnieje, musisz podać inną nazwę tego komponentu!"));
        return false;
    }
    if (!TComponent::IsValidIdent(newName)) {
        ShowFailure(newName.isEmpty() ? QStringLiteral("Nazwa komponentu nie może być pusta.")
                                      : QStringLiteral("\"%1\" nie jest poprawną nazwą komponentu: nazwa zaczyna "
                                                       "się od litery lub znaku _ i zawiera tylko litery łacińskie, "
                                                       "cyfry i znak _.")
                                            .arg(newName));
        return false;
    }
    // The undo snapshot is taken only after every check has passed, so a refused name leaves no
    // undo step.
    SaveSnapshot();
    try {
        component->SetName(newName);
    } catch (const EStreamError& e) {
        ShowFailure(e.Message());
        return false;
    }
    AfterChange();
    // The row index is kept across Refresh so the same row is selected again.
    const int row = CurrentRow();
    Refresh();
    SelectRow(row);
    return true;
}

bool TfrmRepMenager::ApplyPropertyValue(const QString& property, const QVariant& value, const QList<QObject*>& objects)
{
    if (objects.isEmpty())
        return false;
    // One snapshot covers every object written, so a single undo reverts them all.
    SaveSnapshot();
    QString failure;
    QStringList held;
    for (QObject* object : objects) {
        const TPropertyDescriptor* p = FindPropertyDescriptor(object->metaObject(), property);
        // Objects without this property are skipped.
        if (!p)
            continue;
        try {
            WriteValue(object, *p, value);
            // A band keeps to what a page can print, as when a report file is read.
            if (auto* band = qobject_cast<TQRCustomBand*>(object))
                held << band->HoldToPage();
        } catch (const EPropertyError& e) {
            // Writing continues to the other objects after a failure. Only the last message is
            // kept and shown.
            failure = e.Message();
        } catch (const EStreamError& e) {
            failure = e.Message();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (auto* widget = qobject_cast<QWidget*>(object))
            widget->update();
    }
    AfterChange();
    if (!held.isEmpty()) {
        shell::ShowMessageDialog(MessageTitle,
                                 QStringLiteral("Strona nie pokaże takiej wartości; przyjęto:\r\n")
                                     + held.join(QStringLiteral("\r\n")),
                                 QStringLiteral("W"), 1);
        repaint();
    }
    if (failure.isEmpty())
        return true;
    ShowFailure(failure);
    return false;
}

void TfrmRepMenager::SaveSnapshot()
{
    // Without a designer, no undo snapshot is taken.
    if (TfrmRaportDesigner* designer = Designer())
        designer->SaveUndoSnapshot();
}

void TfrmRepMenager::AfterChange()
{
    if (TfrmRaportDesigner* designer = Designer()) {
        designer->SetAllEvents();
        designer->GML().UpdatePosition();
        designer->update();
    }
    RefreshPropertyValues();
}

void TfrmRepMenager::ShowFailure(const QString& message)
{
    // The cell shows the value the object kept before the message appears.
    RefreshPropertyValues();
    shell::ShowMessageDialog(MessageTitle, message, QStringLiteral("W"), 1);
    repaint();
}

// Returns true when the key is consumed. Navigation keys write the text and then move, staying put
// on the first or last row.
bool TfrmRepMenager::EditKey(QKeyEvent* key)
{
    const int row = CurrentRow();
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Down:
        CommitPendingEdit();
        SelectRow(row + 1 < RowCount() ? row + 1 : row);
        return true;
    case Qt::Key_Backtab:
    case Qt::Key_Up:
        CommitPendingEdit();
        SelectRow(row > 0 ? row - 1 : row);
        return true;
    // Escape only restores the text, so a later commit finds it unchanged and writes nothing.
    case Qt::Key_Escape: FEdit->setText(FEditOriginal); return true;
    default: break;
    }
    const QString text = key->text();
    // Control and Alt combinations, and keys without printable text, go on to the line edit.
    if (text.isEmpty() || !text.front().isPrint() || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const TRow* r = RowAt(row);
    const TTypeKind kind = r ? r->property.kind : TTypeKind::String;
    if (kind != TTypeKind::Integer && kind != TTypeKind::Float)
        return false;
    // Only number cells filter keys, and a rejected character is swallowed: a letter typed into an
    // Integer cell does nothing.
    return !AcceptedInNumber(kind, text.front());
}

// ---- the button, lists and editors --------------------------------------------------------

void TfrmRepMenager::ActionButtonClick()
{
    const TRow* r = RowAt(CurrentRow());
    if (!r || !FSelectedObject)
        return;
    const TRow row = *r;
    try {
        // Enumerations and object-list properties open the list, TQRFrame opens the frame panel,
        // and every other property runs its registered editor.
        if (row.property.IsEnumeration() || OpensObjectList(row.property))
            EditPropertyWithList(row);
        else if (row.property.typeName == QLatin1String("TQRFrame"))
            ShowFrameEditor(row);
        else
            RunEditor(row);
    } catch (...) {
        // A failing editor is logged, and the designer's positions and the classes page are still
        // updated.
        platform::LogDropped(lcReports, "inspector editor failed");
    }
    if (TfrmRaportDesigner* designer = Designer())
        designer->GML().UpdatePosition();
    CheckClassesPage();
}

void TfrmRepMenager::EditPropertyWithList(const TRow& row)
{
    lbEnums->clear();
    const TPropertyDescriptor& p = row.property;
    TQuickRepExt* report = GetSelectedReport();
    TNamedObjectList items;
    if (p.IsEnumeration()) {
        // Enumeration words are listed only when IsNeededType accepts the type. Otherwise the list
        // stays empty and is not shown.
        if (IsNeededType(p.typeName))
            for (const auto& value : p.values)
                items.append({EnumValueWord(value.second), nullptr});
    } else if (report) {
        if (p.typeName == QLatin1String("TDataSet") || p.name == QLatin1String("TargetDataSet")
            || p.name == QLatin1String("OnLinkToDataSet")) {
            report->GetDataSets(items);
        } else if (p.name == QLatin1String("DataField") || p.name == QLatin1String("TargetField")) {
            TDataSet* ds = nullptr;
            // DataField lists the fields of the selected object's own TDataSet. Without one, it
            // uses the report's data set.
            if (p.name == QLatin1String("DataField"))
                if (const TPropertyDescriptor* own = FindPropertyDescriptor(FSelectedObject->metaObject(),
                                                                            QStringLiteral("DataSet")))
                    if (own->typeName == QLatin1String("TDataSet"))
                        ds = qobject_cast<TDataSet*>(ReadObject(FSelectedObject, *own));
            if (!ds)
                ds = report->DataSet();
            for (const QString& field : FieldsOf(*report, ds))
                items.append({field, nullptr});
        } else {
            report->GetQRBandsList(items);
            // A group's footer is a group-footer band, never the group itself or a detail band.
            if (p.name == QLatin1String("FooterBand"))
                items.removeIf([this](const TNamedObject& item) {
                    const auto* band = qobject_cast<const TQRCustomBand*>(item.object);
                    return !band || band == FSelectedObject || band->BandType() != QR::rbGroupFooter;
                });
            // A TComponent property also offers the report itself.
            if (p.typeName == QLatin1String("TComponent"))
                items.append({report->Name(), report});
        }
    }
    const QString current = RowText(CurrentRow());
    for (const TNamedObject& item : items) {
        auto* entry = new QListWidgetItem(item.text, lbEnums);
        entry->setData(Qt::UserRole, QVariant::fromValue<QObject*>(item.object));
        // The first item matching the cell's text becomes current but stays unselected. Enter in
        // the list selects it before applying.
        if (item.text == current && !lbEnums->currentItem())
            lbEnums->setCurrentItem(entry, QItemSelectionModel::NoUpdate);
    }
    OpenValueList();
}

void TfrmRepMenager::OpenValueList()
{
    const int count = lbEnums->count();
    if (count == 0) {
        lbEnums->hide();
        return;
    }
    const int itemHeight = lbEnums->sizeHintForRow(0);
    const int frame = 2 * lbEnums->frameWidth();
    // Up to 7 rows are shown. Example: 3 rows of height 16 take 3 × 17 = 51 pixels plus the frame,
    // and 10 rows take 7 × 16 + 7 = 119 pixels plus the frame, with a scroll bar.
    const int height = (count > 7 ? 7 * itemHeight + 7 : count * (itemHeight + 1)) + frame;
    const QPoint button = sbAction->mapTo(sgProps, QPoint(0, 0));
    int top = button.y() + sbAction->height() + 1;
    // The list opens above the button when there is no room below and enough room above.
    if (top + height > sgProps->height() && button.y() - height - 1 >= 0)
        top = button.y() - height - 1;
    // As wide as the value column, wider when an item needs it, within the grid.
    const QPoint viewport = sgProps->viewport()->mapTo(sgProps, QPoint(0, 0));
    const int scrollBar = count > 7 ? lbEnums->verticalScrollBar()->sizeHint().width() : 0;
    const int right = viewport.x() + sgProps->viewport()->width();
    const int width = std::min(std::max(sgProps->columnWidth(1), lbEnums->sizeHintForColumn(0) + frame + scrollBar + 4),
                               right);
    // The left edge starts at the value column, moves left so the list ends at the viewport's
    // right edge, and is never negative.
    const int left = std::max(0, std::min(viewport.x() + sgProps->columnWidth(0), right - width));
    lbEnums->setFixedWidth(width);
    lbEnums->setGeometry(left, top, width, height);
    if (QListWidgetItem* item = lbEnums->currentItem())
        lbEnums->scrollToItem(item);
    lbEnums->show();
    lbEnums->raise();
    lbEnums->setFocus();
}

void TfrmRepMenager::ApplyEnumSelection()
{
    // FListApplying stops the re-entry that hiding the list and moving the focus would cause
    // through FocusChanged.
    if (FListApplying || !lbEnums->isVisible())
        return;
    FListApplying = true;
    // The choice is read before the selection is cleared and the list is hidden.
    const QList<QListWidgetItem*> chosen = lbEnums->selectedItems();
    const int position = chosen.isEmpty() ? -1 : lbEnums->row(chosen.first());
    const QString text = chosen.isEmpty() ? QString() : chosen.first()->text();
    QObject* object = chosen.isEmpty() ? nullptr : chosen.first()->data(Qt::UserRole).value<QObject*>();
    lbEnums->clearSelection();
    if (lbEnums->hasFocus())
        sgProps->setFocus();
    lbEnums->hide();
    FListApplying = false;
    const TRow* r = RowAt(CurrentRow());
    if (position < 0 || !r || !FSelectedObject) {
        // Nothing chosen: the cell shows the value again (a double click may have swapped it).
        RefreshPropertyValues();
        return;
    }
    const TRow row = *r;
    const TPropertyDescriptor& p = row.property;
    sgProps->item(CurrentRow(), 1)->setText(text);
    const QList<QObject*> targets = TargetsOf(p.name);
    // Object properties receive the chosen object, string properties the text, and enumerations
    // the value at the same position, since the list was built from p.values in order.
    if (p.typeName == QLatin1String("TDataSet") || IsOneOf(p.name, {"LinkBand", "Master", "FooterBand"}))
        ApplyPropertyValue(p.name, QVariant::fromValue(object), targets);
    else if (p.kind == TTypeKind::String)
        ApplyPropertyValue(p.name, text, targets);
    else if (position < p.values.size())
        ApplyPropertyValue(p.name, p.values.at(position).first, targets);
}

void TfrmRepMenager::ValueDoubleClick()
{
    QTableWidgetItem* item = sgProps->item(CurrentRow(), 1);
    if (!item)
        return;
    // Tak and Nie are swapped in the cell first. Then, if a button shows, its list or editor
    // opens.
    if (item->text() == QLatin1String("Tak"))
        item->setText(QStringLiteral("Nie"));
    else if (item->text() == QLatin1String("Nie"))
        item->setText(QStringLiteral("Tak"));
    if (sbAction->isVisible())
        ActionButtonClick();
}

void TfrmRepMenager::RunEditor(const TRow& row)
{
    const TPropertyEditor* editor = FindPropertyEditor(row.property);
    if (!editor)
        return;
    const QString name = row.property.name;
    TPropertyEditContext context;
    context.parent = this;
    context.object = FSelectedObject;
    context.objects = TargetsOf(name);
    context.property = &row.property;
    context.report = GetSelectedReport();
    context.text = RowText(CurrentRow());
    // The writer captures the objects selected when the editor opened, even if the selection
    // changes while it runs.
    context.apply = [this, name, objects = context.objects](const QVariant& value) {
        ApplyPropertyValue(name, value, objects);
    };
    context.beforeChange = [this] { SaveSnapshot(); };
    try {
        (*editor)(context);
    } catch (const EPropertyError& e) {
        ShowFailure(e.Message());
    } catch (const std::exception& e) {
        ShowFailure(QString::fromUtf8(e.what()));
    }
    // Runs even after a failure, so the designer and cells show what the objects now hold.
    AfterChange();
}

void TfrmRepMenager::ShowFrameEditor(const TRow& row)
{
    const auto* frame = qobject_cast<const TQRFrame*>(ReadObject(FSelectedObject, row.property));
    if (!frame)
        return;
    paFrame->ShowFrameEditor(*frame);
    paFrame->adjustSize();
    const QPoint button = sbAction->mapTo(sgProps, QPoint(0, 0));
    // The panel is right-aligned with the button and three button heights below it, pulled up to
    // fit inside the grid.
    const int left = std::max(0, button.x() + sbAction->width() - paFrame->width());
    int top = button.y() + 3 * sbAction->height();
    if (top + paFrame->height() > sgProps->height())
        top = std::max(0, sgProps->height() - paFrame->height());
    paFrame->move(left, top);
    paFrame->show();
    paFrame->raise();
    RefreshPropertyValues();
}

void TfrmRepMenager::ApplyFrameEditor()
{
    const QList<QObject*> targets = TargetsOf(QStringLiteral("Frame"));
    if (targets.isEmpty())
        return;
    SaveSnapshot();
    for (QObject* object : targets) {
        const TPropertyDescriptor* p = FindPropertyDescriptor(object->metaObject(), QStringLiteral("Frame"));
        if (auto* frame = p ? qobject_cast<TQRFrame*>(ReadObject(object, *p)) : nullptr)
            paFrame->ApplyTo(*frame);
        if (auto* widget = qobject_cast<QWidget*>(object))
            widget->update();
    }
    AfterChange();
}

void TfrmRepMenager::HidePopups()
{
    if (lbEnums->isVisible()) {
        // Set so that hiding the list does not apply its selection.
        FListApplying = true;
        lbEnums->clearSelection();
        lbEnums->hide();
        FListApplying = false;
    }
    paFrame->hide();
}

void TfrmRepMenager::FocusChanged(QWidget* old, QWidget* now)
{
    // Leaving the list applies what was chosen in it.
    if (old == lbEnums && lbEnums->isVisible())
        ApplyEnumSelection();
    if (now && (now == this || isAncestorOf(now)))
        return;
    // A dialog opened from the inspector keeps its panel.
    if (QApplication::activeModalWidget())
        return;
    HidePopups();
}

bool TfrmRepMenager::eventFilter(QObject* watched, QEvent* event)
{
    try {
        if (watched == FEdit) {
            if (event->type() == QEvent::KeyPress)
                return EditKey(static_cast<QKeyEvent*>(event));
            // A focus loss caused by a popup does not write the text.
            if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                CommitPendingEdit();
        } else if (watched == lbEnums && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter with nothing selected takes the current item.
                if (lbEnums->selectedItems().isEmpty() && lbEnums->currentItem())
                    lbEnums->currentItem()->setSelected(true);
                ApplyEnumSelection();
                return true;
            }
            if (key == Qt::Key_Escape) {
                HidePopups();
                sgProps->setFocus();
                RefreshPropertyValues();
                return true;
            }
        } else if (watched == sgProps->viewport() && event->type() == QEvent::Resize) {
            PlaceEditors();
        }
    } catch (...) {
        platform::LogDropped(lcReports, "inspector event dropped");
    }
    // Every event also reaches the base filter, unless a branch above consumed it by returning
    // true.
    return QDockWidget::eventFilter(watched, event);
}
