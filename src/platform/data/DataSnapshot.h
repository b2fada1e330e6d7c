// A data set's rows kept apart from its database: the field definitions and every row in a
// compact binary form of our own. Offline packages keep one per data set, and a data set
// falls back to it when its database cannot be reached.
//
// Format (little-endian): "TVSNAP", version byte 1; u32 field count; per field its name and
// type name (u32 byte length + UTF-8) and i32 size; then per row the byte 1 and one value per
// field; the byte 0 ends the rows and the data. A value is a kind byte and its bytes:
// 0 null, 1 text (u32 length + UTF-8), 2 i64, 3 double, 4 bool byte, 5 date (i64 Julian day),
// 6 time (u32 ms of the day), 7 date and time (i64 Julian day + u32 ms), 8 bytes (u32 length + bytes).
#pragma once
#include "platform/data/DataSet.h"
#include <QByteArray>
#include <QList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

// A snapshot that cannot be read; the text says what is wrong and where.
class ESnapshotError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

class TDataSnapshot {
public:
    struct TFieldDef {
        QString Name;
        QString DataType;
        int Size = 0;
    };

    // Every row of an open data set, from its first row; the data set is left on its first row.
    // onRow, when given, hears each row's number as it is written.
    static QByteArray Write(TDataSet& dataSet, const std::function<void(int)>& onRow = {});
    // Checks the whole snapshot once (linear in its size) and indexes its rows; throws
    // ESnapshotError for anything that is not a complete snapshot.
    static std::shared_ptr<const TDataSnapshot> Read(const QByteArray& bytes);

    const std::vector<TFieldDef>& Fields() const { return FFields; }
    int RowCount() const { return static_cast<int>(FRowStarts.size()); }
    // The values of row `index` (0-based), one per field.
    void ReadRow(int index, QList<QVariant>& values) const;

private:
    QByteArray FBytes;
    std::vector<TFieldDef> FFields;
    std::vector<qsizetype> FRowStarts;
};
