/*
 * Writes a PDF straight to a device while counting its bytes in FAt. Begin records that count in
 * FOffsets as an object's start, at the index Reserve handed out. Objects may be written in any
 * order once their numbers are reserved. Finish turns FOffsets into the cross-reference table and
 * trailer.
 */
#include "engine/output/pdf/QRPdfFile.h"
#include "engine/output/pdf/QRPdfSyntax.h"
#include <QIODevice>

TQRPdfFile::TQRPdfFile(QIODevice& device) : FDevice(device)
{
    Write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

int TQRPdfFile::Reserve()
{
    // Entry 0 is preset for the free-list head, so numbers start at 1.
    FOffsets.push_back(-1);
    return int(FOffsets.size()) - 1;
}

void TQRPdfFile::Write(const QByteArray& bytes)
{
    // After the first refused write every later write is skipped, so Ok stays false.
    if (!FOk || bytes.isEmpty())
        return;
    if (FDevice.write(bytes) != bytes.size())
        FOk = false;
    FAt += bytes.size();
}

void TQRPdfFile::Begin(int number)
{
    FOffsets[size_t(number)] = FAt;
    QByteArray head;
    pdf::AppendInt(head, number);
    head += " 0 obj\n";
    Write(head);
}

void TQRPdfFile::Object(int number, const QByteArray& body)
{
    Begin(number);
    Write(body);
    Write("\nendobj\n");
}

void TQRPdfFile::Stream(int number, const QByteArray& entries, const QByteArray& data)
{
    BeginStream(number, entries, data.size());
    Write(data);
    EndStream();
}

void TQRPdfFile::BeginStream(int number, const QByteArray& entries, qint64 length)
{
    Begin(number);
    QByteArray dict = "<<" + entries + "/Length ";
    pdf::AppendInt(dict, length);
    dict += ">>\nstream\n";
    Write(dict);
}

void TQRPdfFile::EndStream()
{
    Write("\nendstream\nendobj\n");
}

void TQRPdfFile::Finish(int root, int info)
{
    const qint64 xref = FAt;
    QByteArray table = "xref\n0 ";
    pdf::AppendInt(table, qint64(FOffsets.size()));
    table += "\n0000000000 65535 f \n";
    // Numbers reserved but never written become free entries; an object at byte 15 gives
    // "0000000015 00000 n ".
    for (size_t i = 1; i < FOffsets.size(); ++i)
        table += FOffsets[i] >= 0 ? QByteArray::number(FOffsets[i]).rightJustified(10, '0') + " 00000 n \n"
                                  : QByteArrayLiteral("0000000000 65535 f \n");
    table += "trailer\n<</Size ";
    pdf::AppendInt(table, qint64(FOffsets.size()));
    table += "/Root ";
    pdf::AppendInt(table, root);
    table += " 0 R/Info ";
    pdf::AppendInt(table, info);
    table += " 0 R>>\nstartxref\n";
    pdf::AppendInt(table, xref);
    table += "\n%%EOF\n";
    Write(table);
}
