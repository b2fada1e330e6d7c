/*
 * Runs one SQL statement over the program's in-memory tables by copying them into a fresh SQLite
 * database held in memory. exec makes a column for each field and prepares the statement under an
 * authorizer that records which registered tables it reads and writes and denies everything else.
 * It then copies only those tables and hands the Run to a worker when called on the screen's
 * thread. The Run fills the copies, steps the statement under row, length and stop limits, and
 * reads back every table it wrote. exec then swaps in those tables' data and returns any result
 * rows as a new MemTable, converted through the format settings.
 */
#include "platform/LocalSql.h"
#include "platform/data/RowCursor.h"
#include "platform/data/StatementWait.h"
#include <QLocale>
#include <atomic>
#include <cstring>
#include <map>
#include <optional>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QSet>
#include <QThread>
#include <sqlite3.h>

namespace platform {

namespace {

// Lets unique_ptr close connections and finalize statements on every path, including the throws of
// fail.
struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Every error raised in this file leaves as a LocalSqlError; MemTableErrors caught below are
// rethrown through here with their message.
[[noreturn]] void fail(const QString& message)
{
    throw LocalSqlError(message);
}

QString engineMessage(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// "1 000 000", kept on one line
QString Grouped(qint64 number)
{
    // QLocale::c() omits group separators by default; clearing the options turns them on, and the
    // commas then become no-break spaces, so 1000000 gives 1 000 000 that a line break never
    // splits.
    QLocale grouping = QLocale::c();
    grouping.setNumberOptions({});
    return grouping.toString(number).replace(u',', QChar(0x00A0));
}

[[noreturn]] void failTooLong(const QString& engineText)
{
    const QString message =
        QStringLiteral("Wartość przekracza limit %1 znaków lokalnego SQL").arg(Grouped(kMaxTextLength));
    // The engine's own text, when there is one, follows in brackets after the program's limit
    // message.
    fail(engineText.isEmpty() ? message : QStringLiteral("%1 (%2)").arg(message, engineText));
}

// What the statement may do, and which tables it reads and writes (names in lower case).
struct Guard {
    // Rules apply only while this is set: creating, filling and reading back the copies run with
    // it cleared.
    bool userPhase = false;
    // Keeps only the first denial, so later denials in the same prepare do not replace it.
    QString denied;
    QSet<QString> own; // the tables given to the engine
    // Every own alias or WITH name the statement reads; written tables are added here too.
    QSet<QString> read;
    QSet<QString> written;
};

// Functions a statement may call: SQLite's own over values, none that reaches a file, a library or
// the engine's settings.
bool AllowedFunction(const QByteArray& name)
{
    static const QSet<QByteArray> allowed = {
        // scalar
        "abs", "char", "coalesce", "concat", "concat_ws", "format", "glob", "hex", "ifnull", "iif", "instr", "length",
        "like", "likelihood", "likely", "lower", "ltrim", "max", "min", "nullif", "octet_length", "printf", "quote",
        "random", "replace", "round", "rtrim", "sign", "soundex", "substr", "substring", "trim", "typeof", "unhex",
        "unicode", "unlikely", "upper", "changes", "total_changes", "last_insert_rowid",
        // aggregate and window
        "avg", "count", "group_concat", "string_agg", "sum", "total", "row_number", "rank", "dense_rank",
        "percent_rank", "cume_dist", "ntile", "lag", "lead", "first_value", "last_value", "nth_value",
        // dates
        "date", "time", "datetime", "julianday", "unixepoch", "strftime", "timediff", "current_date", "current_time",
        "current_timestamp",
        // mathematics
        "acos", "acosh", "asin", "asinh", "atan", "atan2", "atanh", "ceil", "ceiling", "cos", "cosh", "degrees", "exp",
        "floor", "ln", "log", "log10", "log2", "mod", "pi", "pow", "power", "radians", "sin", "sinh", "sqrt", "tan",
        "tanh", "trunc",
        // JSON values
        "json", "json_array", "json_array_length", "json_extract", "json_insert", "json_object", "json_patch",
        "json_quote", "json_remove", "json_replace", "json_set", "json_type", "json_valid", "json_group_array",
        "json_group_object", "->", "->>"};
    // Names are lowered first, so PRINTF matches like printf; printf and format themselves land on
    // Run::Printf, which exec registers.
    return allowed.contains(name.toLower());
}

QString quoted(const QString& name)
{
    return '"' + QString(name).replace('"', QLatin1String("\"\"")) + '"';
}

// Whether every connection knows the name as a table: SQLite's own (sqlite_schema) and its
// table-valued functions (pragma_table_info, json_each).
bool KnownTable(const char* name)
{
    // One probe connection per thread, opened once, holding nothing but what SQLite gives every
    // new connection.
    thread_local const Db probe = [] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        return Db(db);
    }();
    // Without a probe every name counts as known, so the authorizer then denies WITH names that
    // are read with no column.
    if (!probe)
        return true;
    // Doubled quotes keep any name a single identifier; only whether the prepare succeeds matters,
    // and the statement never runs.
    const QByteArray sql = "SELECT 1 FROM " + quoted(QString::fromUtf8(name)).toUtf8();
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(probe.get(), sql.constData(), int(sql.size()), &raw, nullptr);
    sqlite3_finalize(raw);
    return rc == SQLITE_OK;
}

int authorize(void* ctx, int action, const char* a1, const char* a2, const char*, const char*)
{
    Guard& g = *static_cast<Guard*>(ctx);
    // Outside the user statement's prepare and step, the connection's own work passes unchecked.
    if (!g.userPhase)
        return SQLITE_OK;
    // SQLITE_DENY makes the prepare fail; exec then shows the stored message together with the
    // engine's.
    const auto deny = [&](const QString& message) {
        if (g.denied.isEmpty())
            g.denied = message;
        return SQLITE_DENY;
    };
    const auto statement = [&](const QString& what) {
        return deny(QStringLiteral("Instrukcja %1 jest niedozwolona w lokalnym SQL").arg(what));
    };
    // Table names are compared in lower case, the same form in which exec stores the aliases in
    // own.
    const QString table = QString::fromUtf8(a1).toLower();
    switch (action) {
    case SQLITE_READ:
        // a name read with no column that no database knows is one the statement makes (WITH)
        if (!g.own.contains(table) && !(a2 && !*a2 && !KnownTable(a1)))
            return deny(QStringLiteral("Tabela %1 jest niedostępna w lokalnym SQL").arg(QString::fromUtf8(a1)));
        g.read.insert(table);
        return SQLITE_OK;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        // Writes reach only own tables; each is recorded as read as well, so exec copies its rows
        // in and Work, which reads back only copied sources, returns its new contents.
        if (!g.own.contains(table))
            return deny(QStringLiteral("Tabela %1 jest niedostępna w lokalnym SQL").arg(QString::fromUtf8(a1)));
        g.written.insert(table);
        g.read.insert(table);
        return SQLITE_OK;
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE: return SQLITE_OK;
    case SQLITE_FUNCTION:
        // a2 carries the function name; a call with no name is denied.
        if (a2 && AllowedFunction(QByteArray(a2)))
            return SQLITE_OK;
        return deny(QStringLiteral("Funkcja %1 jest niedozwolona w lokalnym SQL").arg(QString::fromUtf8(a2)));
    case SQLITE_ATTACH: return statement(QStringLiteral("ATTACH"));
    case SQLITE_DETACH: return statement(QStringLiteral("DETACH"));
    case SQLITE_PRAGMA: return statement(QStringLiteral("PRAGMA"));
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT: return statement(QStringLiteral("transakcji"));
    // Every other action, such as CREATE, DROP, ALTER or ANALYZE, falls here.
    default: return statement(QStringLiteral("zmiany schematu"));
    }
}

// The statement's first word, past blanks, semicolons and comments, in upper case; empty when
// nothing else is there, "?" when what comes first is not a word.
QString FirstWord(const QByteArray& sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    for (;;) {
        while (i < n && (QChar::isSpace(uchar(sql[i])) || sql[i] == ';'))
            ++i;
        if (i + 1 < n && sql[i] == '-' && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n')
                ++i;
        } else if (i + 1 < n && sql[i] == '/' && sql[i + 1] == '*') {
            const qsizetype end = sql.indexOf("*/", i + 2);
            // An unclosed block comment runs to the end, leaving nothing, so the word is empty.
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    if (i >= n)
        return {};
    const qsizetype start = i;
    while (i < n && QChar::isLetter(uchar(sql[i])))
        ++i;
    // something that is not a word (a bracket, a quote) stands for a word no statement has
    return i == start ? QStringLiteral("?") : QString::fromLatin1(sql.mid(start, i - start)).toUpper();
}

// The kinds of statement the engine runs: queries and changes of rows.
bool AllowedStatement(const QString& word)
{
    static const QStringList allowed = {QStringLiteral("SELECT"), QStringLiteral("VALUES"),  QStringLiteral("WITH"),
                                        QStringLiteral("INSERT"), QStringLiteral("REPLACE"), QStringLiteral("UPDATE"),
                                        QStringLiteral("DELETE")};
    // WITH passes on its first word alone; whatever it then writes is held in check by the
    // authorizer.
    return allowed.contains(word);
}

Stmt prepare(sqlite3* db, const QByteArray& sql)
{
    sqlite3_stmt* raw = nullptr;
    // Any prepare error throws with the engine's message; a text with no statement gives a null
    // Stmt.
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
        fail(engineMessage(db));
    return Stmt(raw);
}

// Runs fixed text that returns no rows; an engine error throws.
void runText(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(engineMessage(db));
}

// Column type in the engine: the affinity keyword first, then the field type, so that a result column
// taken from a table gets the table field's type back.
QString declaredType(const FieldDef& def)
{
    // A result column taken straight from a table column reports this text as its declared type,
    // and fromDeclaredType reads the field type name and size back from it.
    QString affinity = QStringLiteral("TEXT");
    if (isIntegerType(def.type) || def.type == FieldType::Boolean)
        affinity = QStringLiteral("INTEGER");
    else if (isFloatType(def.type))
        affinity = QStringLiteral("REAL");
    else if (def.type == FieldType::Blob || def.type == FieldType::Graphic)
        affinity = QStringLiteral("BLOB");
    // The form is the affinity, the type name in upper case and the size in brackets, the shape
    // that the pattern in fromDeclaredType expects.
    return QStringLiteral("%1 %2(%3)").arg(affinity, fieldTypeName(def.type).toUpper()).arg(def.size);
}

bool fromDeclaredType(const char* decl, FieldDef& def)
{
    static const QRegularExpression re(QStringLiteral("^\\w+ (\\w+)\\((\\d+)\\)$"));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(decl));
    // An expression column has no declared type; its empty text fails the match, and the caller
    // infers the field from its values instead.
    if (!m.hasMatch())
        return false;
    def.type = fieldTypeFromName(m.captured(1));
    def.size = m.captured(2).toInt();
    // A name that maps to no type counts only when it is literally UNKNOWN, so a declaration of
    // another shape is not taken as a field.
    return def.type != FieldType::Unknown || m.captured(1) == QLatin1String("UNKNOWN");
}

// Binds the value; returns about the bytes it takes in a row.
qint64 bind(sqlite3_stmt* s, int index, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(s, index);
        return 1;
    }
    switch (v.typeId()) {
    case QMetaType::Bool: sqlite3_bind_int(s, index, v.toBool() ? 1 : 0); return 1;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    // Integers and floats count 9 bytes, NULL and booleans 1; text and blobs count their bytes
    // plus 9, so a 40-byte UTF-8 text gives 49.
    case QMetaType::UChar: sqlite3_bind_int64(s, index, v.toLongLong()); return 9;
    case QMetaType::Double:
    case QMetaType::Float: sqlite3_bind_double(s, index, v.toDouble()); return 9;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since the local array goes away when the
        // case ends.
        sqlite3_bind_blob64(s, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        return b.size() + 9;
    }
    default: {
        // Dates and all other values go in as the text that valueToText makes of them.
        const QByteArray text = valueToText(v).toUtf8();
        sqlite3_bind_text64(s, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        return text.size() + 9;
    }
    }
}

QVariant column(sqlite3_stmt* s, int i)
{
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(s, i));
    case SQLITE_TEXT: {
        // Sizes count UTF-16 units, the same unit as kMaxTextLength; failTooLong gets no engine
        // text here.
        QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                         sqlite3_column_bytes(s, i));
        // a value cut at the limit keeps its mark
        if (text.size() > kMaxTextLength + kCutMark.size())
            failTooLong({});
        return QVariant(std::move(text));
    }
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i)));
    default: return {};
    }
}

