// Object text: the readable form of a component tree ("object Name: TClass",
// "Prop = value", collections "< item ... end >", "end"), in which the query builder
// keeps its definitions.
#pragma once
#include <QString>
#include <vector>

namespace query {

struct TObjectTextProp;

struct TObjectTextValue {
    enum Kind { Ident, String, Number, Items, List };
    Kind kind = Ident;
    QString text;                                    // Ident, String, Number
    std::vector<std::vector<TObjectTextProp>> items; // Items: the properties of each item
    std::vector<TObjectTextValue> list;              // List: "( ... )" or "[ ... ]"
};

struct TObjectTextProp {
    QString name;
    TObjectTextValue value;
};

struct TObjectTextNode {
    QString name; // may be empty
    QString className;
    std::vector<TObjectTextProp> props;
    std::vector<TObjectTextNode> children;

    // The property of that name (ignoring case); nullptr when absent.
    const TObjectTextValue* Prop(const QString& name) const;
};

// The property of that name in a property list (ignoring case); nullptr when absent.
const TObjectTextValue* FindProp(const std::vector<TObjectTextProp>& props, const QString& name);

// Deepest nesting of objects, collections and lists that is read.
constexpr int MaxObjectTextDepth = 32;

// Reads one object; throws EMetaSQLError naming the place of the fault.
TObjectTextNode ReadObjectText(const QString& text);

// A text as a string value: apostrophes doubled, characters outside printable ASCII
// (and "~") as #codes, never the run "endend" nor "MetaSql1:" in the clear.
QString ObjectTextString(const QString& value);

// Writes object text, two blanks of indent per level, CR LF line ends.
class TObjectTextWriter {
public:
    void BeginObject(const QString& name, const QString& className);
    void EndObject();
    void Ident(const QString& name, const QString& value);
    void String(const QString& name, const QString& value);
    void Integer(const QString& name, long long value);
    void BeginItems(const QString& name);
    void BeginItem();
    void EndItem();
    void EndItems();
    const QString& Text() const { return FText; }

private:
    void Line(const QString& text);
    QString FText;
    int FIndent = 0;
    bool FItemsOpen = false; // "name = <" written and no item yet
};

} // namespace query
