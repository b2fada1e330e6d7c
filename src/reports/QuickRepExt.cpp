/*
 * Implements the report object's control factory and its queries over owned components.
 * CreateQRControl looks up the factory kind of a class name and has the class registry create the
 * object; it then gives ownership to the report and sizes, parents and names the new control. Free
 * names come from GetFreeClassNumber, which caches per class and prefix how far its last search
 * got and restarts whenever NameGeneration() changes. The remaining methods walk Components() or
 * Bands() to collect names, data sets, fields and bands, clear the report, replace the first ADO
 * query's SQL or test query time-outs.
 */
#include "reports/QuickRepExt.h"
#include "engine/model/QRBands.h"
#include "engine/model/QRChart.h"
#include "engine/model/QRPrintables.h"
#include "platform/data/ADODataSet.h"
#include "platform/Log.h"
#include "platform/stream/ClassRegistry.h"
#include "platform/stream/StreamError.h"
#include "platform/stream/StreamImage.h"
#include "reports/Log.h"
#include "reports/ReportClasses.h"
#include "reports/script/ReportScript.h"
#include "shell/ReportHolder.h"
#include <QEvent>

TQuickRepExt::TQuickRepExt(QWidget* parent) : TQRExt(parent) {}

QString TQuickRepExt::ControlLimitText(int count)
{
    // QString::arg replaces every copy of the lowest-numbered marker, so the second arg fills both
    // %2. With count 12000, the text names 12000 once and 10000 twice.
    return QStringLiteral("Raport ma %1 obiektów, a projektant pokazuje najwyżej %2. Otwarto pierwsze %2; "
                          "zapisanie raportu zapisze tylko je.")
        .arg(count)
        .arg(kMaxControls);
}

TQuickRepExt::~TQuickRepExt() = default;

bool TQuickRepExt::event(QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick && FOnDblClick)
        FOnDblClick(this);
    return TQRExt::event(e);
}

namespace {

// Sets the control's hint to its name and shows hints, whatever happened before.
struct HintFromName {
    TQRControl* control;
    // Runs in the destructor, so every exit after the guard is built sets the hint, whether by
    // return or by exception. Because it runs after SetName, the hint is the final name.
    ~HintFromName()
    {
        control->SetHint(control->Name());
        control->SetShowHint(true);
    }
};

} // namespace

TQRControl* TQuickRepExt::CreateQRControl(const QString& QRObjectName, QWidget* QRControl, int ALeft, int ATop)
{
    const TQRControlKind* kind = FindFactoryControlKind(QRObjectName);
    if (!kind)
        return nullptr;
    QWidget* parent = QRControl ? QRControl : this;
    std::unique_ptr<TComponent> created = TClassRegistry::Instance().Create(QRObjectName);
    auto* control = qobject_cast<TQRControl*>(created->Object());
    // When the object is no TQRControl, created still owns it and deletes it on this return.
    if (!control)
        return nullptr;
    InsertComponent(created.release());
    const HintFromName hint{control};

    control->SetLeft(ALeft);
    control->SetTop(ATop);
    // Height 0 keeps the size the class gives itself; otherwise the table's size replaces it. For
    // example, a TQRMemoExt is placed at (ALeft, ATop) with width 120 and height 50.
    if (kind->height > 0)
        control->SetBounds(ALeft, ATop, kind->width, kind->height);
    if (kind->autoSizeOff)
        if (auto* label = qobject_cast<TQRCustomLabel*>(control))
            label->SetAutoSize(false);
    // Widget parent and component owner are separate: whichever parent was passed, the report
    // stays the owner that frees the control.
    control->setParent(parent);
    if (auto* group = qobject_cast<TQRGroup*>(control))
        group->SetMaster(this);
    if (auto* chartControl = qobject_cast<TQRChart*>(control)) {
        auto* chart = new TDBChart;
        InsertComponent(chart);
        chart->setParent(chartControl);
        chart->SetAlign(QR::alClient);
        chart->SetAllowZoom(false);
        // Named, so that its series can name it in a report file.
        chart->SetName(QStringLiteral("DBChart")
                       + QString::number(GetFreeClassNumber(QStringLiteral("TDBChart"), QStringLiteral("DBChart"))));
    }
    // Prefix plus the first free number for this class and prefix: with Tekst_0 and Tekst_1 held
    // by TQRLabelExt controls, the next label is Tekst_2.
    control->SetName(QString::fromLatin1(kind->namePrefix)
                     + QString::number(GetFreeClassNumber(QRObjectName, QString::fromLatin1(kind->namePrefix))));
    // A new captioned control shows its name until the user gives it a caption.
    const QVariant caption = control->property("Caption");
    if (caption.isValid() && caption.toString().isEmpty())
        control->setProperty("Caption", control->Name());
    return control;
}

