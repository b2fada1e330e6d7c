// Test data shared by the benchmarks.
#pragma once
#include <QString>

// An SQLite file with table T (ID, NAME, CITY, CODE, NOTE, CAT, AMOUNT) of that many rows;
// CAT changes every 100 rows.
void CreateBenchTable(const QString& file, int rows);
