/*
 * Keeps one row per control class in a table keyed by meta-object and shared by the whole program.
 * Registration merges into the class's row, so several callers can each fill their own columns in
 * any order. Lookups either take the exact class or climb the base classes to the first row that
 * has a painter or compiler.
 */
#include "engine/model/QRControlKinds.h"
#include <QMetaObject>

TQRControlKinds& TQRControlKinds::Instance()
{
    static TQRControlKinds kinds;
    return kinds;
}

void TQRControlKinds::Register(const TQRControlKind& kind)
{
    // operator[] makes an empty row the first time a class is seen; the class name always comes
    // from the meta-object, never from the given row.
    TQRControlKind& row = FKinds[kind.metaObject];
    row.metaObject = kind.metaObject;
    row.className = kind.metaObject->className();
    if (kind.create)
        row.create = kind.create;
    // The size columns and autoSizeOff go with namePrefix: a row without a prefix leaves them as
    // they were, so a painter-only row cannot zero a size.
    if (kind.namePrefix) {
        row.namePrefix = kind.namePrefix;
        row.height = kind.height;
        row.width = kind.width;
        row.autoSizeOff = kind.autoSizeOff;
    }
    if (kind.polishName)
        row.polishName = kind.polishName;
    if (kind.designPainter)
        row.designPainter = kind.designPainter;
    if (kind.outputCompiler)
        row.outputCompiler = kind.outputCompiler;
}

void TQRControlKinds::SetDesignPainter(const QMetaObject* metaObject, TQRDesignPainter painter)
{
    TQRControlKind kind;
    kind.metaObject = metaObject;
    kind.designPainter = painter;
    Register(kind);
}

void TQRControlKinds::SetOutputCompiler(const QMetaObject* metaObject, TQROutputCompiler compiler)
{
    TQRControlKind kind;
    kind.metaObject = metaObject;
    kind.outputCompiler = compiler;
    Register(kind);
}

const TQRControlKind* TQRControlKinds::Find(const QMetaObject* metaObject) const
{
    const auto it = FKinds.constFind(metaObject);
    return it == FKinds.cend() ? nullptr : &*it;
}

TQRDesignPainter TQRControlKinds::DesignPainterOf(const QMetaObject* metaObject) const
{
    // Starts at the class itself, so its own painter wins over any base class's.
    for (const QMetaObject* m = metaObject; m; m = m->superClass())
        if (const TQRControlKind* kind = Find(m); kind && kind->designPainter)
            return kind->designPainter;
    return nullptr;
}

TQROutputCompiler TQRControlKinds::OutputCompilerOf(const QMetaObject* metaObject) const
{
    for (const QMetaObject* m = metaObject; m; m = m->superClass())
        if (const TQRControlKind* kind = Find(m); kind && kind->outputCompiler)
            return kind->outputCompiler;
    return nullptr;
}
