// Bands of a report: horizontal strips that the engine prints by their type.
#pragma once
#include "engine/model/QRControl.h"
#include "engine/model/QRGraphics.h"
#include "engine/model/QRPage.h"
#include "platform/data/DataSet.h"
#include <QPointer>
#include <QStringList>
#include <functional>

class TQRChildBand;

class TQRCustomBand : public TQRControl {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool AlignToBottom READ AlignToBottom WRITE SetAlignToBottom)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool ForceNewColumn READ ForceNewColumn WRITE SetForceNewColumn)
    Q_PROPERTY(bool ForceNewPage READ ForceNewPage WRITE SetForceNewPage)
    Q_PROPERTY(TFont* Font READ Font)
    Q_PROPERTY(TQRFrame* Frame READ Frame)
    Q_PROPERTY(bool HasChild READ HasChild WRITE SetHasChild)
    Q_PROPERTY(TQRCustomBand* LinkBand READ LinkBand WRITE SetLinkBand)
    Q_PROPERTY(bool TransparentBand READ TransparentBand WRITE SetTransparentBand)
    Q_PROPERTY(QR::TQRBandType BandType READ BandType WRITE SetBandType)
public:
    // Runs each time before the band prints; clearing the flag skips this print.
    using TQRBandBeforePrintEvent = std::function<void(QObject* sender, bool& printBand)>;

    explicit TQRCustomBand(QWidget* parent = nullptr);

    // A disabled band is not printed.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }
    bool AlignToBottom() const { return FAlignToBottom; }
    void SetAlignToBottom(bool v) { FAlignToBottom = v; }
    TColor Color() const { return FColor; }
    void SetColor(TColor v) { FColor = v; }
    bool ForceNewColumn() const { return FForceNewColumn; }
    void SetForceNewColumn(bool v) { FForceNewColumn = v; }
    bool ForceNewPage() const { return FForceNewPage; }
    void SetForceNewPage(bool v) { FForceNewPage = v; }
    TFont* Font() { return &FFont; }
    const TFont* Font() const { return &FFont; }
    TQRFrame* Frame() { return &FFrame; }
    const TQRFrame* Frame() const { return &FFrame; }
    // True when a child band follows this one. Setting it makes a child band (owned by the
    // report, on it, named by the factory below) or frees the one there is, with its controls;
    // while the band is read from a stream it is only noted.
    bool HasChild() const;
    void SetHasChild(bool v);
    // The child band printed right after this one, or nullptr.
    TQRChildBand* ChildBand() const;
    // Makes the child band that HasChild asks for; the program sets one that makes its own
    // class of child band. The default makes a plain one named ChildBand<n>.
    using TChildBandFactory = std::function<TQRChildBand*(TQRCustomBand& parent)>;
    static void SetChildBandFactory(TChildBandFactory factory);
    // A band printed together with this one (kept on the same page).
    TQRCustomBand* LinkBand() const { return FLinkBand; }
    void SetLinkBand(TQRCustomBand* v) { FLinkBand = v; }
    bool TransparentBand() const { return FTransparentBand; }
    void SetTransparentBand(bool v) { FTransparentBand = v; }
    QR::TQRBandType BandType() const { return FBandType; }
    void SetBandType(QR::TQRBandType v);

    TQRBandBeforePrintEvent BeforePrint;

    // The tallest band: the longest page a report may have.
    static constexpr int kMaxHeight = int(kMaxPageMM * kPixelsPerMM);
    // Holds what no page can print (a damaged report file, a typed value) to what one can: the
    // height to kMaxHeight. One line for each value changed, naming the band, the value and its
    // old and new value.
    virtual QStringList HoldToPage();

protected:
    void BoundsChanged() override;
    // Values held when the band is read are noted on its report.
    void Loaded() override;

private:
    bool FEnabled = true;
    bool FAlignToBottom = false;
    TColor FColor = QR::clWhite;
    bool FForceNewColumn = false;
    bool FForceNewPage = false;
    TFont FFont;
    TQRFrame FFrame;
    bool FHasChild = false;
    QPointer<TQRCustomBand> FLinkBand;
    bool FTransparentBand = true;
    QR::TQRBandType FBandType = QR::rbTitle;
};

class TQRBand : public TQRCustomBand {
    Q_OBJECT
public:
    explicit TQRBand(QWidget* parent = nullptr) : TQRCustomBand(parent) {}
};

