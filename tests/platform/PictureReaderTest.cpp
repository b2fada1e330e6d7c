// The one picture reader: picture files taken only when they are regular files within the limit,
// and pictures judged by the size their decoder produces, whatever container holds them.
#include "PictureFiles.h"
#include "platform/PictureReader.h"
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <atomic>
#include <gtest/gtest.h>

using namespace testsupport;

// Each entry of reasons pairs with the file at the same index of NotPictureFiles, so the order of
// both lists is part of the check; the folder's empty reason only asks that some problem is given,
// because contains("") holds for any text.
TEST(PictureReader, WhatIsNoPictureFileIsRefusedByWhatItIsWithoutReadingIt)
{
    TempDir dir;
    const std::vector<std::pair<QString, QString>> reasons{{"FIFO", "to nie jest zwykły plik"},
                                                           {"/dev/zero", "to nie jest zwykły plik"},
                                                           {"folder", ""},
                                                           {"2 GB", "plik jest za duży (2048 MB"}};
    const std::vector<NamedPath> files = NotPictureFiles(dir);
    // This guards the indexed walk below: a list longer or shorter than reasons would read past
    // one of them.
    ASSERT_EQ(files.size(), reasons.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const TPictureFile file = ReadPictureFile(files[i].path);
        EXPECT_FALSE(file.Taken()) << files[i].name.toStdString();
        EXPECT_TRUE(file.data.isEmpty()) << files[i].name.toStdString();
        EXPECT_FALSE(file.problem.isEmpty()) << files[i].name.toStdString();
        EXPECT_TRUE(file.problem.contains(reasons[i].second)) << file.problem.toStdString();
    }
}

TEST(PictureReader, APictureFileIsTakenWholeAndItsReadingCanBeStopped)
{
    TempDir dir;
    const QByteArray png = EncodedPicture(QSize(40, 30), "PNG");
    QFile out(dir.file("a.png"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(png);
    out.close();
    const TPictureFile taken = ReadPictureFile(out.fileName());
    EXPECT_TRUE(taken.Taken()) << taken.problem.toStdString();
    EXPECT_EQ(taken.data, png);

    // The flag is already set before the call, so the reader gives up and reports cancelled with
    // no data.
    const std::atomic<bool> stop{true};
    const TPictureFile stopped = ReadPictureFile(out.fileName(), &stop);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_TRUE(stopped.data.isEmpty());

    QFile text(dir.file("b.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("to nie obrazek");
    text.close();
    // The name ends in .png but the bytes are text, so the reader judges by content: the file is
    // marked unknown and not taken.
    const TPictureFile unknown = ReadPictureFile(text.fileName());
    EXPECT_TRUE(unknown.unknown);
    EXPECT_FALSE(unknown.Taken());
}

TEST(PictureReader, ContainersWhoseHeadersUnderstateTheirSizeAreHeldToTheLimit)
{
    // Both paths must refuse each understated picture with the same message, so PictureInfo and
    // ScaledPicture share one size check; the empty {} arguments ask for no scaling.
    for (const NamedBytes& picture : UnderstatedPictures()) {
        const TQRPictureInfo info = PictureInfo(picture.bytes);
        EXPECT_TRUE(info.problem.startsWith("obrazek jest za duży"))
            << picture.name.toStdString() << ": " << info.problem.toStdString();
        QString problem;
        EXPECT_TRUE(ScaledPicture(picture.bytes, {}, {}, &problem).isNull()) << picture.name.toStdString();
        EXPECT_EQ(problem, info.problem);
    }
    // Qt's allocation limit of zero means no limit, so a positive value shows Qt's own check is on
    // behind the reader's.
    EXPECT_GT(QImageReader::allocationLimit(), 0) << "Qt's own limit stands behind the check";
}

TEST(PictureReader, EveryContainerIsJudgedAtTheSizeItDecodesTo)
{
    std::vector<NamedBytes> pictures{
        {"PNG in ICO", IconHolding(EncodedPicture(QSize(40, 30), "PNG"), 1)},
        {"PNG in CUR", IconHolding(EncodedPicture(QSize(40, 30), "PNG"), 2)},
        {"GIF on its screen", GifOnScreen(QSize(40, 30))},
    };
    // Each format this Qt build can write is added, named by its format name as Qt gives it.
    for (const QByteArray& format : QImageWriter::supportedImageFormats())
        pictures.push_back({QString::fromLatin1(format), EncodedPicture(QSize(40, 30), format.constData())});
    QStringList judged;
    for (const NamedBytes& picture : pictures) {
        const QImage decoded = QImage::fromData(picture.bytes);
        const TQRPictureInfo info = PictureInfo(picture.bytes);
        // Formats the build cannot decode, or the reader cannot read, are skipped here; the list
        // below keeps the named ones from being skipped unnoticed.
        if (decoded.isNull() || !info.Readable())
            continue;
        judged << picture.name;
        EXPECT_EQ(info.size, decoded.size()) << picture.name.toStdString();
        EXPECT_EQ(ScaledPicture(picture.bytes, {}, {}).size(), decoded.size()) << picture.name.toStdString();
    }
    // A format whose plugin is missing from the build fails here rather than being skipped
    // silently.
    for (const char* expected :
         {"PNG in ICO", "PNG in CUR", "GIF on its screen", "png", "jpeg", "bmp", "ico", "cur", "tiff", "webp"})
        EXPECT_TRUE(judged.contains(expected)) << expected << " among " << judged.join(", ").toStdString();
}
