// The inspector's component box: a combo box with two columns, the object's name (bold) and
// its kind (grey); the report's row comes first, the controls follow sorted by name.
#pragma once
#include <QComboBox>
#include <QHash>
#include <QList>
#include <QString>
#include <utility>

class QStandardItemModel;
class QTreeView;

namespace inspector {

class TComponentBox : public QComboBox {
    Q_OBJECT
public:
    using TRows = QList<std::pair<QString, QString>>;

    explicit TComponentBox(QWidget* parent = nullptr);

    // Refills the rows (name, kind) unless they are the rows shown already.
    void Fill(const QString& reportName, const TRows& controls);
    // Selects the row whose name is name (letter case ignored); false when there is none.
    bool SelectName(const QString& name);
    QString NameAt(int row) const;
    // Widths of the two columns in the drop-down list.
    void SetColumnWidths(int name, int kind);

Q_SIGNALS:
    // The user chose the row with that name.
    void NameChosen(const QString& name);

protected:
    void showPopup() override;

private:
    QStandardItemModel* FModel = nullptr;
    QTreeView* FView = nullptr;
    TRows FRows;
    // Upper-cased name -> its first row.
    QHash<QString, int> FRowOfName;
};

} // namespace inspector