// Engine values into field values, through text where the format settings say how text looks.
class Converter {
public:
    // Holds a reference, so the formats must outlive it, as the Run's formats do for the Converter
    // built in Work.
    explicit Converter(const LocalSqlFormats& f) : m_f(f) {}

    QVariant toField(const FieldDef& def, const QVariant& raw) const
    {
        if (!raw.isValid())
            return {};
        // Text headed for a number or date field is first brought to the plain form that
        // numberText or dateText makes; other text and all non-text values go straight to
        // toFieldValue.
        if (raw.typeId() == QMetaType::QString) {
            if (isFloatType(def.type) || isIntegerType(def.type))
                return toFieldValue(def, numberText(raw.toString()));
            if (def.type == FieldType::Date || def.type == FieldType::Time || def.type == FieldType::DateTime)
                return toFieldValue(def, dateText(raw.toString()));
        } else if (raw.typeId() == QMetaType::Double && isStringType(def.type)) {
            // A float going into a text field keeps 15 significant digits, so 0.1 + 0.2 gives 0.3,
            // and is written with the format's decimal separator: 0,3 for a comma.
            return QVariant(QString::number(raw.toDouble(), 'g', 15).replace('.', m_f.decimalSeparator));
        }
        return toFieldValue(def, raw);
    }

private:
    QString numberText(QString s) const
    {
        // With currency zł, a space as thousand separator and a decimal comma, "1 234,50 zł"
        // becomes "1234.50".
        if (!m_f.currencyString.isEmpty())
            s.remove(m_f.currencyString);
        s = s.trimmed();
        // When both separators are the same character it is kept and read as the decimal one.
        if (m_f.thousandSeparator != m_f.decimalSeparator) {
            s.remove(m_f.thousandSeparator);
            // A space separator also drops no-break spaces.
            if (m_f.thousandSeparator == ' ')
                s.remove(QChar(0x00A0));
        }
        return s.replace(m_f.decimalSeparator, '.');
    }

