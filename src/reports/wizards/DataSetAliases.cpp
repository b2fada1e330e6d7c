// The data-source wizard's alias tree (aliases, their tables) and index tree.
#include "platform/data/DataSet.h"
#include "reports/wizards/DataSetForm.h"
#include "shell/ADODBLogic.h"
#include "shell/Komunikaty.h"
#include "shell/ModalResult.h"
#include "shell/QrSlave.h"
#include <QApplication>
#include <QStyle>
#include <QTreeWidget>

namespace {

// Picture maps each value to a standard style icon.
enum NodePicture { AliasPicture, TablePicture, IndexPicture };

QIcon Picture(NodePicture picture)
{
    QStyle* style = QApplication::style();
    switch (picture) {
    case AliasPicture: return style->standardIcon(QStyle::SP_DriveNetIcon);
    case TablePicture: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case IndexPicture: return style->standardIcon(QStyle::SP_FileDialogListView);
    }
    // Reached only for values outside the enumeration; they get an empty icon.
    return {};
}

// A one-column item not yet in any tree; whoever adds it takes ownership.
QTreeWidgetItem* NewNode(const QString& text, NodePicture picture)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setIcon(0, Picture(picture));
    return item;
}

} // namespace

void TfrmDataSet::ReadAliasesToNodes()
{
    // The tree is rebuilt from scratch; when the list cannot be read, it stays empty after the
    // error is reported.
    tvAliases->clear();
    QStringList names;
    try {
        shell::Settings()->GetAliasList(names);
    } catch (...) {
        shell::ReportException();
        return;
    }
    for (const QString& name : names)
        tvAliases->addTopLevelItem(NewNode(name, AliasPicture));
}

// Climbs to the top-level alias node; a null item gives null.
QTreeWidgetItem* TfrmDataSet::AliasNode(QTreeWidgetItem* item) const
{
    while (item && item->parent())
        item = item->parent();
    return item;
}

// Every click selects the alias in the settings; a table node also sets TableName, while an alias
// node leaves TableName as it was.
void TfrmDataSet::AliasClicked(QTreeWidgetItem* item)
{
    if (!item)
        return;
    try {
        QTreeWidgetItem* alias = AliasNode(item);
        shell::Settings()->SetAlias(alias->text(0));
        if (item != alias)
            TableName = item->text(0);
    } catch (const std::exception& e) {
        shell::TADOLogic::ShowErrorMessage(e);
    }
}

// Returns false and adds no children when the login fails; a refused login (EAbort) shows nothing.
// On success, the tables are sorted A to Z and the node is expanded.
bool TfrmDataSet::ListTables(QTreeWidgetItem* aliasNode)
{
    QStringList tables;
    try {
        shell::Settings()->GetTablesName(aliasNode->text(0), tables, false);
    } catch (const EAbort&) {
        return false; // the login was refused
    } catch (const EDatabaseError& e) {
        shell::ShowMessageDialog(QString(),
                                 QStringLiteral("Próba logowania do źródła nie powiodła się ! ") + e.Message(),
                                 QStringLiteral("I"), 1);
        return false;
    } catch (const std::exception& e) {
        shell::ShowMessageDialog(
            QString(), QStringLiteral("Próba logowania do źródła nie powiodła się ! ") + QString::fromUtf8(e.what()),
            QStringLiteral("I"), 1);
        return false;
    }
    for (const QString& table : tables)
        aliasNode->addChild(NewNode(table, TablePicture));
    aliasNode->sortChildren(0, Qt::AscendingOrder);
    aliasNode->setExpanded(true);
    return true;
}

void TfrmDataSet::AliasDoubleClicked(QTreeWidgetItem* item)
{
    // Only alias nodes respond: the first double-click loads the tables, and later double-clicks
    // toggle expansion.
    if (!item || item->parent())
        return;
    if (item->childCount() == 0)
        ListTables(item);
    else
        item->setExpanded(!item->isExpanded());
}

// Names match case-insensitively and the first matching alias wins. For example, ("main",
// "ORDERS") selects the node "MAIN" and then its child "orders". It returns false when the table
// is not among the children, including when listing them failed.
bool TfrmDataSet::SelectAliasNode(const QString& alias, const QString& table)
{
    for (int i = 0; i < tvAliases->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = tvAliases->topLevelItem(i);
        if (node->text(0).compare(alias, Qt::CaseInsensitive) != 0)
            continue;
        tvAliases->setCurrentItem(node);
        AliasClicked(node);
        if (table.isEmpty())
            return true;
        if (node->childCount() == 0)
            AliasDoubleClicked(node);
        for (int j = 0; j < node->childCount(); ++j)
            if (node->child(j)->text(0).compare(table, Qt::CaseInsensitive) == 0) {
                tvAliases->setCurrentItem(node->child(j));
                AliasClicked(node->child(j));
                return true;
            }
        return false;
    }
    return false;
}

void TfrmDataSet::NewConnection()
{
    QString name;
    try {
        name = shell::Settings()->CreateNewConnection();
    } catch (const std::exception& e) {
        shell::TADOLogic::ShowErrorMessage(e);
        return;
    }
    // An empty name means no connection was created.
    if (name.isEmpty())
        return;
    QTreeWidgetItem* node = NewNode(name, AliasPicture);
    tvAliases->addTopLevelItem(node);
    tvAliases->setCurrentItem(node);
    AliasClicked(node);
    ListTables(node);
}

void TfrmDataSet::EditAlias()
{
    // The current item may be a table, so the search climbs to its alias.
    QTreeWidgetItem* node = AliasNode(tvAliases->currentItem());
    if (!node)
        return;
    node->setExpanded(false);
    try {
        shell::Settings()->EditConnection(node->text(0));
    } catch (const std::exception& e) {
        shell::TADOLogic::ShowErrorMessage(e);
    }
    // The tables are listed again at the next double-click.
    qDeleteAll(node->takeChildren());
    TableName.clear();
}

void TfrmDataSet::DeleteAlias()
{
    QTreeWidgetItem* node = AliasNode(tvAliases->currentItem());
    if (!node)
        return;
    const QString name = node->text(0);
    if (shell::ShowMessageDialog(QString(), QStringLiteral("Czy na pewno chcesz usunąć alias %1?").arg(name),
                                 QStringLiteral("P"), 6)
        != shell::mrYes)
        return;
    try {
        shell::Settings()->DeleteAlias(name);
    } catch (const std::exception& e) {
        shell::TADOLogic::ShowErrorMessage(e);
    }
    TableName.clear();
    // The whole tree is reread, even when the deletion failed.
    ReadAliasesToNodes();
}

void TfrmDataSet::FillIndexTree()
{
    tvIndexDefs->clear();
    // The root is titled TableName; when reading the index names fails, only the root remains.
    QTreeWidgetItem* root = NewNode(TableName, TablePicture);
    tvIndexDefs->addTopLevelItem(root);
    QStringList names;
    QStringList captions;
    try {
        shell::Settings()->GetIndexNames(TableName, names, &captions);
    } catch (const std::exception& e) {
        shell::TADOLogic::ShowErrorMessage(e);
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        // captions.value falls back to the index name when the captions list is shorter: names
        // {"PK","IX1"} with captions {"Primary"} give "Primary" and "IX1".
        QTreeWidgetItem* node = NewNode(captions.value(i, names.at(i)), IndexPicture);
        node->setData(0, Qt::UserRole, names.at(i)); // the index's own name
        root->addChild(node);
    }
    root->setExpanded(true);
}
