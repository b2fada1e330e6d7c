// In-memory table: named typed fields, rows, a cursor with edit/post/cancel, locate, index order, a filter,
// and the XML data-packet files of the boot configuration.
#pragma once
#include "platform/MemTableFields.h"
#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <functional>

class QSqlRecord;

namespace platform {

class MemTable : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum LocateOption { CaseInsensitive = 1, PartialKey = 2 };

    explicit MemTable(const QString& name = {}, QObject* parent = nullptr);
    ~MemTable() override;

    QString name() const { return objectName(); }

    // Structure. Changing the fields closes the table (its rows are dropped); names are unique ignoring case.
    void clearFields();
    void addField(const FieldDef& def);
    void addField(const QString& name, FieldType type, int size = 0);
    const QVector<FieldDef>& fieldDefs() const { return m_data.fields; }
    int fieldCount() const { return m_data.fields.size(); }
    int fieldIndex(const QString& name) const; // -1 when missing; ignoring case
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    void setStructureFrom(const QSqlRecord& rec);
    void createDataSet(); // active and empty with the current fields
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    void emptyDataSet();

    // Whole contents in insertion order, for bulk copies; setData replaces structure and rows and
    // leaves the cursor on the first row.
    const MemTableData& data() const { return m_data; }
    void setData(MemTableData data);
    void copyFrom(const MemTable& other); // structure and all rows (filter and order of `other` not applied)

    // Cursor; recNo is 0-based among the visible rows, -1 when there is none.
    int recordCount() const;
    int recNo() const;
    bool first();
    bool next();
    bool prior();
    bool last();
    bool moveTo(int recNo);
    bool eof() const;
    bool bof() const;
    bool isEmpty() const { return recordCount() == 0; }

    // Editing. Moving the cursor or starting another edit posts a pending one; edit() on an empty table appends.
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    void appendRecord(const QVariantList& values); // one row, values in field order, posted
    State state() const { return m_state; }

    QVariant value(const QString& field) const;
    QVariant value(int index) const;
    void setValue(const QString& field, const QVariant& v);
    void setValue(int index, const QVariant& v);
    bool isNull(const QString& field) const;
    QString asString(const QString& field) const;
    int asInteger(const QString& field) const;
    double asFloat(const QString& field) const;
    bool asBoolean(const QString& field) const;

    // Finds the first visible row (in index order) whose fields equal the values; moves there on success.
    bool locate(const QStringList& fields, const QVariantList& values, int options = 0);

    // "A;B": rows are visited in that order (stable); "" restores insertion order.
    void setIndexFieldNames(const QString& names);
    QString indexFieldNames() const { return m_indexNames; }

    // Rows for which the predicate is false are hidden while filtered; the predicate reads the candidate
    // row through value() and the as...() getters.
    void setFilter(std::function<bool(const MemTable&)> pred);
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    // Attached views: signals are held back while disabled; the last enable sends one dataChanged().
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // Client-dataset XML data packet. Saving writes data fields only, all rows in insertion order.
    QByteArray saveToXml() const;
    void loadFromXml(const QByteArray& xml, const QString& sourceName = {});
    void saveToFile(const QString& path) const;
    void loadFromFile(const QString& path);

signals:
    void dataChanged();
    void currentChanged();

private:
    void checkActive() const;
    void checkBrowseMode();
    void startInsert(int storagePos);
    const FieldDef& def(int index) const;
    int requireField(const QString& name) const;
    void ensureView() const;
    void invalidateView() { m_viewDirty = true; }
    bool setPosition(int pos);
    bool rowVisible(int row) const;
    void notifyData();
    void notifyCurrent();
    void resetCursor();

    MemTableData m_data;
    State m_state = State::Inactive;
    MemRow m_buffer;     // the record being edited or inserted
    int m_insertAt = -1; // storage position of the record being inserted, -1 to append
    int m_savedRow = -1; // current row before an insert, restored by cancel
    QString m_indexNames;
    QVector<int> m_indexFields;
    std::function<bool(const MemTable&)> m_filter;
    bool m_filtered = false;
    int m_disableCount = 0;

    // Visible rows (storage indices, filtered and ordered), rebuilt lazily; the cursor follows its row.
    mutable QVector<int> m_view;
    mutable bool m_viewDirty = true;
    mutable int m_row = -1; // storage index of the current row
    mutable int m_pos = -1; // its position in m_view
    mutable bool m_bof = true;
    mutable bool m_eof = true;
    mutable int m_evalRow = -1; // row handed to the filter predicate
};

// Disables the table's attached views for a scope.
class ControlsOff {
public:
    explicit ControlsOff(MemTable& t) : m_t(t) { m_t.disableControls(); }
    ~ControlsOff() { m_t.enableControls(); }
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

private:
    MemTable& m_t;
};

} // namespace platform
