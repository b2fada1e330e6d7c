// What the program knows about each kind of report control, one row per class: its stream
// name, how it is made, the name prefix, size and Polish name the designer gives it, how
// the designer draws it and how generation prints it. Rows are found through the
// meta-object; a painter or compiler a row leaves empty comes from the nearest base class
// whose row has one.
#pragma once
#include <QHash>
#include <QString>
#include <memory>

class QPainter;
class TComponent;
class TDataSet;
class TQRControl;
class TQRControlOutput;
class TQRDataContext;
class TQRPreparedReport;
class TQRPrintable;
struct QMetaObject;

// Draws the control over its whole area in its own pixel coordinates.
using TQRDesignPainter = void (*)(TQRControl& control, QPainter& painter);
// Binds a printable for generation; nullptr when the control prints nothing. Throws EQRError.
using TQROutputCompiler = std::unique_ptr<TQRControlOutput> (*)(TQRPrintable* control, TQRDataContext& data,
                                                                TQRPreparedReport& prepared, TDataSet* scope);

struct TQRControlKind {
    const QMetaObject* metaObject = nullptr;
    const char* className = nullptr;   // the stream name, the meta-object's class name
    TComponent* (*create)() = nullptr; // a new, unowned control
    const char* namePrefix = nullptr;  // set for the classes the control factory makes
    const char* polishName = nullptr;  // UTF-8
    int height = 0;                    // 0: the class's own size
    int width = 0;
    bool autoSizeOff = false;
    TQRDesignPainter designPainter = nullptr;
    TQROutputCompiler outputCompiler = nullptr;

    QString PolishName() const { return QString::fromUtf8(polishName); }
};

// A row for class T, made by its default constructor.
template <class T>
TQRControlKind QRControlKindOf()
{
    TQRControlKind kind;
    kind.metaObject = &T::staticMetaObject;
    kind.className = T::staticMetaObject.className();
    kind.create = [] { return static_cast<TComponent*>(new T); };
    return kind;
}

class TQRControlKinds {
public:
    static TQRControlKinds& Instance();

    // Adds the row, or fills the columns it sets into the class's row.
    void Register(const TQRControlKind& kind);
    void SetDesignPainter(const QMetaObject* metaObject, TQRDesignPainter painter);
    void SetOutputCompiler(const QMetaObject* metaObject, TQROutputCompiler compiler);

    // The row of exactly that class, or nullptr.
    const TQRControlKind* Find(const QMetaObject* metaObject) const;
    // The painter or compiler of the class or its nearest base class that has one.
    TQRDesignPainter DesignPainterOf(const QMetaObject* metaObject) const;
    TQROutputCompiler OutputCompilerOf(const QMetaObject* metaObject) const;

private:
    QHash<const QMetaObject*, TQRControlKind> FKinds;
};
