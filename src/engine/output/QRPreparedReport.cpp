#include "engine/output/QRPreparedReport.h"
#include "engine/model/QRError.h"
#include "engine/model/QRGraphics.h"
#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QTextDocument>

QFont TQRFontSpec::ToQFont() const
{
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

TQRPreparedReport::TQRPreparedReport(QSizeF pageSize) : FPageSize(pageSize) {}

TQRPreparedReport::~TQRPreparedReport() = default;

int TQRPreparedReport::AddFont(const TFont& font)
{
    TQRFontSpec spec;
    spec.family = font.Name();
    spec.pointSize = font.Size();
    spec.bold = font.Style().testFlag(QR::fsBold);
    spec.italic = font.Style().testFlag(QR::fsItalic);
    spec.underline = font.Style().testFlag(QR::fsUnderline);
    spec.strikeOut = font.Style().testFlag(QR::fsStrikeOut);
    for (size_t i = 0; i < FFonts.size(); ++i) {
        const TQRFontSpec& f = FFonts[i];
        if (f.family == spec.family && f.pointSize == spec.pointSize && f.bold == spec.bold && f.italic == spec.italic
            && f.underline == spec.underline && f.strikeOut == spec.strikeOut)
            return static_cast<int>(i);
    }
    // Metrics in report pixels: points at 96 dots per inch.
    QFont q = spec.ToQFont();
    q.setPixelSize(qMax(1, qRound(spec.pointSize * 96.0 / 72.0)));
    const QFontMetricsF fm(q);
    spec.ascent = fm.ascent();
    spec.height = fm.height();
    FFonts.push_back(spec);
    return static_cast<int>(FFonts.size() - 1);
}

int TQRPreparedReport::AddName(const QString& name)
{
    const auto it = FNameIndex.constFind(name);
    if (it != FNameIndex.constEnd())
        return it.value();
    FNames.push_back(name);
    FNameIndex.insert(name, static_cast<int>(FNames.size() - 1));
    return static_cast<int>(FNames.size() - 1);
}

QString TQRPreparedReport::AddPicture(const QByteArray& data)
{
    const QString key = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
    if (!FPictures.contains(key))
        FPictures.insert(key, data);
    return key;
}

QImage TQRPreparedReport::Picture(const QString& key) const
{
    return QImage::fromData(FPictures.value(key));
}

QSize TQRPreparedReport::PictureSize(const QString& key) const
{
    const auto known = FPictureSizes.constFind(key);
    if (known != FPictureSizes.cend())
        return *known;
    QByteArray data = FPictures.value(key);
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    QSize size = reader.size();
    if (!size.isValid())
        size = reader.read().size();
    FPictureSizes.insert(key, size);
    return size;
}

namespace {

void WriteItem(QDataStream& s, const TQRPageItem& i)
{
    s << quint8(i.kind) << i.flags << i.penStyle << i.font << i.band << i.x << i.y << i.w << i.h << i.penWidth
      << i.color << i.fill << i.text;
    if (i.kind == TQRPageItem::Picture)
        s << i.sx << i.sy << i.sw << i.sh;
}

void ReadItem(QDataStream& s, TQRPageItem& i)
{
    quint8 kind = 0;
    s >> kind >> i.flags >> i.penStyle >> i.font >> i.band >> i.x >> i.y >> i.w >> i.h >> i.penWidth >> i.color
        >> i.fill >> i.text;
    i.kind = static_cast<TQRPageItem::Kind>(kind);
    if (i.kind == TQRPageItem::Picture)
        s >> i.sx >> i.sy >> i.sw >> i.sh;
}

} // namespace

void TQRPreparedReport::AddPage(const TQRPreparedPage& page)
{
    if (!FFile) {
        FFile = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/tolvidar-pages-XXXXXX"));
        if (!FFile->open())
            throw EQRError(QStringLiteral("Nie można utworzyć pliku stron raportu: %1").arg(FFile->errorString()));
    }
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        s.setFloatingPointPrecision(QDataStream::SinglePrecision);
        s << quint32(page.bands.size());
        for (const TQRPageBand& b : page.bands)
            s << b.name << b.type << b.x << b.y << b.w << b.h;
        s << quint32(page.items.size());
        for (const TQRPageItem& i : page.items)
            WriteItem(s, i);
    }
    FFile->seek(FFile->size());
    FOffsets.push_back(FFile->pos());
    const qint64 len = bytes.size();
    if (FFile->write(reinterpret_cast<const char*>(&len), sizeof len) != sizeof len || FFile->write(bytes) != len)
        throw EQRError(QStringLiteral("Nie można zapisać strony raportu: %1").arg(FFile->errorString()));
}

TQRPreparedPage TQRPreparedReport::Page(int index) const
{
    if (index == FCachedIndex)
        return FCached;
    TQRPreparedPage page;
    if (index < 0 || index >= PageCount())
        return page;
    FFile->flush();
    FFile->seek(FOffsets[index]);
    qint64 len = 0;
    FFile->read(reinterpret_cast<char*>(&len), sizeof len);
    const QByteArray bytes = FFile->read(len);
    QDataStream s(bytes);
    s.setFloatingPointPrecision(QDataStream::SinglePrecision);
    quint32 n = 0;
    s >> n;
    page.bands.resize(n);
    for (TQRPageBand& b : page.bands)
        s >> b.name >> b.type >> b.x >> b.y >> b.w >> b.h;
    s >> n;
    page.items.resize(n);
    for (TQRPageItem& i : page.items)
        ReadItem(s, i);
    FCachedIndex = index;
    FCached = page;
    return page;
}

QString TQRPreparedReport::ItemText(const TQRPageItem& item) const
{
    if (item.kind == TQRPageItem::Rich)
        return MakeRichDocument(RichSpecOf(item))->toPlainText();
    if (item.kind != TQRPageItem::Text || !(item.flags & TQRPageItem::PageCount))
        return item.text;
    QString text = item.text;
    return text.replace(PageCountMark(), FFinished ? QString::number(PageCount()) : QStringLiteral("…"));
}

TQRRichSpec TQRPreparedReport::RichSpecOf(const TQRPageItem& item) const
{
    TQRRichSpec spec;
    spec.text = item.text;
    spec.source = (item.flags & TQRPageItem::RichRtf)    ? TQRRichSource::Rtf
                  : (item.flags & TQRPageItem::RichHtml) ? TQRRichSource::Html
                                                         : TQRRichSource::Plain;
    spec.font = Font(item.font).ToQFont();
    spec.alignment = (item.flags & TQRPageItem::AlignRight)    ? Qt::AlignRight
                     : (item.flags & TQRPageItem::AlignCenter) ? Qt::AlignHCenter
                                                               : Qt::AlignLeft;
    spec.width = item.w;
    spec.wrap = !(item.flags & TQRPageItem::NoWrap);
    return spec;
}
