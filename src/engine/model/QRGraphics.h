// Value objects that report controls publish as nested properties: font, pen,
// brush, frame and picture. They belong to their control and are streamed as its
// dotted properties (Font.Name, Frame.DrawTop ...).
#pragma once
#include "engine/model/QRTypes.h"
#include <QByteArray>
#include <QFont>
#include <QLineF>
#include <QRectF>
#include <QObject>
#include <algorithm>

// What a font size and a line width can be: the largest font size the font dialogs offer, and
// lines no wider than about a quarter of a metre.
inline constexpr int kMaxFontSize = 1638;
inline constexpr int kMaxLineWidth = 1000;

class TFont : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Charset READ Charset WRITE SetCharset)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(QR::TFontStyles Style READ Style WRITE SetStyle)
public:
    explicit TFont(QObject* parent = nullptr) : QObject(parent) {}

    int Charset() const { return FCharset; }
    void SetCharset(int v) { FCharset = v; }
    TColor Color() const { return FColor; }
    void SetColor(TColor v) { FColor = v; }
    QString Name() const { return FName; }
    void SetName(const QString& v) { FName = v; }
    // Size in points, held within kMaxFontSize either way.
    int Size() const { return FSize; }
    void SetSize(int v) { FSize = std::clamp(v, -kMaxFontSize, kMaxFontSize); }
    QR::TFontStyles Style() const { return FStyle; }
    void SetStyle(QR::TFontStyles v) { FStyle = v; }

    void Assign(const TFont& other);
    QFont ToQFont() const;
    // Name, size and style from a Qt font; charset and colour stay.
    void AssignQFont(const QFont& font);

private:
    int FCharset = 1;
    TColor FColor = QR::clBlack;
    QString FName = QStringLiteral("Arial");
    int FSize = 10;
    QR::TFontStyles FStyle;
};

class TPen : public QObject {
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QR::TPenStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
public:
    explicit TPen(QObject* parent = nullptr) : QObject(parent) {}
    TColor Color() const { return FColor; }
    void SetColor(TColor v) { FColor = v; }
    QR::TPenStyle Style() const { return FStyle; }
    void SetStyle(QR::TPenStyle v) { FStyle = v; }
    // Held to 0 .. kMaxLineWidth.
    int Width() const { return FWidth; }
    void SetWidth(int v) { FWidth = std::clamp(v, 0, kMaxLineWidth); }

private:
    TColor FColor = QR::clBlack;
    QR::TPenStyle FStyle = QR::psSolid;
    int FWidth = 1;
};

class TBrush : public QObject {
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QR::TBrushStyle Style READ Style WRITE SetStyle)
public:
    explicit TBrush(QObject* parent = nullptr) : QObject(parent) {}
    TColor Color() const { return FColor; }
    void SetColor(TColor v) { FColor = v; }
    QR::TBrushStyle Style() const { return FStyle; }
    void SetStyle(QR::TBrushStyle v) { FStyle = v; }

private:
    TColor FColor = QR::clWhite;
    QR::TBrushStyle FStyle = QR::bsSolid;
};

// The frame drawn around a band or printable control.
class TQRFrame : public QObject {
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool DrawTop READ DrawTop WRITE SetDrawTop)
    Q_PROPERTY(bool DrawBottom READ DrawBottom WRITE SetDrawBottom)
    Q_PROPERTY(bool DrawLeft READ DrawLeft WRITE SetDrawLeft)
    Q_PROPERTY(bool DrawRight READ DrawRight WRITE SetDrawRight)
    Q_PROPERTY(QR::TPenStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
public:
    explicit TQRFrame(QObject* parent = nullptr) : QObject(parent) {}
    TColor Color() const { return FColor; }
    void SetColor(TColor v) { FColor = v; }
    bool DrawTop() const { return FDrawTop; }
    void SetDrawTop(bool v) { FDrawTop = v; }
    bool DrawBottom() const { return FDrawBottom; }
    void SetDrawBottom(bool v) { FDrawBottom = v; }
    bool DrawLeft() const { return FDrawLeft; }
    void SetDrawLeft(bool v) { FDrawLeft = v; }
    bool DrawRight() const { return FDrawRight; }
    void SetDrawRight(bool v) { FDrawRight = v; }
    QR::TPenStyle Style() const { return FStyle; }
    void SetStyle(QR::TPenStyle v) { FStyle = v; }
    // Held to 0 .. kMaxLineWidth.
    int Width() const { return FWidth; }
    void SetWidth(int v) { FWidth = std::clamp(v, 0, kMaxLineWidth); }
    bool AnyFrame() const { return FDrawTop || FDrawBottom || FDrawLeft || FDrawRight; }

private:
    TColor FColor = QR::clBlack;
    bool FDrawTop = false;
    bool FDrawBottom = false;
    bool FDrawLeft = false;
    bool FDrawRight = false;
    QR::TPenStyle FStyle = QR::psSolid;
    int FWidth = 1;
};

// A picture kept as the bytes of its file (PNG, JPEG, BMP ...).
class TPicture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QByteArray Data READ Data WRITE SetData)
public:
    explicit TPicture(QObject* parent = nullptr) : QObject(parent) {}
    QByteArray Data() const { return FData; }
    void SetData(const QByteArray& v)
    {
        FData = v;
        FKey.clear();
    }
    bool IsEmpty() const { return FData.isEmpty(); }
    // A key of the bytes for caches of what is made of them (the decoded picture).
    QString Key() const;

private:
    QByteArray FData;
    mutable QString FKey;
};

// The colour a colour integer stands for; system colours take the application palette.
QColor ColorToQColor(TColor color);
// The colour integer of an RGB colour (red in the low byte).
TColor QColorToColor(const QColor& color);

Qt::PenStyle ToQtPenStyle(QR::TPenStyle style);
// The lines of the frame's drawn sides around `r`, top, bottom, left, right; returns their count.
int FrameLines(const TQRFrame& frame, const QRectF& r, QLineF (&lines)[4]);
// The lines of a line-kind shape over `box`; 0 for rectangles and circles.
int ShapeLines(QR::TQRShapeType shape, const QRectF& box, QLineF (&lines)[2]);

// The height of a line of text in the font, in report pixels.
double ReportLineHeight(const TFont& font);

// How a check box control is drawn in `area`: a square box at the top left as high as a line
// of its text, the two strokes of the tick inside it, and its caption to the right.
struct TQRCheckBoxParts {
    QRectF box;
    QLineF tick[2];
    QRectF caption;
};
TQRCheckBoxParts CheckBoxParts(const QRectF& area, double lineHeight);
