/*
 * Lists every object in a package database that the program never creates itself. It runs a fixed
 * series of queries over the Firebird system tables and turns each returned row into text a user
 * can read. Each probe pairs one query with a describer, and an empty description marks the row as
 * the program's own, so it is dropped. ForeignObjects runs the probes in order and collects the
 * descriptions. CheckPackageObjects turns a non-empty list into an EPackageError with code 7 that
 * shows at most ten of them.
 */
#include "reports/package/PackageCheck.h"
#include "reports/package/PackageCodes.h"
#include "reports/package/PackageDatabase.h"
#include <QSqlQuery>
#include <QVariant>
#include <functional>
#include <vector>

namespace olp {

namespace {

using TRow = std::function<QString(const QSqlQuery&)>;

// Trims the value so that any CHAR padding the engine leaves does not reach the user's text or the
// name comparisons in the trigger probe.
QString Text(const QSqlQuery& q, int i)
{
    return q.value(i).toString().trimmed();
}

// Not the engine's own (system flag 1): the author's, a check's, a key's, an identity's ...
const char* const kNotSystem = "coalesce(rdb$system_flag, 0) <> 1";

// Describe is called once for each row, while the query is positioned on that row.
struct TProbe {
    QString Sql;
    TRow Describe; // what the row is, or empty for one of the program's own
};

// A single query describes each row in full, so a row the describer leaves empty is not reported
// by any other means.
std::vector<TProbe> Probes()
{
    const QString notSystem = QLatin1String(kNotSystem);
    // Builds a describer that puts the kind before column 0. For example, named("procedura") on a
    // row holding P gives "procedura P". The literal is captured by pointer and used later, when
    // each row is read.
    const auto named = [](const char* kind) {
        return [kind](const QSqlQuery& q) { return QString::fromUtf8(kind) + u' ' + Text(q, 0); };
    };
    // The probes run in this order, which also sets the order of the findings and so decides which
    // ten the error shows. The constraint probe skips NOT NULL constraints, and the rdb$files
    // probe has no system filter, so any row it returns counts as foreign.
    return {
        {QStringLiteral("select trim(rdb$relation_name), case when rdb$view_blr is not null then 1 when "
                        "rdb$external_file is not null then 2 when coalesce(rdb$relation_type, 0) <> 0 then 3 else 0 "
                        "end from rdb$relations where ")
             + notSystem,
         [](const QSqlQuery& q) {
             // Column 1 carries the class the query computed. A view gives 1, an external file 2,
             // a nonzero relation type 3, and a plain table 0, which yields no text so that plain
             // tables pass.
             switch (q.value(1).toInt()) {
             case 1: return QStringLiteral("widok ") + Text(q, 0);
             case 2: return QStringLiteral("tabela zewnętrzna ") + Text(q, 0);
             case 3: return QStringLiteral("tabela tymczasowa lub wirtualna ") + Text(q, 0);
             default: return QString();
             }
         }},
        {QStringLiteral(
             "select trim(rf.rdb$relation_name) || '.' || trim(rf.rdb$field_name), "
             "iif(f.rdb$computed_blr is not null, 1, 0), "
             "iif(f.rdb$default_value is not null or rf.rdb$default_value is not null, 1, 0), "
             "iif(f.rdb$validation_blr is not null, 1, 0), iif(rf.rdb$generator_name is not null, 1, 0) "
             "from rdb$relation_fields rf join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
             "left join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
             "where coalesce(r.rdb$system_flag, 0) <> 1 and r.rdb$view_blr is null"),
         [](const QSqlQuery& q) {
             // Reads one row per column of a non-view user table. Several findings for one column
             // are joined. For example, a column T.C with both a default and a check gives
             // "wartość domyślna kolumny T.C, warunek kolumny T.C", and a column with none gives
             // empty text and passes.
             QStringList what;
             if (q.value(1).toInt())
                 what << QStringLiteral("kolumna wyliczana ") + Text(q, 0);
             if (q.value(2).toInt())
                 what << QStringLiteral("wartość domyślna kolumny ") + Text(q, 0);
             if (q.value(3).toInt())
                 what << QStringLiteral("warunek kolumny ") + Text(q, 0);
             if (q.value(4).toInt())
                 what << QStringLiteral("kolumna z generatorem ") + Text(q, 0);
             return what.join(QStringLiteral(", "));
         }},
        {QStringLiteral("select trim(rdb$field_name) from rdb$fields where rdb$field_name not starting with 'RDB$' "
                        "and ")
             + notSystem,
         named("domena")},
        {QStringLiteral("select trim(rdb$trigger_name), trim(coalesce(rdb$relation_name, '')), rdb$trigger_type "
                        "from rdb$triggers where ")
             + notSystem,
         [](const QSqlQuery& q) {
             // Unquoted identifiers are stored in upper case, which is why the names the program
             // creates are compared here as BI_TREPTEMPLATE_ID and TREPTEMPLATE.
             const QString name = Text(q, 0), table = Text(q, 1);
             // A trigger is accepted as the program's own only when it has type 1, one of the two
             // exact names, and the matching table. The same name on another table, or with
             // another type, is reported.
             const bool ours = q.value(2).toInt() == 1
                               && ((name == QLatin1String("BI_TREPTEMPLATE_ID")
                                    && table == QLatin1String("TREPTEMPLATE"))
                                   || (name == QLatin1String("BI_TDATASET_ID") && table == QLatin1String("TDATASET")));
             if (ours)
                 return QString();
             // A trigger with no table is one on the database itself, so it is described without a
             // table.
             return table.isEmpty() ? QStringLiteral("wyzwalacz bazy danych ") + name
                                    : QStringLiteral("wyzwalacz %1 tabeli %2").arg(name, table);
         }},
        {QStringLiteral("select trim(rdb$procedure_name) from rdb$procedures where ") + notSystem, named("procedura")},
        {QStringLiteral("select trim(rdb$function_name), iif(rdb$module_name is not null or rdb$engine_name is not "
                        "null, 1, 0) from rdb$functions where ")
             + notSystem,
         [](const QSqlQuery& q) {
             // A function with a module or engine name counts as external, and it is still
             // reported either way.
             return (q.value(1).toInt() ? QStringLiteral("funkcja zewnętrzna ") : QStringLiteral("funkcja "))
                    + Text(q, 0);
         }},
        {QStringLiteral("select trim(rdb$package_name) from rdb$packages where ") + notSystem, named("pakiet PSQL")},
        {QStringLiteral("select trim(rdb$generator_name) from rdb$generators where ") + notSystem
             + QStringLiteral(" and rdb$generator_name not in ('TREPTEMPLATE_ID_GEN', 'TDATASET_ID_GEN')"),
         named("generator")},
        {QStringLiteral("select trim(rdb$exception_name) from rdb$exceptions where ") + notSystem, named("wyjątek")},
        {QStringLiteral("select trim(rdb$function_name) from rdb$filters where ") + notSystem, named("filtr BLOB")},
        {QStringLiteral("select trim(rdb$character_set_name) from rdb$character_sets where ") + notSystem,
         named("zestaw znaków")},
        {QStringLiteral("select trim(rdb$collation_name) from rdb$collations where ") + notSystem,
         named("porządek sortowania")},
        {QStringLiteral("select trim(rdb$index_name) || ' tabeli ' || trim(rdb$relation_name) from rdb$indices where ")
             + notSystem,
         named("indeks")},
        {QStringLiteral("select trim(c.rdb$constraint_name) || ' (' || trim(c.rdb$constraint_type) || ') tabeli ' || "
                        "trim(c.rdb$relation_name) from rdb$relation_constraints c join rdb$relations r on "
                        "r.rdb$relation_name = c.rdb$relation_name where c.rdb$constraint_type <> 'NOT NULL' and "
                        "coalesce(r.rdb$system_flag, 0) <> 1"),
         named("ograniczenie")},
        {QStringLiteral("select trim(rdb$file_name) from rdb$files"), named("plik dodatkowy bazy")},
        {QStringLiteral("select trim(rdb$role_name) from rdb$roles where ") + notSystem, named("rola")},
        {QStringLiteral("select trim(rdb$map_name) from rdb$auth_mapping where ") + notSystem,
         named("odwzorowanie logowania")},
    };
}

} // namespace

// Each probe gets a fresh forward-only query. A failure to run any probe stops the whole check
// with code 7, so a partly read description never passes.
QStringList ForeignObjects(const QSqlDatabase& db)
{
    QStringList found;
    for (const TProbe& probe : Probes()) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(probe.Sql))
            throw EPackageError(pcCannotOpenFile,
                                QStringLiteral("Nie można odczytać opisu pakietu: ") + SqlErrorText(q.lastError()));
        while (q.next()) {
            const QString what = probe.Describe(q);
            if (!what.isEmpty())
                found << what;
        }
        // next() returns false both at the end and on a fetch failure, so the error is checked
        // after the loop to tell the two apart.
        if (q.lastError().isValid())
            throw EPackageError(pcCannotOpenFile,
                                QStringLiteral("Nie można odczytać opisu pakietu: ") + SqlErrorText(q.lastError()));
    }
    return found;
}

// Returns quietly when nothing foreign was found. Otherwise it always throws.
void CheckPackageObjects(const QSqlDatabase& db)
{
    QStringList found = ForeignObjects(db);
    if (found.isEmpty())
        return;
    constexpr int kShown = 10;
    // For example, with 13 findings only the first ten are joined and ", …" is appended. With
    // exactly ten, nothing is appended.
    const bool more = found.size() > kShown;
    found = found.mid(0, kShown);
    throw EPackageError(pcCannotOpenFile,
                        QStringLiteral("Pakiet zawiera obiekty, których program nie tworzy, i ze względów "
                                       "bezpieczeństwa nie zostanie użyty: %1%2.")
                            .arg(found.join(QStringLiteral(", ")), more ? QStringLiteral(", …") : QString()));
}

} // namespace olp
