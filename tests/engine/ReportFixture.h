// Reports built in code over a small SQLite database reached through ODBC.
#pragma once
#include "TestSupport.h"
#include "engine/model/QRBands.h"
#include "engine/model/QRPrintables.h"
#include "engine/model/QuickRep.h"
#include "platform/data/ADODataSet.h"
#include <QColor>
#include <QImage>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class QWidget;
class TQRPreparedReport;
class TQRPreviewWindow;

namespace enginetest {

// Runs statements on an SQLite file (created when missing).
void ExecSql(const QString& file, const QStringList& statements);
// "Driver=SQLite3;Database=FILE".
QString OdbcString(const QString& file);

// A report whose components the report owns, with helpers that add them.
class ReportBuilder {
public:
    ReportBuilder();
    TQuickRep& Report() { return *FReport; }

    template <class T>
    T* Add(const QString& name, TComponent* parent)
    {
        auto* c = new T;
        FReport->InsertComponent(c);
        c->SetName(name);
        c->SetParentComponent(parent);
        return c;
    }
    TQRBand* Band(const QString& name, QR::TQRBandType type, int height);
    TQRLabel* Label(TQRCustomBand* band, const QString& name, const QString& caption, int left, int top = 2);
    TQRDBText* DBText(TQRCustomBand* band, const QString& name, TDataSet* ds, const QString& field, int left,
                      int top = 2);
    TQRExpr* Expr(TQRCustomBand* band, const QString& name, const QString& expression, int left, int top = 2);
    TQRSysData* SysData(TQRCustomBand* band, const QString& name, QR::TQRSysDataType data, const QString& text,
                        int left);
    TADOQuery* Query(const QString& name, const QString& db, const QString& sql);

private:
    std::unique_ptr<TQuickRep> FReport;
};

// Calls `step` with the preview each time events are processed while it is up, until it
// returns true or the preview has gone. The watch ends with the object returned, so that it
// never works the preview of a later test.
[[nodiscard]] std::unique_ptr<QTimer> WhilePreviewUp(std::function<bool(TQRPreviewWindow&)> step);

// Pictures of what the engine draws, and what is in them.
QImage RenderWidget(QWidget& widget);
// Page `index` drawn at `scale` device pixels per report pixel on white.
QImage RenderPage(const TQRPreparedReport& report, int index, double scale = 1);
// Page `index` (from 0) of the report's PDF export, as pixels of RenderPage's size (pdftoppm at 96 dpi).
QImage RenderPdfPage(const TQRPreparedReport& report, int index);
// Pixels of `area` that satisfy `test`, and their bounding box.
int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test);
QRect PixelBox(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test);
bool IsInk(QColor c); // dark enough to be text or a line, not the designer's light outlines

// A PDF's text as pdftotext lays it out, pages `first` .. `last` (1-based; 0: all).
QString PdfText(const QString& file, int first = 0, int last = 0);
// What pdfinfo says of a PDF, its complaints included.
QString PdfInfo(const QString& file);

} // namespace enginetest
