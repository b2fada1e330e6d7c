// The data-entry buttons of a report: lookup buttons that name a target field and
// data set, and action buttons that carry the SQL commands run before and after
// inserting, editing, deleting or saving a record of the data set they act on.
#pragma once
#include "reports/BitBtn.h"
#include "reports/QRDesignEvents.h"

// Expands to a public getter Name(), a public setter SetName() and a private QString FName; for
// example, TOLVIDAR_STRING_PROPERTY(TargetField) gives TargetField(), SetTargetField() and
// FTargetField. The expansion ends under private:, so a member that must be public after a use has
// to restate public:. The macro is undefined at the end of the file, so includers never see it.
#define TOLVIDAR_STRING_PROPERTY(Name)                                                                                 \
public:                                                                                                                \
    QString Name() const                                                                                               \
    {                                                                                                                  \
        return F##Name;                                                                                                \
    }                                                                                                                  \
    void Set##Name(const QString& v)                                                                                   \
    {                                                                                                                  \
        F##Name = v;                                                                                                   \
    }                                                                                                                  \
private:                                                                                                               \
    QString F##Name;

// Base of the lookup buttons. The Q_PROPERTY lines make the three strings readable and writable by
// name through QObject::property and setProperty; the class itself neither reads nor checks the
// values.
class TQRPLookupButton : public TQRExt<TBitBtn> {
    Q_OBJECT
    Q_PROPERTY(QString TargetField READ TargetField WRITE SetTargetField)
    Q_PROPERTY(QString TargetDataSet READ TargetDataSet WRITE SetTargetDataSet)
    Q_PROPERTY(QString _OnLinkToDataSet READ _OnLinkToDataSet WRITE Set_OnLinkToDataSet)
public:
    using TQRExt::TQRExt;
    // The READ and WRITE names in the Q_PROPERTY lines must match these expansions exactly,
    // leading underscore included: _OnLinkToDataSet yields _OnLinkToDataSet() and
    // Set_OnLinkToDataSet(). If they differ, moc's generated code does not compile.
    TOLVIDAR_STRING_PROPERTY(TargetField)
    TOLVIDAR_STRING_PROPERTY(TargetDataSet)
    TOLVIDAR_STRING_PROPERTY(_OnLinkToDataSet)
};

// The lookup classes below add nothing to TQRPLookupButton; each exists for its own class name.
// ReportControlKinds uses that name to give each one a name prefix and a Polish name, all with the
// factory size of 120 by 42.
class TQRPCustomerExt : public TQRPLookupButton {
    Q_OBJECT
public:
    using TQRPLookupButton::TQRPLookupButton;
};

class TQRPDeliverExt : public TQRPLookupButton {
    Q_OBJECT
public:
    using TQRPLookupButton::TQRPLookupButton;
};

class TQRPEmployeeExt : public TQRPLookupButton {
    Q_OBJECT
public:
    using TQRPLookupButton::TQRPLookupButton;
};

class TQRPStockItemExt : public TQRPLookupButton {
    Q_OBJECT
public:
    using TQRPLookupButton::TQRPLookupButton;
};

class TQRPServiceItemExt : public TQRPLookupButton {
    Q_OBJECT
public:
    using TQRPLookupButton::TQRPLookupButton;
};

class TQRPSkppItemExt : public TQRPLookupButton {
    Q_OBJECT
public:
    using TQRPLookupButton::TQRPLookupButton;
};

class TQRPStockExt : public TQRPLookupButton {
    Q_OBJECT
public:
    using TQRPLookupButton::TQRPLookupButton;
};

class TQRPProjectExt : public TQRPLookupButton {
    Q_OBJECT
public:
    using TQRPLookupButton::TQRPLookupButton;
};

class TQRPAlgorithmExt : public TQRPLookupButton {
    Q_OBJECT
public:
    using TQRPLookupButton::TQRPLookupButton;
};

class TQRPMrpPlanExt : public TQRPLookupButton {
    Q_OBJECT
public:
    using TQRPLookupButton::TQRPLookupButton;
};