    QString dateText(QString s) const
    {
        s = s.trimmed();
        // Date and time split at the first space, or at a T when there is no space and the text is
        // longer than a bare date's ten characters.
        qsizetype split = s.indexOf(' ');
        if (split < 0 && s.size() > 10)
            split = s.indexOf('T');
        QString date = split < 0 ? s : s.left(split);
        QString time = split < 0 ? QString() : s.mid(split + 1);
        // With no split, a text that has no '-' but does have the time separator is a time alone,
        // so it moves to the time part.
        if (!date.contains('-') && date.contains(m_f.timeSeparator) && split < 0)
            std::swap(date, time); // a bare time
        // Separators become the '-' and ':' that toFieldValue is given; an empty part is left out
        // of the joined text.
        date.replace(m_f.dateSeparator, '-');
        time.replace(m_f.timeSeparator, ':');
        return date.isEmpty() ? time : time.isEmpty() ? date : date + ' ' + time;
    }

    const LocalSqlFormats& m_f;
};

void createTable(sqlite3* db, const QString& alias, const MemTable& t)
{
    // A table with no fields cannot be created in the engine, so it fails with the alias named.
    if (t.fieldCount() == 0)
        fail(QStringLiteral("Tabela %1 nie ma pól").arg(alias));
    QStringList columns;
    for (const FieldDef& def : t.fieldDefs())
        columns << quoted(def.name) + ' ' + declaredType(def);
    // The alias and the column names are quoted, so names with spaces or quotes keep their
    // spelling.
    runText(db, QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(alias), columns.join(", ")).toUtf8().constData());
}

