// Writes seed inputs that the tests build in code into a folder: "streams",
// the report files of the report tests' fixtures, "packets", a data packet
// with a field of every type, "snapshots", a data-set snapshot with a value of every kind,
// "points", the points of the fixtures' chart series as report files keep them, or "metasql",
// the meta-SQL texts of the queries in the files of SQL_FOLDER.
// Usage: fuzz_seeds streams|packets|snapshots|points FOLDER, fuzz_seeds metasql FOLDER SQL_FOLDER
#include "ReportFixtures.h"
#include "engine/model/QRChartSeries.h"
#include "platform/MemTable.h"
#include "platform/data/DataSnapshot.h"
#include "query/MetaSQL.h"
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

void WriteStreams(const QDir& folder)
{
    MakeFullReport()->SaveQR(folder.filePath(QStringLiteral("full.rap")));
    MakeLargeReport(3)->SaveQR(folder.filePath(QStringLiteral("large.szb")));
    WriteTwoBandReport(folder.filePath(QStringLiteral("twoband.frm")));
}

void WritePacket(const QDir& folder)
{
    using platform::FieldType;
    platform::MemTable table;
    table.addField(QStringLiteral("S"), FieldType::String, 20);
    table.addField(QStringLiteral("I2"), FieldType::SmallInt);
    table.addField(QStringLiteral("I4"), FieldType::Integer);
    table.addField(QStringLiteral("I8"), FieldType::LargeInt);
    table.addField(QStringLiteral("B"), FieldType::Boolean);
    table.addField(QStringLiteral("F"), FieldType::Float);
    table.addField(QStringLiteral("C"), FieldType::Currency);
    table.addField(QStringLiteral("BCD"), FieldType::FMTBcd, 4);
    table.addField(QStringLiteral("D"), FieldType::Date);
    table.addField(QStringLiteral("T"), FieldType::Time);
    table.addField(QStringLiteral("DT"), FieldType::DateTime);
    table.addField(QStringLiteral("W"), FieldType::WideString, 10);
    table.addField(QStringLiteral("M"), FieldType::Memo);
    table.addField(QStringLiteral("WM"), FieldType::WideMemo);
    table.addField(QStringLiteral("BL"), FieldType::Blob);
    table.addField(QStringLiteral("G"), FieldType::Graphic);
    table.createDataSet();
    table.appendRecord({QStringLiteral("Łódź"), 1, 70000, Q_INT64_C(5000000000), true, 1.5, 12.34, 3.1416,
                        QDate(2024, 1, 31), QTime(12, 30, 5, 250), QDateTime(QDate(2024, 2, 29), QTime(23, 59)),
                        QStringLiteral("zażółć"), QStringLiteral("notatka\r\nwiersz"), QStringLiteral("ĄĘ"),
                        QByteArray("\x00\x01\xff", 3), QByteArray("GIF89a")});
    table.appendRecord({});
    table.saveToFile(folder.filePath(QStringLiteral("types.xml")));
}

// The meta-SQL text of every query in sqlFolder, its parameters given values that need escapes.
void WriteMetaSQL(const QDir& folder, const QDir& sqlFolder)
{
    for (const QString& name : sqlFolder.entryList(QDir::Files)) {
        QFile sql(sqlFolder.filePath(name));
        if (!sql.open(QIODevice::ReadOnly))
            continue;
        try {
            query::TatMetaSQL meta = query::TatMetaSQL::FromSQL(QString::fromUtf8(sql.readAll()));
            for (qsizetype i = 0; i < meta.Params.size(); ++i)
                meta.Params[i].Value = QStringLiteral("wartość '%1' ~ endend").arg(i);
            QFile seed(folder.filePath(name));
            if (seed.open(QIODevice::WriteOnly))
                seed.write(meta.SaveToText().toUtf8());
        } catch (const query::EQuerySyntaxError&) {
        }
    }
}

// Two rows of fixed values, the second all nulls.
class TSeedDataSet : public TDataSet {
protected:
    void DoOpen() override
    {
        SetFieldDefs({{QStringLiteral("S"), QStringLiteral("String"), 20},
                      {QStringLiteral("I"), QStringLiteral("Integer"), 0},
                      {QStringLiteral("F"), QStringLiteral("Float"), 0},
                      {QStringLiteral("B"), QStringLiteral("Boolean"), 0},
                      {QStringLiteral("D"), QStringLiteral("Date"), 0},
                      {QStringLiteral("T"), QStringLiteral("Time"), 0},
                      {QStringLiteral("DT"), QStringLiteral("DateTime"), 0},
                      {QStringLiteral("BL"), QStringLiteral("Blob"), 0}});
    }
    bool FetchFirst() override
    {
        FRow = {QStringLiteral("Łódź"),
                Q_INT64_C(5000000000),
                1.5,
                true,
                QDate(2024, 2, 29),
                QTime(12, 30, 5, 250),
                QDateTime(QDate(2024, 2, 29), QTime(23, 59)),
                QByteArray("\x00\x01\xff", 3)};
        FSecond = false;
        return true;
    }
    bool FetchNext() override
    {
        if (FSecond)
            return false;
        FSecond = true;
        FRow.fill(QVariant());
        return true;
    }

private:
    bool FSecond = false;
};

void WriteSnapshot(const QDir& folder)
{
    TSeedDataSet data;
    data.Open();
    QFile file(folder.filePath(QStringLiteral("rows.snap")));
    if (file.open(QIODevice::WriteOnly))
        file.write(TDataSnapshot::Write(data));
}

void WritePoints(const QDir& folder)
{
    const auto report = MakeFullReport();
    int n = 0;
    for (const TComponent* component : report->Components()) {
        const auto* series = dynamic_cast<const TChartSeries*>(component);
        if (!series)
            continue;
        QFile file(folder.filePath(QStringLiteral("series%1.bin").arg(++n)));
        if (!file.open(QIODevice::WriteOnly) || file.write(series->Data()) < 0)
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
    }
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray kind = argc >= 3 ? QByteArray(argv[1]) : QByteArray();
    if (argc != (kind == "metasql" ? 4 : 3)
        || (kind != "streams" && kind != "packets" && kind != "snapshots" && kind != "points" && kind != "metasql")) {
        std::fprintf(
            stderr,
            "usage: fuzz_seeds streams|packets|snapshots|points FOLDER, fuzz_seeds metasql FOLDER SQL_FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    if (kind == "streams")
        WriteStreams(folder);
    else if (kind == "packets")
        WritePacket(folder);
    else if (kind == "snapshots")
        WriteSnapshot(folder);
    else if (kind == "points")
        WritePoints(folder);
    else
        WriteMetaSQL(folder, QDir(QString::fromLocal8Bit(argv[3])));
    return 0;
}
