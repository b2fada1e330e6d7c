/*
 * Shows a report and its controls as two-column rows in a combo box whose drop-down is a tree
 * view, and maps a chosen row back to a name. Fill builds three parallel structures: the rows in
 * FRows, a case-folded name index in FRowOfName, and the item model that is drawn. SelectName and
 * NameAt read only FRows and FRowOfName. The activated signal turns a row into NameChosen through
 * NameAt. Fill and SelectName block the box's signals, so refilling or selecting from code emits
 * nothing.
 */
#include "reports/inspector/ComponentBox.h"
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <algorithm>

namespace inspector {

TComponentBox::TComponentBox(QWidget* parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("cbComponentBox"));
    // Column 0 holds the name and column 1 the kind; the combo box shows column 0 as its current
    // text.
    FModel = new QStandardItemModel(0, 2, this);
    FView = new QTreeView(this);
    FView->setHeaderHidden(true);
    FView->setRootIsDecorated(false);
    FView->setUniformRowHeights(true);
    FView->setAllColumnsShowFocus(true);
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    setModel(FModel);
    setView(FView);
    setMaxVisibleItems(10);
    connect(this, &QComboBox::activated, this, [this](int row) { Q_EMIT NameChosen(NameAt(row)); });
}

void TComponentBox::Fill(const QString& reportName, const TRows& controls)
{
    TRows rows;
    rows.reserve(controls.size() + 1);
    rows.append({reportName, QStringLiteral("Strona główna")});
    rows.append(controls);
    // Only rows after the first are sorted, so the report's row stays on top. The stable sort
    // keeps controls whose names differ only in letter case in the order they were given.
    std::stable_sort(rows.begin() + 1, rows.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
    // An unchanged list returns here, which keeps the current selection and avoids rebuilding the
    // model on every refresh.
    if (rows == FRows)
        return;
    FRows = rows;
    FRowOfName.clear();
    FRowOfName.reserve(rows.size());
    // Walking backwards lets the earliest row win for a repeated name. For example, Label1 at row
    // 2 and LABEL1 at row 3 both key to LABEL1: row 3 is inserted first and row 2 then overwrites
    // it.
    for (int r = int(rows.size()) - 1; r >= 0; --r)
        FRowOfName.insert(rows[r].first.toUpper(), r);
    const QSignalBlocker block(this);
    QFont nameFont = font();
    nameFont.setPointSize(8);
    nameFont.setBold(true);
    QFont kindFont = font();
    kindFont.setPointSize(8);
    FModel->clear();
    FModel->setColumnCount(2);
    FModel->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        auto* name = new QStandardItem(rows[r].first);
        name->setFont(nameFont);
        name->setForeground(Qt::black);
        name->setBackground(Qt::white);
        auto* kind = new QStandardItem(rows[r].second);
        kind->setFont(kindFont);
        kind->setForeground(QColor(128, 128, 128));
        kind->setBackground(Qt::white);
        FModel->setItem(r, 0, name);
        FModel->setItem(r, 1, kind);
    }
    // No row is current after a refill; the caller picks one with SelectName.
    setCurrentIndex(-1);
}

bool TComponentBox::SelectName(const QString& name)
{
    const QSignalBlocker block(this);
    // An unknown name gives -1, which clears the current row and makes the call return false.
    const int row = FRowOfName.value(name.toUpper(), -1);
    setCurrentIndex(row);
    return row >= 0;
}

QString TComponentBox::NameAt(int row) const
{
    return row >= 0 && row < FRows.size() ? FRows[row].first : QString();
}

void TComponentBox::SetColumnWidths(int name, int kind)
{
    FView->setColumnWidth(0, name);
    FView->setColumnWidth(1, kind);
}

void TComponentBox::showPopup()
{
    // Widens the list to fit both columns before it opens, so a combo box narrower than the two
    // columns does not cut the kind column off.
    FView->setMinimumWidth(FView->columnWidth(0) + FView->columnWidth(1) + 4);
    QComboBox::showPopup();
}

} // namespace inspector
