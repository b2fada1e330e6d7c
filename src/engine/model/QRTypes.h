// Enumerations and sets of the report model, with the value names stored in report
// files and shown (translated) by the property inspector.
#pragma once
#include <QObject>

namespace QR {
// Gives the namespace a meta-object, which Q_ENUM_NS and Q_FLAG_NS below need to name values as
// strings.
Q_NAMESPACE

enum TQRBandType {
    rbTitle,
    rbPageHeader,
    rbDetail,
    rbPageFooter,
    rbSummary,
    rbGroupHeader,
    rbGroupFooter,
    rbSubDetail,
    rbColumnHeader,
    rbOverlay,
    rbWild,
    rbChild
};
Q_ENUM_NS(TQRBandType)

enum TQRShapeType { qrsRectangle, qrsCircle, qrsVertLine, qrsHorLine, qrsTopAndBottom, qrsRightAndLeft };
// ShapeLines returns no lines for qrsRectangle and qrsCircle, the first two values.
Q_ENUM_NS(TQRShapeType)

enum TQRSysDataType {
    // qrsTime, value 0, is what a new TQRSysData shows.
    qrsTime,
    qrsDate,
    qrsDateTime,
    qrsDetailCount,
    qrsDetailNo,
    qrsPageNumber,
    qrsReportTitle,
    qrsPageCount // the number of pages of the whole report
};
Q_ENUM_NS(TQRSysDataType)

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
Q_ENUM_NS(TAlignment)

enum TQRUnit { MM, Inches, Pixels, Characters, Native };
Q_ENUM_NS(TQRUnit)

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
Q_ENUM_NS(TPenStyle)

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
Q_ENUM_NS(TBrushStyle)

enum TPrinterOrientation { poPortrait, poLandscape };
// With poLandscape, TQRPage::PageSizeMM swaps the upright width and length.
Q_ENUM_NS(TPrinterOrientation)

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
Q_ENUM_NS(TAlign)

enum TAnchorKind { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
// Each kind is its own bit, so a TAnchors value is any OR of them: akLeft | akTop is 3.
Q_DECLARE_FLAGS(TAnchors, TAnchorKind)
Q_FLAG_NS(TAnchors)

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
// TFont keeps its Style as these flags; bold and italic together are 3.
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_FLAG_NS(TFontStyles)

enum TQROption { FirstPageHeader = 1, LastPageFooter = 2, Compression = 4 };
Q_DECLARE_FLAGS(TQROptions, TQROption)
Q_FLAG_NS(TQROptions)

// Paper sizes in the order of their ordinal values (0 to 69).
enum TQRPaperSize {
    // TQRPage indexes its paper table by these ordinals, so adding or moving a value here needs
    // the same change there.
    Default,
    Letter,
    LetterSmall,
    Tabloid,
    Ledger,
    Legal,
    Statement,
    Executive,
    A3,
    A4,
    A4Small,
    A5,
    B4,
    B5,
    Folio,
    Quarto,
    qr10X14,
    qr11X17,
    Note,
    Env9,
    Env10,
    Env11,
    Env12,
    Env14,
    CSheet,
    DSheet,
    ESheet,
    EnvDL,
    EnvC5,
    EnvC3,
    EnvC4,
    EnvC6,
    EnvC65,
    EnvB4,
    EnvB5,
    EnvB6,
    EnvItaly,
    EnvMonarch,
    EnvPersonal,
    FanfoldUSStd,
    FanfoldGerStd,
    FanfoldGerLegal,
    B4ISO,
    PostcardJap,
    qr9X11,
    qr10X11,
    qr15X11,
    EnvInvite,
    // Reserved1 and Reserved2 have no dimensions, so selecting them leaves the page's Width and
    // Length as they were.
    Reserved1,
    Reserved2,
    LetterExtra,
    LegalExtra,
    TabloidExtra,
    A4Extra,
    LetterTrans,
    A4Trans,
    LetterExtraTrans,
    SuperASuperAA4,
    SuperBSuperBA3,
    LetterPlus,
    A4Plus,
    A5Trans,
    B5Trans,
    A3Extra,
    A5Extra,
    B5Extra,
    A2,
    A3Trans,
    A3ExtraTrans,
    // Custom, value 69, also has no dimensions and keeps the current size.
    Custom
};
Q_ENUM_NS(TQRPaperSize)

} // namespace QR

// These make | on two enum values give the flags type instead of int.
Q_DECLARE_OPERATORS_FOR_FLAGS(QR::TAnchors)
Q_DECLARE_OPERATORS_FOR_FLAGS(QR::TFontStyles)
Q_DECLARE_OPERATORS_FOR_FLAGS(QR::TQROptions)

// Colours are the toolkit's colour integers: red in the low byte, blue in the third;
// negative values name system colours.
using TColor = int;
namespace QR {
// Read as 0xBBGGRR: clRed is 0x0000FF and clBlue 0xFF0000.
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
// Negative values such as these are system colours, which ColorToQColor resolves through the
// application palette.
inline constexpr TColor clBtnFace = -16777201;
inline constexpr TColor clWindowText = -16777208;
inline constexpr TColor clWindow = -16777211;
} // namespace QR
