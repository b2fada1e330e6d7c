// Test data shared by the benchmarks.
#pragma once
#include <QString>
#include <algorithm>
#include <vector>

// An SQLite file with table T (ID, NAME, CITY, CODE, NOTE, CAT, AMOUNT) of that many rows;
// CAT changes every 100 rows.
void CreateBenchTable(const QString& file, int rows);

// The middle value (the mean of the two middle ones for an even count).
inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