class TQRPAccountItemExt : public TQRPLookupButton {
    Q_OBJECT
public:
    using TQRPLookupButton::TQRPLookupButton;
};

class TQRPMachineExt : public TQRPLookupButton {
    Q_OBJECT
public:
    using TQRPLookupButton::TQRPLookupButton;
};

// The action buttons derive straight from TQRExt<TBitBtn> and each declares OnLinkToDataSet
// itself, so the four share no base that holds it. Code that handles them together must go by
// property name rather than by a common type.
class TQRPButtonAddExt : public TQRExt<TBitBtn> {
    Q_OBJECT
    Q_PROPERTY(QString OnBeforeInsert READ OnBeforeInsert WRITE SetOnBeforeInsert)
    Q_PROPERTY(QString OnAfterInsert READ OnAfterInsert WRITE SetOnAfterInsert)
    Q_PROPERTY(QString OnLinkToDataSet READ OnLinkToDataSet WRITE SetOnLinkToDataSet)
public:
    using TQRExt::TQRExt;
    // The On... members are plain strings, not callbacks: this class only stores them and runs
    // nothing.
    TOLVIDAR_STRING_PROPERTY(OnBeforeInsert)
    TOLVIDAR_STRING_PROPERTY(OnAfterInsert)
    TOLVIDAR_STRING_PROPERTY(OnLinkToDataSet)
};

class TQRPButtonEditExt : public TQRExt<TBitBtn> {
    Q_OBJECT
    Q_PROPERTY(QString OnBeforeEdit READ OnBeforeEdit WRITE SetOnBeforeEdit)
    Q_PROPERTY(QString OnAfterEdit READ OnAfterEdit WRITE SetOnAfterEdit)
    Q_PROPERTY(QString OnLinkToDataSet READ OnLinkToDataSet WRITE SetOnLinkToDataSet)
public:
    using TQRExt::TQRExt;
    TOLVIDAR_STRING_PROPERTY(OnBeforeEdit)
    TOLVIDAR_STRING_PROPERTY(OnAfterEdit)
    TOLVIDAR_STRING_PROPERTY(OnLinkToDataSet)
};

class TQRPButtonDeleteExt : public TQRExt<TBitBtn> {
    Q_OBJECT
    Q_PROPERTY(QString OnLinkToDataSet READ OnLinkToDataSet WRITE SetOnLinkToDataSet)
    Q_PROPERTY(QString OnBeforeDelete READ OnBeforeDelete WRITE SetOnBeforeDelete)
    Q_PROPERTY(QString OnAfterDelete READ OnAfterDelete WRITE SetOnAfterDelete)
public:
    using TQRExt::TQRExt;
    // Delete and save declare OnLinkToDataSet first, while add and edit declare it last. moc lists
    // properties in declaration order, so enumerating them through the meta-object gives a
    // different order per class.
    TOLVIDAR_STRING_PROPERTY(OnLinkToDataSet)
    TOLVIDAR_STRING_PROPERTY(OnBeforeDelete)
    TOLVIDAR_STRING_PROPERTY(OnAfterDelete)
};

class TQRPButtonSaveExt : public TQRExt<TBitBtn> {
    Q_OBJECT
    Q_PROPERTY(QString OnLinkToDataSet READ OnLinkToDataSet WRITE SetOnLinkToDataSet)
    Q_PROPERTY(QString OnBeforePost READ OnBeforePost WRITE SetOnBeforePost)
    Q_PROPERTY(QString OnAfterPost READ OnAfterPost WRITE SetOnAfterPost)
public:
    using TQRExt::TQRExt;
    TOLVIDAR_STRING_PROPERTY(OnLinkToDataSet)
    TOLVIDAR_STRING_PROPERTY(OnBeforePost)
    TOLVIDAR_STRING_PROPERTY(OnAfterPost)
};

#undef TOLVIDAR_STRING_PROPERTY
