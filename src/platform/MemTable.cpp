/*
 * An in-memory table keeps its rows in storage (insertion) order in m_data. A lazily rebuilt view
 * of storage indices applies the filter and the index order, and the cursor keeps both its storage
 * row and its view position, so it follows its row whenever the view is rebuilt. Edits go through
 * a one-row buffer: edit, append and insert fill it, setValue converts values into it, post checks
 * required fields and writes it to storage, and cancel drops it. Any cursor move posts a pending
 * edit first. dataChanged and currentChanged are held back while controls are disabled, and XML
 * goes through the data-packet reader and writer and an atomic file write.
 */
#include "platform/MemTable.h"
#include "platform/SystemReason.h"
#include "platform/AtomicFile.h"
#include "platform/MemTableXml.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>

namespace platform {

namespace {

bool isNullValue(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// Order of two stored values of one field: null first, texts ignoring case before case.
int compareValues(const QVariant& a, const QVariant& b)
{
    const bool an = isNullValue(a), bn = isNullValue(b);
    // A null equals only another null and sorts before every value.
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (a.typeId()) {
    case QMetaType::QString: {
        // Case is ignored first and used only to break ties, so "ABC" and "abc" stay distinct but
        // sort together, with "ABC" first ('A' 65 < 'a' 97).
        const QString sa = a.toString(), sb = b.toString();
        const int c = sa.compare(sb, Qt::CaseInsensitive);
        return c ? c : sa.compare(sb, Qt::CaseSensitive);
    }
    case QMetaType::QByteArray: return a.toByteArray().compare(b.toByteArray());
    default: {
        // Unordered results, such as values of types that cannot be compared, count as equal, so
        // stable_sort keeps their storage order.
        const QPartialOrdering o = QVariant::compare(a, b);
        if (o == QPartialOrdering::Less)
            return -1;
        return o == QPartialOrdering::Greater ? 1 : 0;
    }
    }
}

// Points value() at a candidate row while the filter predicate runs. The destructor resets the
// slot to -1 even if the predicate throws, so later value() calls read the cursor again.
class EvalRowGuard {
public:
    EvalRowGuard(int& slot, int row) : m_slot(slot) { m_slot = row; }
    ~EvalRowGuard() { m_slot = -1; }
    EvalRowGuard(const EvalRowGuard&) = delete;
    EvalRowGuard& operator=(const EvalRowGuard&) = delete;
private:
    int& m_slot;
};

} // namespace

MemTable::MemTable(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
}

MemTable::~MemTable() = default;

// ---- structure ----

void MemTable::clearFields()
{
    // Closing first drops the rows, so no row outlives the field list it was built for.
    close();
    m_data.fields.clear();
    m_indexNames.clear();
    m_indexFields.clear();
}

void MemTable::addField(const FieldDef& def)
{
    if (def.name.trimmed().isEmpty())
        throw MemTableError(QStringLiteral("Pole tabeli %1 musi mieć nazwę").arg(name()));
    if (hasField(def.name))
        throw MemTableError(QStringLiteral("Pole %1 już istnieje w tabeli %2").arg(def.name, name()));
    // Existing rows would lack the new column, so adding a field closes the table and drops all
    // rows.
    close();
    m_data.fields.append(def);
}

void MemTable::addField(const QString& name, FieldType type, int size)
{
    FieldDef def;
    def.name = name;
    def.type = type;
    def.size = size;
    addField(def);
}

int MemTable::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_data.fields.size(); ++i)
        if (m_data.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void MemTable::setStructureFrom(const QSqlRecord& rec)
{
    clearFields();
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        FieldDef def;
        def.name = f.name();
        // A meta type with no matching field type is stored as String; a length is kept only for
        // string fields and only when it is positive.
        def.type = fieldTypeFromMetaType(f.metaType());
        if (def.type == FieldType::Unknown)
            def.type = FieldType::String;
        if (isStringType(def.type) && f.length() > 0)
            def.size = f.length();
        def.required = f.requiredStatus() == QSqlField::Required;
        addField(def);
    }
}

void MemTable::createDataSet()
{
    close();
    m_state = State::Browse;
    resetCursor();
    notifyData();
}

void MemTable::close()
{
    const bool wasActive = isActive();
    m_state = State::Inactive;
    m_data.rows.clear();
    m_buffer.clear();
    resetCursor();
    if (wasActive)
        notifyData();
}

void MemTable::emptyDataSet()
{
    checkActive();
    m_state = State::Browse;
    m_buffer.clear();
    m_data.rows.clear();
    resetCursor();
    notifyData();
}

void MemTable::setData(MemTableData data)
{
    QVector<int> indexFields;
    // Reapplies the current index names to the incoming fields. If any name is missing, the whole
    // order is dropped and the names are cleared, so an order is never applied in part.
    const QStringList names = m_indexNames.split(';', Qt::SkipEmptyParts);
    for (const QString& n : names) {
        const auto it = std::find_if(data.fields.cbegin(), data.fields.cend(), [&](const FieldDef& d) {
            return d.name.compare(n.trimmed(), Qt::CaseInsensitive) == 0;
        });
        if (it == data.fields.cend()) {
            indexFields.clear();
            break;
        }
        indexFields.append(int(it - data.fields.cbegin()));
    }
    // Pads or cuts every row to the field count, so value(i) for a valid field index is always in
    // range.
    for (MemRow& row : data.rows)
        row.resize(data.fields.size());
    m_data = std::move(data);
    m_indexFields = indexFields;
    if (indexFields.isEmpty())
        m_indexNames.clear();
    m_state = State::Browse;
    m_buffer.clear();
    resetCursor();
    // On an empty table this fails and leaves the cursor at -1 with bof and eof set.
    setPosition(0);
    notifyData();
}

void MemTable::copyFrom(const MemTable& other)
{
    if (&other != this)
        setData(other.m_data);
}

// ---- cursor ----

void MemTable::resetCursor()
{
    m_view.clear();
    m_viewDirty = true;
    m_row = m_pos = -1;
    m_bof = m_eof = true;
}

bool MemTable::rowVisible(int row) const
{
    // Without a predicate, or with filtering off, every row is shown.
    if (!m_filtered || !m_filter)
        return true;
    EvalRowGuard guard(m_evalRow, row);
    return m_filter(*this);
}

void MemTable::ensureView() const
{
    if (!m_viewDirty)
        return;
    m_view.clear();
    const int n = int(m_data.rows.size());
    m_view.reserve(n);
    for (int i = 0; i < n; ++i)
        if (rowVisible(i))
            m_view.append(i);
    if (!m_indexFields.isEmpty()) {
        // Rows with equal keys keep storage order. Example: field values in storage order "b",
        // "A", "a" give the view [1, 2, 0].
        std::stable_sort(m_view.begin(), m_view.end(), [this](int a, int b) {
            for (int f : m_indexFields) {
                const int c = compareValues(m_data.rows[a][f], m_data.rows[b][f]);
                if (c)
                    return c < 0;
            }
            return false;
        });
    }
    m_viewDirty = false;
    // The cursor follows its storage row. If that row is now hidden or gone, the old position is
    // clamped into the view; e.g. m_pos 7 in a view of 3 rows gives position 2. An empty view
    // leaves both at -1.
    int pos = m_row >= 0 ? int(m_view.indexOf(m_row)) : -1;
    if (pos < 0 && !m_view.isEmpty())
        pos = std::clamp(m_pos, 0, int(m_view.size()) - 1);
    m_pos = pos;
    m_row = pos >= 0 ? m_view[pos] : -1;
}

bool MemTable::setPosition(int pos)
{
    ensureView();
    // An out-of-range position leaves the cursor unchanged.
    if (pos < 0 || pos >= m_view.size())
        return false;
    m_pos = pos;
    m_row = m_view[pos];
    m_bof = m_eof = false;
    return true;
}

int MemTable::recordCount() const
{
    if (!isActive())
        return 0;
    // Without an active filter the count comes straight from storage, and no view is built.
    if (!m_filtered || !m_filter)
        return int(m_data.rows.size());
    ensureView();
    return m_view.size();
}

int MemTable::recNo() const
{
    if (!isActive())
        return -1;
    ensureView();
    return m_pos;
}

bool MemTable::first()
{
    checkBrowseMode();
    const bool ok = setPosition(0);
    // bof is set even when the move succeeds; eof is set only when the view is empty.
    m_bof = true;
    m_eof = !ok;
    notifyCurrent();
    return ok;
}

bool MemTable::last()
{
    checkBrowseMode();
    ensureView();
    const bool ok = setPosition(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = !ok;
    notifyCurrent();
    return ok;
}

bool MemTable::next()
{
    checkBrowseMode();
    ensureView();
    // Stepping past the last visible row sets eof without moving the cursor or notifying.
    if (setPosition(m_pos + 1)) {
        notifyCurrent();
        return true;
    }
    m_eof = true;
    return false;
}

bool MemTable::prior()
{
    checkBrowseMode();
    ensureView();
    if (m_pos > 0 && setPosition(m_pos - 1)) {
        notifyCurrent();
        return true;
    }
    m_bof = true;
    return false;
}

bool MemTable::moveTo(int recNo)
{
    checkBrowseMode();
    if (!setPosition(recNo))
        return false;
    notifyCurrent();
    return true;
}

bool MemTable::eof() const
{
    ensureView();
    return m_view.isEmpty() || m_eof;
}

bool MemTable::bof() const
{
    ensureView();
    return m_view.isEmpty() || m_bof;
}

// ---- editing ----

void MemTable::checkActive() const
{
    if (!isActive())
        throw MemTableError(QStringLiteral("Tabela %1 nie jest otwarta").arg(name()));
}

void MemTable::checkBrowseMode()
{
    checkActive();
    // A failing post (a required field left empty) throws here, so navigation stops instead of
    // discarding the buffer.
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

void MemTable::startInsert(int storagePos)
{
    // Remembers the current row for cancel; the new buffer holds a null for each field.
    m_savedRow = m_row;
    m_insertAt = storagePos;
    m_buffer = MemRow(fieldCount());
    m_state = State::Insert;
    notifyCurrent();
}

void MemTable::append()
{
    checkBrowseMode();
    startInsert(-1);
}

void MemTable::insert()
{
    checkBrowseMode();
    ensureView();
    // Inserts before the current storage row; with no current row m_row is -1, and post then
    // appends.
    startInsert(m_row);
}

void MemTable::edit()
{
    checkActive();
    if (m_state != State::Browse)
        return;
    ensureView();
    // With no current row, edit falls back to append.
    if (m_row < 0) {
        append();
        return;
    }
    // The buffer is a copy, and the stored row is unchanged until post.
    m_buffer = m_data.rows[m_row];
    m_state = State::Edit;
}

void MemTable::post()
{
    checkActive();
    if (m_state == State::Browse)
        return;
    // The required-field check runs before any change; a throw leaves the table in Edit or Insert
    // with its buffer intact.
    for (int i = 0; i < fieldCount(); ++i)
        if (m_data.fields[i].required && isNullValue(m_buffer[i]))
            throw MemTableError(QStringLiteral("Pole %1 musi mieć wartość").arg(m_data.fields[i].name));
    // With no order and no active filter, an appended row belongs at the end of the view, so the
    // view need not be rebuilt.
    const bool plain = m_indexFields.isEmpty() && !(m_filtered && m_filter);
    if (m_state == State::Edit) {
        // An edit may change key fields or the filter result, so the view is rebuilt and the
        // cursor then follows m_row.
        m_data.rows[m_row] = std::move(m_buffer);
        if (!plain)
            invalidateView();
    } else if (m_insertAt < 0 || m_insertAt >= int(m_data.rows.size())) {
        m_data.rows.push_back(std::move(m_buffer));
        m_row = int(m_data.rows.size()) - 1;
        if (plain && !m_viewDirty) {
            m_view.append(m_row);
            m_pos = int(m_view.size()) - 1;
        } else {
            invalidateView();
        }
    } else {
        // Inserting shifts the storage indices after m_insertAt, so the view must be rebuilt.
        m_data.rows.insert(m_data.rows.begin() + m_insertAt, std::move(m_buffer));
        m_row = m_insertAt;
        invalidateView();
    }
    m_buffer.clear();
    m_state = State::Browse;
    m_bof = m_eof = false;
    notifyData();
}

void MemTable::cancel()
{
    // An insert never moved the cursor off its row, so restoring m_savedRow puts it back; a
    // cancelled edit leaves the stored row untouched.
    if (m_state == State::Insert)
        m_row = m_savedRow;
    if (m_state == State::Edit || m_state == State::Insert) {
        m_state = State::Browse;
        m_buffer.clear();
        notifyData();
    }
}

void MemTable::deleteRecord()
{
    checkActive();
    // Deleting during an insert only discards the unposted row.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // A pending edit is dropped, not posted.
    m_state = State::Browse;
    m_buffer.clear();
    ensureView();
    if (m_row < 0)
        throw MemTableError(QStringLiteral("Tabela %1 jest pusta").arg(name()));
    const int removed = m_row;
    // Removes the row from storage and from the view, then lowers every later storage index by
    // one, so no rebuild is needed. Example: view [3,0,5] with the row at position 0 deleted gives
    // [0,4].
    m_data.rows.erase(m_data.rows.begin() + removed);
    m_view.removeAt(m_pos);
    for (int& r : m_view)
        if (r > removed)
            --r;
    // The cursor lands on the next visible row, or on the new last one when the last row was
    // deleted.
    if (m_pos >= m_view.size())
        m_pos = int(m_view.size()) - 1;
    m_row = m_pos >= 0 ? m_view[m_pos] : -1;
    m_bof = m_eof = m_view.isEmpty();
    notifyData();
}

void MemTable::appendRecord(const QVariantList& values)
{
    append();
    try {
        // Values beyond the field count are ignored, and fields without a value stay null.
        for (int i = 0; i < values.size() && i < fieldCount(); ++i)
            setValue(i, values[i]);
        post();
    } catch (...) {
        cancel();
        throw;
    }
}

// ---- values ----

const FieldDef& MemTable::def(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw MemTableError(QStringLiteral("Tabela %1 nie ma pola o numerze %2").arg(name()).arg(index));
    return m_data.fields[index];
}

int MemTable::requireField(const QString& field) const
{
    const int i = fieldIndex(field);
    if (i < 0)
        throw MemTableError(QStringLiteral("Nie znaleziono pola %1 w tabeli %2").arg(field, name()));
    return i;
}

QVariant MemTable::value(int index) const
{
    // Called only to throw on an out-of-range index.
    def(index);
    // While the filter runs it reads the candidate row; during an edit or insert it reads the
    // buffer, so unposted values are seen.
    if (m_evalRow >= 0)
        return m_data.rows[m_evalRow][index];
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer[index];
    if (!isActive())
        return {};
    ensureView();
    return m_row >= 0 ? m_data.rows[m_row][index] : QVariant();
}

QVariant MemTable::value(const QString& field) const
{
    return value(requireField(field));
}

void MemTable::setValue(int index, const QVariant& v)
{
    const FieldDef& d = def(index);
    if (m_state != State::Edit && m_state != State::Insert)
        throw MemTableError(QStringLiteral("Tabela %1 nie jest w trybie edycji").arg(name()));
    // The value is converted to the field's type before it is stored; a value the field cannot
    // hold throws.
    m_buffer[index] = toFieldValue(d, v);
}

void MemTable::setValue(const QString& field, const QVariant& v)
{
    setValue(requireField(field), v);
}

bool MemTable::isNull(const QString& field) const
{
    return isNullValue(value(field));
}

QString MemTable::asString(const QString& field) const
{
    return valueToText(value(field));
}

int MemTable::asInteger(const QString& field) const
{
    // Converts through a temporary Integer field, so text and other stored types are read as
    // numbers; a null gives 0.
    const QVariant v = toFieldValue(FieldDef{field, FieldType::Integer}, value(field));
    return isNullValue(v) ? 0 : v.toInt();
}

double MemTable::asFloat(const QString& field) const
{
    const QVariant v = toFieldValue(FieldDef{field, FieldType::Float}, value(field));
    return isNullValue(v) ? 0.0 : v.toDouble();
}

bool MemTable::asBoolean(const QString& field) const
{
    const QVariant v = toFieldValue(FieldDef{field, FieldType::Boolean}, value(field));
    return !isNullValue(v) && v.toBool();
}

// ---- search, order, filter ----

bool MemTable::locate(const QStringList& fields, const QVariantList& values, int options)
{
    if (fields.size() != values.size())
        throw MemTableError(QStringLiteral("Liczba pól i wartości szukania w tabeli %1 nie jest równa").arg(name()));
    checkBrowseMode();
    struct Key {
        int field;
        QVariant value;
        QString text;
    };
    QVector<Key> keys;
    for (int i = 0; i < fields.size(); ++i) {
        const int f = requireField(fields[i]);
        const FieldDef& d = m_data.fields[f];
        Key key{f, {}, {}};
        // A conversion failure makes the search return false, with the cursor left where it was.
        try {
            key.value = toFieldValue(d, values[i]);
        } catch (const MemTableError&) {
            return false; // a value the field cannot hold matches no row
        }
        // This text form is used to compare string fields, with or without case and as a prefix.
        key.text = valueToText(key.value);
        keys.append(key);
    }
    const Qt::CaseSensitivity cs = (options & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    ensureView();
    for (int pos = 0; pos < m_view.size(); ++pos) {
        const MemRow& row = m_data.rows[m_view[pos]];
        const bool match = std::all_of(keys.cbegin(), keys.cend(), [&](const Key& k) {
            const QVariant& v = row[k.field];
            // A null key matches only a null value.
            if (isNullValue(k.value) || isNullValue(v))
                return isNullValue(k.value) && isNullValue(v);
            if (!isStringType(m_data.fields[k.field].type))
                return compareValues(v, k.value) == 0;
            const QString s = v.toString();
            // With PartialKey the value is a prefix, e.g. "Kow" matches "Kowalski".
            return (options & PartialKey) ? s.startsWith(k.text, cs) : s.compare(k.text, cs) == 0;
        });
        if (match) {
            setPosition(pos);
            notifyCurrent();
            return true;
        }
    }
    return false;
}

void MemTable::setIndexFieldNames(const QString& names)
{
    QVector<int> fields;
    // requireField throws on an unknown name before any state changes, so a bad name list leaves
    // the old order in place.
    for (const QString& n : names.split(';', Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            fields.append(requireField(n.trimmed()));
    if (isActive())
        checkBrowseMode();
    m_indexNames = names;
    m_indexFields = fields;
    invalidateView();
    notifyData();
}

void MemTable::setFilter(std::function<bool(const MemTable&)> pred)
{
    if (isActive())
        checkBrowseMode();
    m_filter = std::move(pred);
    invalidateView();
    notifyData();
}

void MemTable::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    if (isActive())
        checkBrowseMode();
    m_filtered = on;
    invalidateView();
    notifyData();
}

// ---- attached controls ----

void MemTable::disableControls()
{
    // Calls nest as a counter; one enable is needed for each disable, and extra enables at zero
    // are ignored.
    ++m_disableCount;
}

void MemTable::enableControls()
{
    if (m_disableCount == 0)
        return;
    // Only dataChanged is sent at the end; a currentChanged held back while disabled is not sent
    // again.
    if (--m_disableCount == 0)
        emit dataChanged();
}

void MemTable::notifyData()
{
    if (m_disableCount == 0)
        emit dataChanged();
}

void MemTable::notifyCurrent()
{
    if (m_disableCount == 0)
        emit currentChanged();
}

// ---- files ----

QByteArray MemTable::saveToXml() const
{
    return writeDataPacket(m_data);
}

void MemTable::loadFromXml(const QByteArray& xml, const QString& sourceName)
{
    setData(readDataPacket(xml, sourceName.isEmpty() ? name() : sourceName));
}

void MemTable::saveToFile(const QString& path) const
{
    try {
        writeFileAtomically(path, saveToXml());
    } catch (const FileWriteError& e) {
        throw MemTableError(e.message());
    }
}

void MemTable::loadFromFile(const QString& path)
{
    // The native form of the path names the file in every message and is passed on as the source
    // name for parse errors.
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists())
        throw MemTableError(QStringLiteral("Plik %1 nie istnieje").arg(shown));
    if (info.isDir())
        throw MemTableError(QStringLiteral("%1 jest folderem, a nie plikiem").arg(shown));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw MemTableError(
            QStringLiteral("Nie można odczytać pliku %1: %2").arg(shown, platform::SystemReason(file.errorString())));
    loadFromXml(file.readAll(), shown);
}

} // namespace platform
