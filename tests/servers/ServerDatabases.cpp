/*
 * Builds the company tables the server tests read and hands out a handle to each server. TCompany
 * forwards each call to the PostgreSQL or MariaDB server instance that its kind names, so a test
 * holding a TCompany never picks the server itself. Company creates the tables and fills DUZA the
 * first time a kind is asked for in the process. Later calls return the same handle without
 * touching the server. CompanyQuery builds an unopened query over that database, which the caller
 * opens once Company has made the tables.
 */
#include "ServerDatabases.h"
#include "platform/data/ADODataSet.h"

namespace servertest {

namespace {

// Columns that differ between the two: a Boolean and a date with a time.
QString Tables(TKind kind)
{
    // Each pair of spellings below is chosen by this flag: boolean/tinyint(1), timestamp/datetime,
    // true/1, false/0, bytea/blob.
    const bool pg = kind == TKind::Postgres;
    // The six placeholders are filled in order by arg below. %3 becomes 600 copies of ż, so row
    // 1's OPIS is a long Polish text. Row 2 is NULL in every column but ID and NAZWA.
    return QStringLiteral(
               "create table KLIENCI (ID integer primary key, NAZWA varchar(60), OPIS text, KWOTA numeric(12,2), "
               "WAGA double precision, ILOSC smallint, DUZY bigint, AKTYWNY %1, URODZONY date, GODZINA time, "
               "UTWORZONO %2, KOD char(3));"
               "insert into KLIENCI values (1, 'Zażółć gęślą jaźń', 'Długi opis: %3', 1234.56, 2.5, 7, 9000000000, "
               "%4, '2024-02-29', '13:45:10', '2024-03-01 08:30:00', 'ŁÓD');"
               "insert into KLIENCI values (2, 'Nowak', null, null, null, null, null, null, null, null, null, null);"
               "insert into KLIENCI values (3, 'Wiśniewski', 'Krótki', -0.5, 0, -3, -1, %5, '1999-12-31', '00:00:00', "
               "'1999-12-31 23:59:59', 'ABC');"
               "create table ZAMOWIENIA (NR integer primary key, KLIENT integer, WARTOSC numeric(10,2));"
               "insert into ZAMOWIENIA values (10, 1, 100.00), (11, 1, 250.50), (12, 3, 75.25);"
               "create table DUZA (ID integer primary key, NAZWA varchar(40), KWOTA numeric(12,2), DZIEN date);"
               "create table NOTATKI (ID integer primary key, TRESC text, ZALACZNIK %6);"
               "insert into NOTATKI values (1, 'Notatka', null);")
        .arg(pg ? QStringLiteral("boolean") : QStringLiteral("tinyint(1)"),
             pg ? QStringLiteral("timestamp") : QStringLiteral("datetime"), QString(600, u'ż'),
             pg ? QStringLiteral("true") : QStringLiteral("1"), pg ? QStringLiteral("false") : QStringLiteral("0"),
             pg ? QStringLiteral("bytea") : QStringLiteral("blob"));
}

QString BigTable(TKind kind)
{
    if (kind == TKind::Postgres)
        return QStringLiteral("insert into DUZA select i, 'Pozycja ' || i, i * 1.25, date '2024-01-01' + (i % 365) "
                              "from generate_series(1, 100000) i;");
    // MariaDB has no generate_series, so this reads the numbers from its sequence engine table
    // seq_1_to_100000.
    return QStringLiteral("insert into DUZA select seq, concat('Pozycja ', seq), seq * 1.25, "
                          "date_add('2024-01-01', interval (seq % 365) day) from seq_1_to_100000;");
}

} // namespace

QString TCompany::OdbcString() const
{
    return kind == TKind::Postgres ? TPostgres::Instance().OdbcString() : TMariaDb::Instance().OdbcString();
}

QString TCompany::Sql(const QString& sql) const
{
    return kind == TKind::Postgres ? TPostgres::Instance().Sql(sql) : TMariaDb::Instance().Sql(sql);
}

void TCompany::Stop() const
{
    if (kind == TKind::Postgres)
        TPostgres::Instance().Stop();
    else
        TMariaDb::Instance().Stop();
}

void TCompany::Start() const
{
    if (kind == TKind::Postgres)
        TPostgres::Instance().Start();
    else
        TMariaDb::Instance().Start();
}

// The enum's order makes int(kind) 0 for PostgreSQL and 1 for MariaDB, the two slots of made.
const TCompany& Company(TKind kind)
{
    static const TCompany postgres{TKind::Postgres, "PostgreSQL"};
    static const TCompany mariadb{TKind::MariaDb, "MariaDB"};
    static bool made[2] = {false, false};
    const TCompany& company = kind == TKind::Postgres ? postgres : mariadb;
    // The flag is set only after Sql returns, so the tables are sent once per kind for each
    // process.
    if (!made[int(kind)]) {
        company.Sql(Tables(kind) + BigTable(kind));
        made[int(kind)] = true;
    }
    return company;
}

std::unique_ptr<TADOQuery> CompanyQuery(const TCompany& company, const QString& sql)
{
    auto query = std::make_unique<TADOQuery>();
    // The name qDane is the one the tests' error messages use for the data set.
    query->SetName(QStringLiteral("qDane"));
    query->SetConnectionString(company.OdbcString());
    // The connection string carries no login, so the session's user and password are set here.
    query->SetLoginCredentials(kUser, kPassword);
    query->SetSQLText(sql);
    return query;
}

} // namespace servertest
