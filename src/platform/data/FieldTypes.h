// Field and parameter data types of the data-set classes.
#pragma once
#include <QObject>

namespace DB {
// Q_NAMESPACE together with Q_ENUM_NS below lets QMetaEnum turn these values into their names and
// back, for example ftString into "ftString".
Q_NAMESPACE

enum TFieldType {
    // The values count up from ftUnknown as 0, so inserting one renumbers every value after it.
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd
};
Q_ENUM_NS(TFieldType)

enum TParameterDirection { pdUnknown, pdInput, pdOutput, pdInputOutput, pdReturnValue };
Q_ENUM_NS(TParameterDirection)

} // namespace DB