// Set when "Anuluj", the time-out or the program ending stops the work; every loop looks at it.
using StopFlag = std::atomic<bool>;

void checkStop(const StopFlag& stopped)
{
    // Relaxed is enough: only the flag's own value matters, and it is only ever set to true.
    if (stopped.load(std::memory_order_relaxed))
        fail(QStringLiteral("Przerwano"));
}

// Returns about the bytes of its longest row.
qint64 fillTable(sqlite3* db, const QString& alias, const MemTableData& t, const StopFlag& stopped)
{
    // One placeholder per field, prepared once and reset after each row.
    QStringList marks;
    for (int i = 0; i < t.fields.size(); ++i)
        marks << QStringLiteral("?");
    const Stmt insert = prepare(
        db, QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(quoted(alias), marks.join(',')).toUtf8());
    qint64 longest = 0;
    for (const MemRow& row : t.rows) {
        checkStop(stopped);
        qint64 bytes = 0;
        for (int i = 0; i < row.size(); ++i)
            bytes += bind(insert.get(), i + 1, row[i]);
        // The estimate for the longest row later sets the engine's length limit in Work.
        longest = std::max(longest, bytes);
        if (sqlite3_step(insert.get()) != SQLITE_DONE)
            fail(engineMessage(db));
        sqlite3_reset(insert.get());
    }
    return longest;
}

MemTableData readTable(sqlite3* db, const QString& alias, const QVector<FieldDef>& fields, const Converter& conv,
                       const StopFlag& stopped)
{
    MemTableData data;
    data.fields = fields;
    // Read back in rowid order, so copied rows keep the order in which fillTable gave them.
    const Stmt select = prepare(db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quoted(alias)).toUtf8());
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        checkStop(stopped);
        MemRow row(data.fields.size());
        for (int i = 0; i < row.size(); ++i) {
            try {
                // Converted against the table's own field definitions; a failing value names the
                // table in the error.
                row[i] = conv.toField(data.fields[i], column(select.get(), i));
            } catch (const MemTableError& e) {
                fail(QStringLiteral("Tabela %1: %2").arg(alias, e.message()));
            }
        }
        data.rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        fail(engineMessage(db));
    return data;
}