int TQuickRepExt::GetFreeClassNumber(const QString& className, const QString& prefix) const
{
    // Names only become free when a component leaves or is renamed; until then the search
    // goes on where it stopped, so creating many controls stays linear.
    auto& [generation, n] = FTakenBelow[className + QLatin1Char('/') + prefix];
    if (generation != NameGeneration())
        n = 0;
    generation = NameGeneration();
    for (;; ++n) {
        const TComponent* holder = FindComponent(prefix + QString::number(n));
        // Returns n without incrementing it, so the cached n is the number just handed out. The
        // next call for the same key first finds that name held by the new control and steps past
        // it.
        if (!holder || holder->ClassName() != className)
            return n;
    }
}

QStringList TQuickRepExt::GetClassComponentName(const QString& AClassName, const TComponent* StartComponent) const
{
    const TComponent* start = StartComponent ? StartComponent : this;
    QStringList names;
    for (const TComponent* c : start->Components())
        if (c->ClassName() == AClassName)
            names << c->Name();
    return names;
}

int TQuickRepExt::GetClassCount(const QString& AClassName, const TComponent* StartComponent) const
{
    int n = 0;
    int m = 0;
    // n counts the class's components. m is the largest number formed from all digits of a name,
    // read together, so A1_2 reads 12. For example, Tekst_3 and Tekst_7 give n 2, m 7 and the
    // result 8, while two names without digits give 2.
    for (const QString& name : GetClassComponentName(AClassName, StartComponent)) {
        ++n;
        QString digits;
        for (const QChar ch : name)
            if (ch >= u'0' && ch <= u'9')
                digits += ch;
        if (digits.isEmpty())
            continue;
        bool ok = false;
        const int number = digits.toInt(&ok);
        // toInt fails when the digits exceed int range, for example eleven digits; that raises
        // EStreamError.
        if (!ok)
            throw EStreamError(QStringLiteral("'%1' nie jest poprawną liczbą całkowitą").arg(digits));
        m = std::max(m, number);
    }
    return m < n ? n : m + 1;
}

void TQuickRepExt::ClearQuickRep()
{
    try {
        // Index 0 is taken each time, so the loop relies on each delete removing the component
        // from the report's list; otherwise ComponentCount would not fall.
        while (ComponentCount() > 0)
            delete Component(0);
    } catch (...) {
        platform::LogDropped(lcReports, "clearing the report stopped");
        // Stops at the first component that cannot be freed.
    }
}

bool TQuickRepExt::DeleteParams(const QString& sSql)
{
    if (ReportHolder().sMetaSQL.isEmpty())
        return false;
    // Only the first ADO query in component order gets the text; the break leaves any others
    // unchanged.
    for (TComponent* c : Components()) {
        if (auto* query = qobject_cast<TADOQuery*>(c->Object())) {
            // The parameters the text still uses keep their types and values.
            query->SetSQLText(sSql);
            query->RefreshParameters();
            break;
        }
    }
    return true;
}

bool TQuickRepExt::isRemoteDS() const
{
    // The class is matched by name before the static_cast. A report with no ADO query gives true.
    for (const TComponent* c : Components())
        if (c->ClassName() == QLatin1String("TADOQuery")
            && static_cast<const TADOQuery*>(c->Object())->CommandTimeout() == 31)
            return false;
    return true;
}

void TQuickRepExt::GetDataSets(TNamedObjectList& AList) const
{
    for (TComponent* c : Components()) {
        auto* ds = qobject_cast<TDataSet*>(c->Object());
        if (!ds)
            continue;
        AList.append({ds->Name(), ds});
        if (auto* query = qobject_cast<TADOQuery*>(ds))
            ReportHolder().sPathToFile = query->ConnectionString();
    }
}

void TQuickRepExt::GetFields(const TDataSet* ds, QStringList& AList) const
{
    if (ds)
        AList << ds->FieldNames();
}

void TQuickRepExt::GetQRBandsList(TNamedObjectList& AList) const
{
    for (TQRCustomBand* band : Bands())
        AList.append({band->Name(), band});
}

QString TQuickRepExt::GetQRBandName(const TQRCustomBand* AQRBand) const
{
    for (const TQRCustomBand* band : Bands())
        if (band == AQRBand)
            return band->Name();
    return {};
}

bool TQuickRepExt::IsObjExist(const QString& stObjName) const
{
    for (const TComponent* c : Components())
        if (c->Name() == stObjName)
            return true;
    return false;
}
