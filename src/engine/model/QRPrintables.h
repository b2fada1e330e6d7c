// Printable controls that show text: labels, database texts, expressions, system
// data and memos.
#pragma once
#include "engine/model/QRControl.h"
#include "engine/model/QRGraphics.h"
#include "platform/data/DataSet.h"
#include <QPointer>
#include <QStringList>

// A control printed on a band.
class TQRPrintable : public TQRControl {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TQRFrame* Frame READ Frame)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
public:
    explicit TQRPrintable(QWidget* parent = nullptr);
    // A disabled control is not printed.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }
    TQRFrame* Frame() { return &FFrame; }
    const TQRFrame* Frame() const { return &FFrame; }
    // An invisible control stays hidden on screen whoever shows it (the report's script memo).
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    void setVisible(bool visible) override;

private:
    bool FEnabled = true;
    bool FVisible = true;
    TQRFrame FFrame;
};

class TQRCustomLabel : public TQRPrintable {
    Q_OBJECT
    Q_PROPERTY(QR::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AlignToBand READ AlignToBand WRITE SetAlignToBand)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool AutoStretch READ AutoStretch WRITE SetAutoStretch)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TFont* Font READ Font)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
public:
    explicit TQRCustomLabel(QWidget* parent = nullptr);

    QR::TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(QR::TAlignment v) { FAlignment = v; }
    bool AlignToBand() const { return FAlignToBand; }
    void SetAlignToBand(bool v) { FAlignToBand = v; }
    // The engine sizes the control to its text.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool v) { FAutoSize = v; }
    // The control grows downwards with its text.
    bool AutoStretch() const { return FAutoStretch; }
    void SetAutoStretch(bool v) { FAutoStretch = v; }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& v) { FCaption = v; }
    TColor Color() const { return FColor; }
    void SetColor(TColor v) { FColor = v; }
    TFont* Font() { return &FFont; }
    const TFont* Font() const { return &FFont; }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v) { FTransparent = v; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v) { FWordWrap = v; }

private:
    QR::TAlignment FAlignment = QR::taLeftJustify;
    bool FAlignToBand = false;
    bool FAutoSize = true;
    bool FAutoStretch = false;
    QString FCaption;
    TColor FColor = QR::clWhite;
    TFont FFont;
    bool FTransparent = false;
    bool FWordWrap = true;
};

class TQRLabel : public TQRCustomLabel {
    Q_OBJECT
public:
    explicit TQRLabel(QWidget* parent = nullptr);
};

// The value of a field of a data set.
class TQRDBText : public TQRCustomLabel {
    Q_OBJECT
    Q_PROPERTY(TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(QString Mask READ Mask WRITE SetMask)
public:
    explicit TQRDBText(QWidget* parent = nullptr);
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* v) { FDataSet = v; }
    QString DataField() const { return FDataField; }
    void SetDataField(const QString& v) { FDataField = v; }
    QString Mask() const { return FMask; }
    void SetMask(const QString& v) { FMask = v; }

private:
    QPointer<TDataSet> FDataSet;
    QString FDataField;
    QString FMask;
};

// The value of an expression over the report's data.
class TQRExpr : public TQRCustomLabel {
    Q_OBJECT
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
    Q_PROPERTY(QString Mask READ Mask WRITE SetMask)
    Q_PROPERTY(QObject* Master READ Master WRITE SetMaster)
    Q_PROPERTY(bool ResetAfterPrint READ ResetAfterPrint WRITE SetResetAfterPrint)
public:
    explicit TQRExpr(QWidget* parent = nullptr);
    QString Expression() const { return FExpression; }
    void SetExpression(const QString& v) { FExpression = v; }
    QString Mask() const { return FMask; }
    void SetMask(const QString& v) { FMask = v; }
    // The report or band whose records advance aggregate functions.
    QObject* Master() const { return FMaster; }
    void SetMaster(QObject* v) { FMaster = v; }
    bool ResetAfterPrint() const { return FResetAfterPrint; }
    void SetResetAfterPrint(bool v) { FResetAfterPrint = v; }

private:
    QString FExpression;
    QString FMask;
    QPointer<QObject> FMaster;
    bool FResetAfterPrint = false;
};

// Date, time, page number and the like, with an optional leading text.
class TQRSysData : public TQRCustomLabel {
    Q_OBJECT
    Q_PROPERTY(QR::TQRSysDataType Data READ Data WRITE SetData)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    explicit TQRSysData(QWidget* parent = nullptr);
    QR::TQRSysDataType Data() const { return FData; }
    void SetData(QR::TQRSysDataType v) { FData = v; }
    QString Text() const { return FText; }
    void SetText(const QString& v) { FText = v; }

private:
    QR::TQRSysDataType FData = QR::qrsTime;
    QString FText;
};

class TQRMemo : public TQRCustomLabel {
    Q_OBJECT
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
public:
    explicit TQRMemo(QWidget* parent = nullptr);
    QStringList Lines() const { return FLines; }
    void SetLines(const QStringList& v) { FLines = v; }

private:
    QStringList FLines;
};

// A memo whose lines may hold expressions in braces.
class TQRExprMemo : public TQRCustomLabel {
    Q_OBJECT
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
    Q_PROPERTY(bool RemoveBlankLines READ RemoveBlankLines WRITE SetRemoveBlankLines)
public:
    explicit TQRExprMemo(QWidget* parent = nullptr);
    QStringList Lines() const { return FLines; }
    void SetLines(const QStringList& v) { FLines = v; }
    bool RemoveBlankLines() const { return FRemoveBlankLines; }
    void SetRemoveBlankLines(bool v) { FRemoveBlankLines = v; }

private:
    QStringList FLines;
    bool FRemoveBlankLines = false;
};

// A caption in HTML, linking to an address when LinkText gives one.
class TQRHTMLLabel : public TQRCustomLabel {
    Q_OBJECT
    Q_PROPERTY(QString LinkText READ LinkText WRITE SetLinkText)
public:
    explicit TQRHTMLLabel(QWidget* parent = nullptr);
    QString LinkText() const { return FLinkText; }
    void SetLinkText(const QString& v) { FLinkText = v; }
    // The HTML the label shows: its caption, made a link to LinkText when that is set.
    QString ShownHtml() const;

private:
    QString FLinkText;
};
