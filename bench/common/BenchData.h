// Test data shared by the benchmarks.
#pragma once
#include <QString>
#include <algorithm>
#include <vector>

// An SQLite file with table T (ID, NAME, CITY, CODE, NOTE, CAT, AMOUNT) of that many rows;
// CAT changes every 100 rows.
void CreateBenchTable(const QString& file, int rows);

// The middle value of paired runs' ratios (the upper middle of an even count).
inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
