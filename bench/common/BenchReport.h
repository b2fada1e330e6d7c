// The benchmarks' list report over the table of BenchData.h: a page header with the page
// number, a detail band with four fields (grouped by CAT with sums when `grouped`).
#pragma once
#include "engine/model/QRBands.h"
#include "engine/model/QRPrintables.h"
#include "platform/data/ADODataSet.h"
#include <memory>

namespace bench {

// Paired by index with kLefts: field i sits at x = kLefts[i] on the detail band, and the group sum
// reuses 480, under NOTE.
inline const char* const kFields[] = {"NAME", "CITY", "CODE", "NOTE"};
inline constexpr int kLefts[] = {0, 200, 360, 480};

// Creates a component of type T, inserts it into the report's components, names it and gives it a
// parent, so every control below is made the same way.
template <class T, class Report>
T* Add(Report& r, const QString& name, TComponent* parent)
{
    auto* c = new T;
    r.InsertComponent(c);
    c->SetName(name);
    c->SetParentComponent(parent);
    return c;
}

// A band whose parent is the report itself, with its band type and height set.
template <class Report>
TQRBand* Band(Report& r, const QString& name, QR::TQRBandType type, int height)
{
    auto* b = Add<TQRBand>(r, name, &r);
    b->SetBandType(type);
    b->SetHeight(height);
    return b;
}

// Report is TQuickRep or a class derived from it.
template <class Report>
std::unique_ptr<Report> BuildReport(const QString& db, bool grouped)
{
    auto r = std::make_unique<Report>();
    r->SetName(QStringLiteral("Bench"));
    auto* q = new TADOQuery;
    r->InsertComponent(q);
    q->SetName(QStringLiteral("q"));
    // db is the path of an SQLite database file; rows are read in ID order.
    q->SetConnectionString(QStringLiteral("Driver=SQLite3;Database=") + db);
    q->SetSQLText(QStringLiteral("SELECT NAME, CITY, CODE, NOTE, CAT, AMOUNT FROM T ORDER BY ID"));
    r->SetDataSet(q);
    // The page number field sits on the page header band, with the literal text set below.
    auto* page = Add<TQRSysData>(*r, QStringLiteral("PageNo"),
                                 Band(*r, QStringLiteral("Header"), QR::rbPageHeader, 24));
    page->SetData(QR::qrsPageNumber);
    page->SetText(QStringLiteral("Strona "));
    TQRBand* detail = Band(*r, QStringLiteral("Detail"), QR::rbDetail, 22);
    for (int i = 0; i < 4; ++i) {
        auto* t = Add<TQRDBText>(*r, QStringLiteral("F%1").arg(i), detail);
        t->SetDataSet(q);
        t->SetDataField(QString::fromLatin1(kFields[i]));
        // Every field is 150 wide and 17 high, 2 below the band's top.
        t->SetBounds(kLefts[i], 2, 150, 17);
    }
    if (grouped) {
        // The group's parent is the report, and it is keyed on the CAT column.
        auto* g = Add<TQRGroup>(*r, QStringLiteral("Group"), r.get());
        g->SetExpression(QStringLiteral("CAT"));
        g->SetHeight(22);
        auto* head = Add<TQRExpr>(*r, QStringLiteral("GroupHead"), g);
        head->SetExpression(QStringLiteral("'Grupa ' + STR(CAT)"));
        TQRBand* footer = Band(*r, QStringLiteral("GroupFooter"), QR::rbGroupFooter, 22);
        g->SetFooterBand(footer);
        auto* sum = Add<TQRExpr>(*r, QStringLiteral("GroupSum"), footer);
        sum->SetExpression(QStringLiteral("SUM(AMOUNT)"));
        sum->SetMask(QStringLiteral("#,##0.00"));
        // Reset after each print, so each footer sums only its own group; Total below is not reset
        // and sums every row.
        sum->SetResetAfterPrint(true);
        sum->SetBounds(480, 2, 150, 17);
        auto* total = Add<TQRExpr>(*r, QStringLiteral("Total"), Band(*r, QStringLiteral("Summary"), QR::rbSummary, 22));
        total->SetExpression(QStringLiteral("SUM(AMOUNT)"));
        total->SetMask(QStringLiteral("#,##0.00"));
    }
    return r;
}

} // namespace bench