// A field for a result column the engine gives no declared type for, from the values it holds.
FieldDef inferredField(const QString& name, const std::vector<MemRow>& rows, int col)
{
    // Text wins over every other kind, then blob, then float, and plain integers come last: values
    // 5 and 3000000000 give LargeInt, while 5 and 'abc' give String of size 3.
    bool text = false, blob = false, real = false, wide = false;
    int maxLen = 1;
    for (const MemRow& row : rows) {
        const QVariant& v = row[col];
        switch (v.typeId()) {
        case QMetaType::QString:
            text = true;
            maxLen = std::max(maxLen, int(v.toString().size()));
            break;
        case QMetaType::QByteArray: blob = true; break;
        case QMetaType::Double: real = true; break;
        case QMetaType::LongLong:
            wide = wide || v.toLongLong() > std::numeric_limits<int>::max()
                   || v.toLongLong() < std::numeric_limits<int>::min();
            break;
        default: break;
        }
    }
    FieldDef def;
    def.name = name;
    // No rows also gives a string of size 1, since maxLen starts at 1.
    if (text || rows.empty()) {
        def.type = FieldType::String;
        def.size = maxLen;
    } else if (blob) {
        def.type = FieldType::Blob;
    } else if (real) {
        def.type = FieldType::Float;
    } else {
        def.type = wide ? FieldType::LargeInt : FieldType::Integer;
    }
    bool anyValue = false;
    for (const MemRow& row : rows)
        anyValue = anyValue || row[col].isValid();
    // A column holding only NULLs, in which the switch found nothing, becomes a one-character
    // string as well.
    if (!anyValue) {
        def.type = FieldType::String;
        def.size = 1;
    }
    return def;
}

MemTableData resultData(sqlite3_stmt* s, std::vector<MemRow> rawRows, const Converter& conv, const StopFlag& stopped)
{
    MemTableData data;
    const int n = sqlite3_column_count(s);
    for (int i = 0; i < n; ++i) {
        QString name = QString::fromUtf8(sqlite3_column_name(s, i));
        const QString base = name;
        // Duplicate names get a suffix, compared without case: columns id, ID and id become id,
        // ID_1 and id_2.
        for (int k = 1; std::any_of(data.fields.cbegin(), data.fields.cend(),
                                    [&](const FieldDef& d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; });
             ++k)
            name = base + '_' + QString::number(k);
        FieldDef def;
        def.name = name;
        // The type comes from the declared type when the column belongs to a table, else from the
        // raw values before any conversion.
        if (!fromDeclaredType(sqlite3_column_decltype(s, i), def))
            def = inferredField(name, rawRows, i);
        data.fields.append(def);
    }
    for (MemRow& row : rawRows) {
        checkStop(stopped);
        for (int i = 0; i < n; ++i) {
            try {
                // Rows are converted in place, then moved into the result.
                row[i] = conv.toField(data.fields[i], row[i]);
            } catch (const MemTableError& e) {
                fail(e.message());
            }
        }
    }
    data.rows = std::move(rawRows);
    return data;
}

bool onlySeparators(const char* text)
{
    // Comments do not count as separators here, so a trailing comment goes on to the second
    // prepare in exec.
    for (; *text; ++text)
        if (!QChar::isSpace(uchar(*text)) && *text != ';')
            return false;
    return true;
}

} // namespace

LocalSql::LocalSql() = default;
LocalSql::~LocalSql() = default;

void LocalSql::addTable(const QString& alias, MemTable* table)
{
    // An alias already present, compared without case, is replaced in its place with the new
    // spelling and table; any other is appended, so the order stays that of first registration.
    for (Table& t : m_tables)
        if (t.alias.compare(alias, Qt::CaseInsensitive) == 0) {
            t = {alias, table};
            return;
        }
    m_tables.append({alias, table});
}

namespace {

// Room for the longest text the program holds, with its cut mark, in UTF-8.
constexpr int kValueBytes = int(3 * (kMaxTextLength + 16));

// Whether a "%c" of printf's format repeats its character more than `limit` times: SQLite's printf
// takes seconds to find that out, out of reach of "Anuluj".
bool RepeatsPastLimit(const char* p, int argc, sqlite3_value** argv, qint64 limit)
{
    if (!p)
        return false;
    // Walks the format as printf does, counting which argument each conversion takes; argv[0] is
    // the format itself, so arg starts at 1.
    int arg = 1;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    while (*p) {
        if (*p++ != '%')
            continue;
        // Flags, then an optional * width that uses up an argument, then width digits, none of
        // which change how often a character repeats.
        while (*p && std::strchr("-+ #!0,", *p))
            ++p;
        if (*p == '*') {
            ++arg;
            ++p;
        }
        while (isDigit(*p))
            ++p;
        qint64 precision = 0;
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                // as SQLite takes it: an int, a negative one without its sign
                precision = arg < argc ? std::abs(qint64(int(sqlite3_value_int64(argv[arg])))) : 0;
                ++arg;
                ++p;
            }
            for (; isDigit(*p); ++p)
                precision = std::min(precision * 10 + (*p - '0'), limit + 1);
        }
        while (*p == 'l')
            ++p;
        // Only %c repeats its character precision times; other conversions are left to SQLite's
        // length limit.
        if (*p == 'c' && precision > limit)
            return true;
        // "%%" and "%n" take no argument
        if (*p && *p != '%' && *p != 'n')
            ++arg;
        if (*p)
            ++p;
    }
    return false;
}

