// The input of the package target: what a package holds, as fields of a four-byte length (little
// endian, cut to the bytes left) and their bytes: the report's template, then for each data-set row
// its data-set name, table name, connection string, SQL, tag (decimal text) and snapshot. Texts are
// UTF-8, cut to the lengths the package's columns hold.
#pragma once
#include "reports/package/PackageDatabase.h"
#include <QByteArray>
#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzzdata {

struct TPackageInput {
    QByteArray Template;
    std::vector<olp::TPackageRow> Rows;
};

// A package holds a row per data set: more rows than this only repeat the work.
inline constexpr std::size_t kMaxPackageRows = 16;

inline QByteArray WritePackageInput(const TPackageInput& input)
{
    QByteArray out;
    const auto field = [&out](const QByteArray& bytes) {
        char length[4];
        qToLittleEndian<quint32>(quint32(bytes.size()), length);
        out.append(length, 4);
        out.append(bytes);
    };
    field(input.Template);
    for (const olp::TPackageRow& row : input.Rows) {
        field(row.DataSetName.toUtf8());
        field(row.TableName.toUtf8());
        field(row.ConnectString.toUtf8());
        field(row.Sql.toUtf8());
        field(QByteArray::number(row.Tag));
        field(row.DataSet);
    }
    return out;
}

inline TPackageInput ReadPackageInput(const std::uint8_t* data, std::size_t size)
{
    std::size_t at = 0;
    const auto field = [&]() {
        std::size_t length = 0;
        if (size - at >= 4) {
            length = qFromLittleEndian<quint32>(data + at);
            at += 4;
        } else {
            at = size;
        }
        length = std::min(length, size - at);
        const QByteArray bytes(reinterpret_cast<const char*>(data + at), qsizetype(length));
        at += length;
        return bytes;
    };
    const auto text = [&](qsizetype limit) { return QString::fromUtf8(field()).left(limit); };
    TPackageInput input;
    input.Template = field();
    while (at < size && input.Rows.size() < kMaxPackageRows) {
        olp::TPackageRow row;
        row.DataSetName = text(100);
        row.TableName = text(200);
        row.ConnectString = text(900);
        row.Sql = text(2000);
        row.Tag = field().toInt();
        row.DataSet = field();
        input.Rows.push_back(std::move(row));
    }
    return input;
}

} // namespace fuzzdata
