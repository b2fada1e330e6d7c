// The company tables the server tests read, made once on each server the first time asked.
#pragma once
#include "ServerFixtures.h"
#include <QString>
#include <memory>

class TADOQuery;

namespace servertest {

enum class TKind { Postgres, MariaDb };

struct TCompany {
    TKind kind;
    const char* name; // for test names
    // A string for the driver, without the login (the session supplies DEMO / demo).
    QString OdbcString() const;
    // Runs SQL on the server outside the layer under test; returns what it prints.
    QString Sql(const QString& sql) const;
    void Stop() const;
    void Start() const;
};

// Both servers, each with KLIENCI (every common column type, Polish text, a row of NULLs),
// ZAMOWIENIA (orders of the customers) and DUZA (100,000 rows).
const TCompany& Company(TKind kind);

// A query over the company database, with the session's credentials.
std::unique_ptr<TADOQuery> CompanyQuery(const TCompany& company, const QString& sql);

} // namespace servertest