// One statement's work over copies of the tables it reads, shared with the worker thread that does
// it: a stop that did not end it in time leaves the worker holding what it uses.
struct Run {
    // A copied table: its index and alias in LocalSql's list when exec ran, plus a copy of its
    // data for the worker.
    struct Source {
        int table; // index of the table in LocalSql's list
        QString alias;
        MemTableData data;
    };

    Guard guard;
    Db db;
    Stmt stmt;
    LocalSqlFormats formats;
    QVariantMap params;
    std::vector<Source> sources;
    // Both result rows and inserted rows are held to this limit.
    int maxRows = LocalSql::DefaultMaxRows;
    StopFlag stopped{false};
    qint64 added = 0; // rows the statement inserted so far
    // Set by Step or by the progress handler; FailStep then reports the row limit instead of the
    // interrupt it caused.
    bool tooManyRows = false;
    // Set only when the statement has result columns.
    std::optional<MemTableData> result;
    // Read-back contents of each written table, keyed by its index in LocalSql's list.
    std::vector<std::pair<int, MemTableData>> changed;
    // SQLite's own printf on a connection of its own, by argument count: over the length limit it
    // gives NULL, which the statement's printf turns into the limit's error.
    Db printfDb;
    // One prepared SELECT printf(?,...) per argument count, made on first use and then reused.
    std::map<int, Stmt> printfs;

    static void Printf(sqlite3_context* ctx, int argc, sqlite3_value** argv)
    {
        // The user data is the Run that exec passed when it registered the function.
        Run& run = *static_cast<Run*>(sqlite3_user_data(ctx));
        // The limit is the one Work set on the statement's connection; a %c past it fails at once
        // instead of letting printf run.
        if (argc > 0
            && RepeatsPastLimit(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), argc, argv,
                                sqlite3_limit(run.db.get(), SQLITE_LIMIT_LENGTH, -1))) {
            sqlite3_result_error_toobig(ctx);
            return;
        }
        // The call runs on printfDb, where printf was never replaced, so it reaches SQLite's own
        // and not this function again.
        sqlite3_stmt* const s = run.PrintfStatement(argc);
        // A missing connection or statement is reported as out of memory.
        if (!s) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        for (int i = 0; i < argc; ++i)
            sqlite3_bind_value(s, i + 1, argv[i]);
        // printfDb's error text is passed on when the step fails; a NULL result from a non-NULL
        // format means the length limit was passed, and it fails as too big, which FailStep turns
        // into the limit's message.
        if (sqlite3_step(s) != SQLITE_ROW)
            sqlite3_result_error(ctx, sqlite3_errmsg(run.printfDb.get()), -1);
        else if (sqlite3_column_type(s, 0) == SQLITE_NULL && argc > 0 && sqlite3_value_type(argv[0]) != SQLITE_NULL)
            sqlite3_result_error_toobig(ctx);
        else
            sqlite3_result_value(ctx, sqlite3_column_value(s, 0));
        // Resetting and clearing the bindings leaves the cached statement ready for the next call,
        // holding no argument values.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }

    sqlite3_stmt* PrintfStatement(int argc)
    {
        // printfDb opens on the first call and takes the main connection's current length limit,
        // which Work set before the statement steps.
        if (!printfDb) {
            sqlite3* raw = nullptr;
            sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            printfDb.reset(raw);
            if (!raw)
                return nullptr;
            sqlite3_limit(raw, SQLITE_LIMIT_LENGTH, sqlite3_limit(db.get(), SQLITE_LIMIT_LENGTH, -1));
        }
        // A failed prepare leaves a null entry, which the caller reports as no memory; the next
        // call tries again.
        Stmt& s = printfs[argc];
        if (!s) {
            QByteArray sql = "SELECT printf(";
            for (int i = 0; i < argc; ++i)
                sql += i ? ",?" : "?";
            sql += ')';
            sqlite3_stmt* raw = nullptr;
            sqlite3_prepare_v2(printfDb.get(), sql.constData(), int(sql.size()), &raw, nullptr);
            s.reset(raw);
        }
        return s.get();
    }

    void Stop()
    {
        // Comes from the waiting side: the flag ends the fill and read-back loops at their next
        // row and makes the progress handler interrupt, and sqlite3_interrupt makes the running
        // step return an error.
        stopped = true;
        sqlite3_interrupt(db.get());
    }

