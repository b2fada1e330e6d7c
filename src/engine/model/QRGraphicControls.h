// Printable controls that show shapes, pictures and formatted text.
#pragma once
#include "engine/model/QRPrintables.h"

// A printable control that draws a line or figure with its brush and pen; it starts at 65 by 65
// logical pixels as a rectangle.
class TQRShape : public TQRPrintable {
    Q_OBJECT
    Q_PROPERTY(TBrush* Brush READ Brush)
    Q_PROPERTY(TPen* Pen READ Pen)
    Q_PROPERTY(QR::TQRShapeType Shape READ Shape WRITE SetShape)
public:
    explicit TQRShape(QWidget* parent = nullptr);
    // Brush and Pen have no setter: the properties hand out the owned objects, so they are changed
    // through the returned pointer and live as long as the control.
    TBrush* Brush() { return &FBrush; }
    const TBrush* Brush() const { return &FBrush; }
    TPen* Pen() { return &FPen; }
    const TPen* Pen() const { return &FPen; }
    QR::TQRShapeType Shape() const { return FShape; }
    // The setter only stores the value; nothing repaints or resizes the widget.
    void SetShape(QR::TQRShapeType v) { FShape = v; }

private:
    TBrush FBrush;
    TPen FPen;
    QR::TQRShapeType FShape = QR::qrsRectangle;
};

// A printable control for a picture the control owns; it starts at 105 by 105 logical pixels, with
// stretching, centring, auto size and transparency off.
class TQRImage : public TQRPrintable {
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(TPicture* Picture READ Picture)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
public:
    explicit TQRImage(QWidget* parent = nullptr);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool v) { FAutoSize = v; }
    bool Center() const { return FCenter; }
    void SetCenter(bool v) { FCenter = v; }
    // Like Brush and Pen on the shape, the picture is reached only through this pointer to the
    // member.
    TPicture* Picture() { return &FPicture; }
    const TPicture* Picture() const { return &FPicture; }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool v) { FStretch = v; }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v) { FTransparent = v; }

private:
    bool FAutoSize = false;
    bool FCenter = false;
    TPicture FPicture;
    bool FStretch = false;
    bool FTransparent = false;
};

// A picture held in a field of a data set.
class TQRDBImage : public TQRPrintable {
    Q_OBJECT
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
public:
    // Starts at 105 by 105 logical pixels, like TQRImage.
    explicit TQRDBImage(QWidget* parent = nullptr);
    bool Center() const { return FCenter; }
    void SetCenter(bool v) { FCenter = v; }
    // Gives nullptr once the data set is destroyed, because the field is a QPointer.
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* v) { FDataSet = v; }
    QString DataField() const { return FDataField; }
    void SetDataField(const QString& v) { FDataField = v; }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool v) { FStretch = v; }

private:
    // Centred by default, unlike TQRImage, whose FCenter starts false.
    bool FCenter = true;
    // QPointer clears itself when the data set is deleted, so the control does not keep a dangling
    // pointer to it.
    QPointer<TDataSet> FDataSet;
    QString FDataField;
    bool FStretch = false;
};

// Formatted (rich) text; Lines hold the document's source.
class TQRRichText : public TQRPrintable {
    Q_OBJECT
    Q_PROPERTY(QR::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoStretch READ AutoStretch WRITE SetAutoStretch)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TFont* Font READ Font)
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
public:
    // Starts at 185 by 105 logical pixels, left justified, on white, without auto stretch.
    explicit TQRRichText(QWidget* parent = nullptr);
    QR::TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(QR::TAlignment v) { FAlignment = v; }
    bool AutoStretch() const { return FAutoStretch; }
    void SetAutoStretch(bool v) { FAutoStretch = v; }
    TColor Color() const { return FColor; }
    void SetColor(TColor v) { FColor = v; }
    TFont* Font() { return &FFont; }
    const TFont* Font() const { return &FFont; }
    // Returns the list by value, so editing the result does not change the control; use SetLines.
    QStringList Lines() const { return FLines; }
    void SetLines(const QStringList& v) { FLines = v; }

private:
    QR::TAlignment FAlignment = QR::taLeftJustify;
    bool FAutoStretch = false;
    TColor FColor = QR::clWhite;
    TFont FFont;
    QStringList FLines;
};

// Formatted text held in a field of a data set.
class TQRDBRichText : public TQRRichText {
    Q_OBJECT
    Q_PROPERTY(TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
public:
    // Takes the starting size and defaults of TQRRichText; only the data set and field are added.
    explicit TQRDBRichText(QWidget* parent = nullptr) : TQRRichText(parent) {}
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* v) { FDataSet = v; }
    QString DataField() const { return FDataField; }
    void SetDataField(const QString& v) { FDataField = v; }

private:
    // Cleared when the data set is destroyed, as in TQRDBImage.
    QPointer<TDataSet> FDataSet;
    QString FDataField;
};
