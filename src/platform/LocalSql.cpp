#include "platform/LocalSql.h"
#include "platform/data/StatementWait.h"
#include <QRegularExpression>
#include <QCoreApplication>
#include <QSet>
#include <QThread>
#include <sqlite3.h>

namespace platform {

namespace {

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

[[noreturn]] void fail(const QString& message)
{
    throw LocalSqlError(message);
}

QString engineMessage(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// What the statement may do, and which tables it reads and writes (names in lower case).
struct Guard {
    bool userPhase = false;
    QString denied;
    QSet<QString> own; // the tables given to the engine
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
    return allowed.contains(name.toLower());
}

int authorize(void* ctx, int action, const char* a1, const char* a2, const char*, const char*)
{
    Guard& g = *static_cast<Guard*>(ctx);
    if (!g.userPhase)
        return SQLITE_OK;
    const auto deny = [&](const QString& message) {
        if (g.denied.isEmpty())
            g.denied = message;
        return SQLITE_DENY;
    };
    const auto statement = [&](const QString& what) {
        return deny(QStringLiteral("Instrukcja %1 jest niedozwolona w lokalnym SQL").arg(what));
    };
    const QString table = QString::fromUtf8(a1).toLower();
    switch (action) {
    case SQLITE_READ:
        if (!g.own.contains(table))
            return deny(QStringLiteral("Tabela %1 jest niedostępna w lokalnym SQL").arg(QString::fromUtf8(a1)));
        g.read.insert(table);
        return SQLITE_OK;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        if (!g.own.contains(table))
            return deny(QStringLiteral("Tabela %1 jest niedostępna w lokalnym SQL").arg(QString::fromUtf8(a1)));
        g.written.insert(table);
        g.read.insert(table);
        return SQLITE_OK;
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE: return SQLITE_OK;
    case SQLITE_FUNCTION:
        if (a2 && AllowedFunction(QByteArray(a2)))
            return SQLITE_OK;
        return deny(QStringLiteral("Funkcja %1 jest niedozwolona w lokalnym SQL").arg(QString::fromUtf8(a2)));
    case SQLITE_ATTACH: return statement(QStringLiteral("ATTACH"));
    case SQLITE_DETACH: return statement(QStringLiteral("DETACH"));
    case SQLITE_PRAGMA: return statement(QStringLiteral("PRAGMA"));
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT: return statement(QStringLiteral("transakcji"));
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
    return allowed.contains(word);
}

Stmt prepare(sqlite3* db, const QByteArray& sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
        fail(engineMessage(db));
    return Stmt(raw);
}

void runText(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(engineMessage(db));
}

QString quoted(const QString& name)
{
    return '"' + QString(name).replace('"', QLatin1String("\"\"")) + '"';
}

// Column type in the engine: the affinity keyword first, then the field type, so that a result column
// taken from a table gets the table field's type back.
QString declaredType(const FieldDef& def)
{
    QString affinity = QStringLiteral("TEXT");
    if (isIntegerType(def.type) || def.type == FieldType::Boolean)
        affinity = QStringLiteral("INTEGER");
    else if (isFloatType(def.type))
        affinity = QStringLiteral("REAL");
    else if (def.type == FieldType::Blob || def.type == FieldType::Graphic)
        affinity = QStringLiteral("BLOB");
    return QStringLiteral("%1 %2(%3)").arg(affinity, fieldTypeName(def.type).toUpper()).arg(def.size);
}

bool fromDeclaredType(const char* decl, FieldDef& def)
{
    static const QRegularExpression re(QStringLiteral("^\\w+ (\\w+)\\((\\d+)\\)$"));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(decl));
    if (!m.hasMatch())
        return false;
    def.type = fieldTypeFromName(m.captured(1));
    def.size = m.captured(2).toInt();
    return def.type != FieldType::Unknown || m.captured(1) == QLatin1String("UNKNOWN");
}

void bind(sqlite3_stmt* s, int index, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(s, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool: sqlite3_bind_int(s, index, v.toBool() ? 1 : 0); break;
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
    case QMetaType::UChar: sqlite3_bind_int64(s, index, v.toLongLong()); break;
    case QMetaType::Double:
    case QMetaType::Float: sqlite3_bind_double(s, index, v.toDouble()); break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob64(s, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray text = valueToText(v).toUtf8();
        sqlite3_bind_text64(s, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

QVariant column(sqlite3_stmt* s, int i)
{
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(s, i));
    case SQLITE_TEXT:
        return QVariant(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i)));
    default: return {};
    }
}

// Engine values into field values, through text where the format settings say how text looks.
class Converter {
public:
    explicit Converter(const LocalSqlFormats& f) : m_f(f) {}

    QVariant toField(const FieldDef& def, const QVariant& raw) const
    {
        if (!raw.isValid())
            return {};
        if (raw.typeId() == QMetaType::QString) {
            if (isFloatType(def.type) || isIntegerType(def.type))
                return toFieldValue(def, numberText(raw.toString()));
            if (def.type == FieldType::Date || def.type == FieldType::Time || def.type == FieldType::DateTime)
                return toFieldValue(def, dateText(raw.toString()));
        } else if (raw.typeId() == QMetaType::Double && isStringType(def.type)) {
            return QVariant(QString::number(raw.toDouble(), 'g', 15).replace('.', m_f.decimalSeparator));
        }
        return toFieldValue(def, raw);
    }

private:
    QString numberText(QString s) const
    {
        if (!m_f.currencyString.isEmpty())
            s.remove(m_f.currencyString);
        s = s.trimmed();
        if (m_f.thousandSeparator != m_f.decimalSeparator) {
            s.remove(m_f.thousandSeparator);
            if (m_f.thousandSeparator == ' ')
                s.remove(QChar(0x00A0));
        }
        return s.replace(m_f.decimalSeparator, '.');
    }

    QString dateText(QString s) const
    {
        s = s.trimmed();
        qsizetype split = s.indexOf(' ');
        if (split < 0 && s.size() > 10)
            split = s.indexOf('T');
        QString date = split < 0 ? s : s.left(split);
        QString time = split < 0 ? QString() : s.mid(split + 1);
        if (!date.contains('-') && date.contains(m_f.timeSeparator) && split < 0)
            std::swap(date, time); // a bare time
        date.replace(m_f.dateSeparator, '-');
        time.replace(m_f.timeSeparator, ':');
        return date.isEmpty() ? time : time.isEmpty() ? date : date + ' ' + time;
    }

    const LocalSqlFormats& m_f;
};

void createTable(sqlite3* db, const QString& alias, const MemTable& t)
{
    if (t.fieldCount() == 0)
        fail(QStringLiteral("Tabela %1 nie ma pól").arg(alias));
    QStringList columns;
    for (const FieldDef& def : t.fieldDefs())
        columns << quoted(def.name) + ' ' + declaredType(def);
    runText(db, QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(alias), columns.join(", ")).toUtf8().constData());
}

void fillTable(sqlite3* db, const QString& alias, const MemTable& t)
{
    QStringList marks;
    for (int i = 0; i < t.fieldCount(); ++i)
        marks << QStringLiteral("?");
    const Stmt insert = prepare(
        db, QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(quoted(alias), marks.join(',')).toUtf8());
    for (const MemRow& row : t.data().rows) {
        for (int i = 0; i < row.size(); ++i)
            bind(insert.get(), i + 1, row[i]);
        if (sqlite3_step(insert.get()) != SQLITE_DONE)
            fail(engineMessage(db));
        sqlite3_reset(insert.get());
    }
}

MemTableData readTable(sqlite3* db, const QString& alias, const MemTable& t, const Converter& conv)
{
    MemTableData data;
    data.fields = t.fieldDefs();
    const Stmt select = prepare(db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quoted(alias)).toUtf8());
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        MemRow row(data.fields.size());
        for (int i = 0; i < row.size(); ++i) {
            try {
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
    if (!anyValue) {
        def.type = FieldType::String;
        def.size = 1;
    }
    return def;
}

std::unique_ptr<MemTable> resultTable(sqlite3_stmt* s, std::vector<MemRow> rawRows, const Converter& conv)
{
    MemTableData data;
    const int n = sqlite3_column_count(s);
    for (int i = 0; i < n; ++i) {
        QString name = QString::fromUtf8(sqlite3_column_name(s, i));
        const QString base = name;
        for (int k = 1; std::any_of(data.fields.cbegin(), data.fields.cend(),
                                    [&](const FieldDef& d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; });
             ++k)
            name = base + '_' + QString::number(k);
        FieldDef def;
        def.name = name;
        if (!fromDeclaredType(sqlite3_column_decltype(s, i), def))
            def = inferredField(name, rawRows, i);
        data.fields.append(def);
    }
    for (MemRow& row : rawRows)
        for (int i = 0; i < n; ++i) {
            try {
                row[i] = conv.toField(data.fields[i], row[i]);
            } catch (const MemTableError& e) {
                fail(e.message());
            }
        }
    data.rows = std::move(rawRows);
    auto table = std::make_unique<MemTable>();
    table->setData(std::move(data));
    return table;
}

bool onlySeparators(const char* text)
{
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
    for (Table& t : m_tables)
        if (t.alias.compare(alias, Qt::CaseInsensitive) == 0) {
            t = {alias, table};
            return;
        }
    m_tables.append({alias, table});
}

namespace {

// One statement's engine, shared with the worker thread that steps it: a stop that did not end the
// step in time leaves the worker holding it.
struct Run {
    Guard guard;
    Db db;
    Stmt stmt;
    std::vector<MemRow> rows;
    int rc = SQLITE_OK;
    QString failure;

    void Step()
    {
        const int columns = sqlite3_column_count(stmt.get());
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            MemRow row(columns);
            for (int i = 0; i < columns; ++i)
                row[i] = column(stmt.get(), i);
            rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE)
            failure = engineMessage(db.get());
    }
};

bool OnScreenThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

std::unique_ptr<MemTable> LocalSql::exec(const QString& sql, const QVariantMap& params)
{
    const auto run = std::make_shared<Run>();
    sqlite3* rawDb = nullptr;
    const int openRc = sqlite3_open_v2(":memory:", &rawDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    run->db.reset(rawDb);
    sqlite3* const db = rawDb;
    if (openRc != SQLITE_OK)
        fail(rawDb ? engineMessage(rawDb) : QStringLiteral("Nie można uruchomić lokalnego SQL"));
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    Guard& guard = run->guard;
    sqlite3_set_authorizer(db, authorize, &guard);

    for (const Table& t : std::as_const(m_tables)) {
        if (!t.table || !t.table->isActive())
            fail(QStringLiteral("Tabela %1 nie jest otwarta").arg(t.alias));
        try {
            t.table->post(); // a pending edit is part of the data
        } catch (const MemTableError& e) {
            fail(e.message());
        }
        createTable(db, t.alias, *t.table);
        guard.own.insert(t.alias.toLower());
    }

    const QByteArray text = sql.toUtf8();
    // Prepared against the empty tables: the authorizer tells which ones the statement uses.
    guard.userPhase = true;
    sqlite3_stmt* rawStmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &rawStmt, &tail);
    run->stmt.reset(rawStmt);
    if (rc != SQLITE_OK)
        fail(guard.denied.isEmpty() ? engineMessage(db)
                                    : QStringLiteral("%1 (%2)").arg(guard.denied, engineMessage(db)));
    if (!run->stmt)
        return nullptr;
    // Prepared only: a statement of another kind (VACUUM INTO a file) never runs.
    if (const QString word = FirstWord(text); !AllowedStatement(word))
        fail(word == QLatin1String("?")
                 ? QStringLiteral("Lokalny SQL wykonuje tylko instrukcje SELECT, INSERT, UPDATE i DELETE")
                 : QStringLiteral("Instrukcja %1 jest niedozwolona w lokalnym SQL").arg(word));
    sqlite3_stmt* const stmt = rawStmt;
    if (sqlite3_stmt_isexplain(stmt))
        fail(QStringLiteral("Instrukcja EXPLAIN jest niedozwolona w lokalnym SQL"));
    if (tail && !onlySeparators(tail)) {
        sqlite3_stmt* rawNext = nullptr;
        const int nextRc = sqlite3_prepare_v2(db, tail, -1, &rawNext, nullptr);
        const Stmt next(rawNext);
        if (nextRc != SQLITE_OK || next)
            fail(QStringLiteral("Lokalny SQL wykonuje jedną instrukcję naraz"));
    }
    guard.userPhase = false;

    runText(db, "BEGIN");
    for (const Table& t : std::as_const(m_tables))
        if (guard.read.contains(t.alias.toLower()))
            fillTable(db, t.alias, *t.table);
    runText(db, "COMMIT");
    guard.userPhase = true;

    for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i) {
        const char* rawName = sqlite3_bind_parameter_name(stmt, i);
        const QString name = rawName ? QString::fromUtf8(rawName + 1) : QString::number(i);
        QVariant value = params.value(name);
        if (!params.contains(name))
            for (auto it = params.cbegin(); it != params.cend(); ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                    value = it.value();
        bind(stmt, i, value);
    }

    // On the screen's thread the statement runs on a worker: after a moment the wait shows progress
    // with "Anuluj", which interrupts the engine.
    if (OnScreenThread())
        RunStatementCall([run] { run->Step(); }, [run] { sqlite3_interrupt(run->db.get()); }, 0);
    else
        run->Step();
    if (!run->failure.isEmpty())
        fail(run->failure);

    const Converter conv(m_formats);
    std::unique_ptr<MemTable> result;
    if (sqlite3_column_count(stmt) > 0)
        result = resultTable(stmt, std::move(run->rows), conv);

    // Every changed table is read back before any is replaced, so a failure changes none.
    guard.userPhase = false;
    QVector<QPair<MemTable*, MemTableData>> changed;
    for (const Table& t : std::as_const(m_tables))
        if (guard.written.contains(t.alias.toLower()))
            changed.append({t.table, readTable(db, t.alias, *t.table, conv)});
    for (auto& [table, data] : changed)
        table->setData(std::move(data));
    return result;
}

} // namespace platform
