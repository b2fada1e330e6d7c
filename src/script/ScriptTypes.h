// Types, values and errors of the report script language.
#pragma once
#include <QString>
#include <stdexcept>

namespace script {

enum class TScriptType : quint8 { Void, Integer, Double, String, Boolean };

// "Integer", "Double", "String", "Boolean"; "brak wartości" for Void.
QString TypeName(TScriptType type);

// One value; the member that its type names holds it.
struct TScriptValue {
    TScriptType type = TScriptType::Void;
    qint32 i = 0;
    double d = 0;
    bool b = false;
    QString s;

    static TScriptValue Integer(qint32 v)
    {
        TScriptValue r;
        r.type = TScriptType::Integer;
        r.i = v;
        return r;
    }
    static TScriptValue Double(double v)
    {
        TScriptValue r;
        r.type = TScriptType::Double;
        r.d = v;
        return r;
    }
    static TScriptValue String(QString v)
    {
        TScriptValue r;
        r.type = TScriptType::String;
        r.s = std::move(v);
        return r;
    }
    static TScriptValue Boolean(bool v)
    {
        TScriptValue r;
        r.type = TScriptType::Boolean;
        r.b = v;
        return r;
    }
    // The initial value of a variable of that type: 0, 0.0, '' or False.
    static TScriptValue Default(TScriptType type)
    {
        TScriptValue r;
        r.type = type;
        return r;
    }
};

// A compile or run error; line and column are 1-based, 0 when not known yet.
class EScriptError : public std::runtime_error {
public:
    enum Kind { Compile, Run };

    EScriptError(Kind kind, const QString& message, int line = 0, int column = 0)
        : std::runtime_error(message.toStdString()), FKind(kind), FMessage(message), FLine(line), FColumn(column)
    {
    }
    Kind ErrorKind() const { return FKind; }
    const QString& Message() const { return FMessage; }
    int Line() const { return FLine; }
    int Column() const { return FColumn; }

private:
    Kind FKind;
    QString FMessage;
    int FLine;
    int FColumn;
};

} // namespace script