    [[noreturn]] void FailStep()
    {
        sqlite3* const d = db.get();
        // The row limit is checked first, so its interrupt does not show as the engine's interrupt
        // text.
        if (tooManyRows)
            fail(QStringLiteral("Polecenie przekracza limit %1 wierszy lokalnego SQL").arg(Grouped(maxRows)));
        if (sqlite3_errcode(d) == SQLITE_TOOBIG)
            failTooLong(engineMessage(d));
        fail(engineMessage(d));
    }

    void BindParameters()
    {
        sqlite3_stmt* const s = stmt.get();
        // Named parameters lose their prefix, so :name becomes name and ?3 becomes 3; a bare ? is
        // looked up by its position as text, such as 1.
        for (int i = 1; i <= sqlite3_bind_parameter_count(s); ++i) {
            const char* rawName = sqlite3_bind_parameter_name(s, i);
            const QString name = rawName ? QString::fromUtf8(rawName + 1) : QString::number(i);
            // An exact key wins; otherwise a key equal up to case is used, and with none the value
            // is invalid and binds as NULL.
            QVariant value = params.value(name);
            if (!params.contains(name))
                for (auto it = params.cbegin(); it != params.cend(); ++it)
                    if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                        value = it.value();
            bind(s, i, value);
        }
    }

    std::vector<MemRow> Step()
    {
        sqlite3_stmt* const s = stmt.get();
        const int columns = sqlite3_column_count(s);
        std::vector<MemRow> rows;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            // Row maxRows + 1 fails: with a limit of 1000, a thousand rows pass and the 1001st
            // stops the statement.
            if (rows.size() >= size_t(maxRows)) {
                tooManyRows = true;
                FailStep();
            }
            MemRow row(columns);
            for (int i = 0; i < columns; ++i)
                row[i] = column(s, i);
            rows.push_back(std::move(row));
        }
        // Any other end, an interrupt included, goes through FailStep for its message.
        if (rc != SQLITE_DONE)
            FailStep();
        return rows;
    }

    void Work()
    {
        sqlite3* const d = db.get();
        guard.userPhase = false;
        // One transaction around all the inserts, so the copies are not committed row by row.
        runText(d, "BEGIN");
        qint64 longestRow = 0;
        for (const Source& source : sources)
            longestRow = std::max(longestRow, fillTable(d, source.alias, source.data, stopped));
        runText(d, "COMMIT");
        // The length limit is set only after filling, so a copied row longer than kValueBytes
        // still goes in; it then becomes the larger of kValueBytes and the longest row plus 1024
        // bytes, capped at the int range.
        BindParameters();
        // No value grows past the longest text the program holds (or a row it already has).
        sqlite3_limit(
            d, SQLITE_LIMIT_LENGTH,
            int(std::min<qint64>(std::max<qint64>(kValueBytes, longestRow + 1024), std::numeric_limits<int>::max())));
        // Installed after filling, so only rows that the user statement inserts count toward
        // added.
        sqlite3_update_hook(
            d,
            [](void* self, int op, const char*, const char*, sqlite3_int64) {
                if (op == SQLITE_INSERT)
                    ++static_cast<Run*>(self)->added;
            },
            this);
        // Every 1000 engine instructions the handler checks the insert count and the stop flag,
        // and a nonzero return interrupts the step; with maxRows 1000, it stops soon after the
        // 1001st insert.
        sqlite3_progress_handler(
            d, 1000,
            [](void* self) {
                Run& run = *static_cast<Run*>(self);
                run.tooManyRows = run.tooManyRows || run.added > run.maxRows;
                return int(run.tooManyRows || run.stopped.load(std::memory_order_relaxed));
            },
            this);
        // The rules hold while stepping too, so any authorizer call then, such as a re-prepare, is
        // judged like the first prepare.
        guard.userPhase = true;
        std::vector<MemRow> rows = Step();
        // Cleared again so that readTable's own SELECT passes, and the update hook is removed
        // before reading back.
        guard.userPhase = false;
        sqlite3_update_hook(d, nullptr, nullptr);

        const Converter conv(formats);
        // Only a statement with result columns gives a result; INSERT, UPDATE and DELETE give none
        // unless RETURNING adds columns.
        if (sqlite3_column_count(stmt.get()) > 0)
            result = resultData(stmt.get(), std::move(rows), conv, stopped);
        // Each written copy is read back whole, with its original field definitions.
        for (const Source& source : sources)
            if (guard.written.contains(source.alias.toLower()))
                changed.emplace_back(source.table, readTable(d, source.alias, source.data.fields, conv, stopped));
    }
};

