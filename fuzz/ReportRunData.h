// The rows every data set of a report gets in the report_run fuzz target, built in code, and
// the field names the target's seeds use: numbers for groups and sums, texts, dates, a picture
// and a rich text in every row.
#pragma once
#include "platform/data/DataSet.h"
#include "platform/data/DataSnapshot.h"
#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QPainter>
#include <memory>

namespace fuzzdata {

inline constexpr int kRows = 24;

// A small picture in the format asked for ("PNG", "JPEG", "BMP").
inline QByteArray Picture(int width, int height, const char* format, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setBrush(color);
        p.drawEllipse(image.rect().adjusted(2, 2, -2, -2));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A rich text with a paragraph and a small table.
inline QString RichText(int row)
{
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}"
                          "\\f0\\fs20 Wiersz {\\b %1} \\cf1 za\\'bf\\'f3\\'b3\\'e6\\par"
                          "\\trowd\\cellx1000\\cellx2000\\pard\\intbl a%1\\cell b\\cell\\row}")
        .arg(row);
}

class TRows : public TDataSet {
protected:
    void DoOpen() override
    {
        SetFieldDefs({{QStringLiteral("ID"), QStringLiteral("Integer"), 0},
                      {QStringLiteral("KAT"), QStringLiteral("Integer"), 0},
                      {QStringLiteral("NAZWA"), QStringLiteral("String"), 40},
                      {QStringLiteral("KWOTA"), QStringLiteral("Float"), 0},
                      {QStringLiteral("DATA"), QStringLiteral("Date"), 0},
                      {QStringLiteral("OBRAZ"), QStringLiteral("Blob"), 0},
                      {QStringLiteral("TEKST"), QStringLiteral("Memo"), 0}});
    }
    bool FetchFirst() override
    {
        FIndex = 0;
        Fill();
        return true;
    }
    bool FetchNext() override
    {
        if (++FIndex >= kRows)
            return false;
        Fill();
        return true;
    }

private:
    void Fill()
    {
        static const QByteArray pictures[] = {Picture(40, 30, "PNG", Qt::red), Picture(30, 40, "JPEG", Qt::blue),
                                              Picture(16, 16, "BMP", Qt::green)};
        FRow = {FIndex + 1,
                FIndex / 5,
                QStringLiteral("Pozycja %1 – żółć").arg(FIndex + 1),
                (FIndex + 1) * 12.5,
                QDate(2024, 1, 1).addDays(FIndex),
                FIndex % 4 == 3 ? QVariant() : QVariant(pictures[FIndex % 3]),
                RichText(FIndex + 1)};
    }
    int FIndex = 0;
};

inline std::shared_ptr<const TDataSnapshot> Rows()
{
    TRows rows;
    rows.Open();
    return TDataSnapshot::Read(TDataSnapshot::Write(rows));
}

} // namespace fuzzdata