// Printed right after its parent band.
class TQRChildBand : public TQRCustomBand {
    Q_OBJECT
    Q_PROPERTY(TQRCustomBand* ParentBand READ ParentBand WRITE SetParentBand)
public:
    explicit TQRChildBand(QWidget* parent = nullptr);
    TQRCustomBand* ParentBand() const { return FParentBand; }
    void SetParentBand(TQRCustomBand* v) { FParentBand = v; }

private:
    QPointer<TQRCustomBand> FParentBand;
};

// Printed once per record of its data set, for each record of its master.
class TQRSubDetail : public TQRCustomBand {
    Q_OBJECT
    Q_PROPERTY(TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(TQRCustomBand* FooterBand READ FooterBand WRITE SetFooterBand)
    Q_PROPERTY(TQRCustomBand* HeaderBand READ HeaderBand WRITE SetHeaderBand)
    Q_PROPERTY(QObject* Master READ Master WRITE SetMaster)
    Q_PROPERTY(bool PrintBefore READ PrintBefore WRITE SetPrintBefore)
    Q_PROPERTY(bool PrintIfEmpty READ PrintIfEmpty WRITE SetPrintIfEmpty)
public:
    explicit TQRSubDetail(QWidget* parent = nullptr);
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* v) { FDataSet = v; }
    TQRCustomBand* FooterBand() const { return FFooterBand; }
    void SetFooterBand(TQRCustomBand* v) { FFooterBand = v; }
    TQRCustomBand* HeaderBand() const { return FHeaderBand; }
    void SetHeaderBand(TQRCustomBand* v) { FHeaderBand = v; }
    // The report or the band whose records drive this one.
    QObject* Master() const { return FMaster; }
    void SetMaster(QObject* v) { FMaster = v; }
    bool PrintBefore() const { return FPrintBefore; }
    void SetPrintBefore(bool v) { FPrintBefore = v; }
    bool PrintIfEmpty() const { return FPrintIfEmpty; }
    void SetPrintIfEmpty(bool v) { FPrintIfEmpty = v; }

private:
    QPointer<TDataSet> FDataSet;
    QPointer<TQRCustomBand> FFooterBand;
    QPointer<TQRCustomBand> FHeaderBand;
    QPointer<QObject> FMaster;
    bool FPrintBefore = false;
    bool FPrintIfEmpty = true;
};

// A group header: printed whenever its expression changes value.
class TQRGroup : public TQRCustomBand {
    Q_OBJECT
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
    Q_PROPERTY(TQRCustomBand* FooterBand READ FooterBand WRITE SetFooterBand)
    Q_PROPERTY(QObject* Master READ Master WRITE SetMaster)
    Q_PROPERTY(bool ReprintOnNewPage READ ReprintOnNewPage WRITE SetReprintOnNewPage)
public:
    explicit TQRGroup(QWidget* parent = nullptr);
    QString Expression() const { return FExpression; }
    void SetExpression(const QString& v) { FExpression = v; }
    TQRCustomBand* FooterBand() const { return FFooterBand; }
    void SetFooterBand(TQRCustomBand* v) { FFooterBand = v; }
    QObject* Master() const { return FMaster; }
    void SetMaster(QObject* v) { FMaster = v; }
    bool ReprintOnNewPage() const { return FReprintOnNewPage; }
    void SetReprintOnNewPage(bool v) { FReprintOnNewPage = v; }

private:
    QString FExpression;
    QPointer<TQRCustomBand> FFooterBand;
    QPointer<QObject> FMaster;
    bool FReprintOnNewPage = false;
};

// Printed a fixed number of times.
class TQRLoopBand : public TQRCustomBand {
    Q_OBJECT
    Q_PROPERTY(int PrintCount READ PrintCount WRITE SetPrintCount)
public:
    // The most prints a report may ask for; more is held to it when the file is read or the
    // value typed.
    static constexpr int kMaxFilePrintCount = 100000;
    explicit TQRLoopBand(QWidget* parent = nullptr);
    int PrintCount() const { return FPrintCount; }
    void SetPrintCount(int v) { FPrintCount = v; }
    // Also holds the prints to 0 .. kMaxFilePrintCount.
    QStringList HoldToPage() override;

private:
    int FPrintCount = 1;
};

// Printed once per line of its item list.
class TQRStringsBand : public TQRCustomBand {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
public:
    explicit TQRStringsBand(QWidget* parent = nullptr);
    QStringList Items() const { return FItems; }
    void SetItems(const QStringList& v) { FItems = v; }
    // The line being printed (empty outside a run); expressions reach it as <band name>.Item.
    QString Item() const { return FItem; }
    void SetItem(const QString& v) { FItem = v; }

private:
    QStringList FItems;
    QString FItem;
};