bool OnScreenThread()
{
    // With no application object there is no screen thread, and the work runs on the caller's
    // thread.
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

std::unique_ptr<MemTable> LocalSql::exec(const QString& sql, const QVariantMap& params)
{
    // Held shared, so the worker's copies of the lambdas keep the Run alive even after exec has
    // thrown or returned.
    const auto run = std::make_shared<Run>();
    sqlite3* rawDb = nullptr;
    const int openRc = sqlite3_open_v2(":memory:", &rawDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The handle is owned by run before the check, so a failed open is closed too.
    run->db.reset(rawDb);
    sqlite3* const db = rawDb;
    if (openRc != SQLITE_OK)
        fail(rawDb ? engineMessage(rawDb) : QStringLiteral("Nie można uruchomić lokalnego SQL"));
    // No extension loading, defensive mode and no attached databases on the statement's
    // connection.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    // printf and format, with any number of arguments, go to Run::Printf with this Run as user
    // data.
    for (const char* name : {"printf", "format"})
        sqlite3_create_function_v2(db, name, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, run.get(),
                                   Run::Printf, nullptr, nullptr, nullptr);
    Guard& guard = run->guard;
    // The Guard lives in the shared Run, so its address holds for every authorizer call.
    sqlite3_set_authorizer(db, authorize, &guard);

    for (const Table& t : std::as_const(m_tables)) {
        // Every registered table must be open, even those the statement never uses.
        if (!t.table || !t.table->isActive())
            fail(QStringLiteral("Tabela %1 nie jest otwarta").arg(t.alias));
        try {
            t.table->post(); // a pending edit is part of the data
        } catch (const MemTableError& e) {
            fail(e.message());
        }
        // The tables start empty; rows are copied later, and only for the tables the statement
        // reads.
        createTable(db, t.alias, *t.table);
        guard.own.insert(t.alias.toLower());
    }

    const QByteArray text = sql.toUtf8();
    // Prepared against the empty tables: the authorizer tells which ones the statement uses.
    guard.userPhase = true;
    sqlite3_stmt* rawStmt = nullptr;
    const char* tail = nullptr;
    // tail points past the first statement, for the check that no second one follows.
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &rawStmt, &tail);
    run->stmt.reset(rawStmt);
    if (rc != SQLITE_OK)
        fail(guard.denied.isEmpty() ? engineMessage(db)
                                    : QStringLiteral("%1 (%2)").arg(guard.denied, engineMessage(db)));
    // A text of only blanks or comments prepares to no statement and gives no result.
    if (!run->stmt)
        return nullptr;
    // Prepared only: a statement of another kind (VACUUM INTO a file) never runs.
    if (const QString word = FirstWord(text); !AllowedStatement(word))
        fail(word == QLatin1String("?")
                 ? QStringLiteral("Lokalny SQL wykonuje tylko instrukcje SELECT, INSERT, UPDATE i DELETE")
                 : QStringLiteral("Instrukcja %1 jest niedozwolona w lokalnym SQL").arg(word));
    if (sqlite3_stmt_isexplain(rawStmt))
        fail(QStringLiteral("Instrukcja EXPLAIN jest niedozwolona w lokalnym SQL"));
    // Trailing blanks and semicolons pass; anything else, comments included, is prepared to see
    // whether it holds a statement, so "select 1; -- end" passes and "select 1; select 2" fails.
    if (tail && !onlySeparators(tail)) {
        sqlite3_stmt* rawNext = nullptr;
        const int nextRc = sqlite3_prepare_v2(db, tail, -1, &rawNext, nullptr);
        const Stmt next(rawNext);
        if (nextRc != SQLITE_OK || next)
            fail(QStringLiteral("Lokalny SQL wykonuje jedną instrukcję naraz"));
    }
    // Cleared before copying and working; Work sets it again only around its step.
    guard.userPhase = false;

    // The worker reads copies: whatever happens to the tables meanwhile, it never touches them.
    for (int i = 0; i < m_tables.size(); ++i)
        if (guard.read.contains(m_tables[i].alias.toLower()))
            run->sources.push_back({i, m_tables[i].alias, m_tables[i].table->data()});
    // The Run takes its own copies of the formats, the parameters and the limit, since the worker
    // may outlive this call.
    run->formats = m_formats;
    run->params = params;
    run->maxRows = m_maxRows;
    // On the screen's thread the work runs on a worker: after a moment the wait shows progress
    // with "Anuluj", which stops it.
    if (OnScreenThread())
        RunStatementCall([run] { run->Work(); }, [run] { run->Stop(); }, m_timeout);
    else
        run->Work();

    // Every changed table was read back before any is replaced, so a failure changes none.
    for (auto& [index, data] : run->changed)
        m_tables[index].table->setData(std::move(data));
    // Without result columns the call returns null, after any changes have been applied.
    if (!run->result)
        return nullptr;
    // The result moves into a new table that the caller owns.
    auto table = std::make_unique<MemTable>();
    table->setData(std::move(*run->result));
    return table;
}

} // namespace platform
