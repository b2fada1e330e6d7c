// The meta-SQL object of the visual query builder: the tables of a query with their
// aliases and places on the canvas, the joins, the selected fields, the conditions,
// grouping, order and parameters. It writes its SQL, reads one back through the
// statement parser, and is kept as meta-SQL text beside a query's SQL.
#pragma once
#include <QHash>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace query {

enum TJoinKind { jkInner, jkLeftOuter, jkRightOuter, jkFullOuter };
enum TAggregate { agNone, agCount, agSum, agAvg, agMin, agMax };
enum TNullsOrder { noDefault, noFirst, noLast };

// Names below are SQL text as written ("orders", "s.orders", "\"Zamówienia\"").
struct TSQLTable {
    QString Name;    // empty for a derived table or a procedure call
    QString Source;  // the derived table or call as written, when Name is empty
    QString Alias;   // empty when the table has none
    QPoint Position; // top-left corner on the canvas
    // The name the rest of the query refers to it by.
    QString RefName() const { return Alias.isEmpty() ? Name : Alias; }
    bool operator==(const TSQLTable&) const = default;
};

struct TSQLField {
    QString Table;      // the table's RefName; empty for an unqualified field
    QString Field;      // "*" for every field
    QString Expression; // a computed value as written; Table and Field are empty then
    TAggregate Aggregate = agNone;
    QString Alias;
    // The value without its aggregate ("o.amount") and with it ("SUM(o.amount)").
    QString BaseText() const;
    QString ValueText() const;
    bool operator==(const TSQLField&) const = default;
};

struct TSQLJoinLink {
    QString LeftTable;
    QString LeftField;
    QString RightTable;
    QString RightField;
    bool operator==(const TSQLJoinLink&) const = default;
};

struct TSQLJoin {
    TJoinKind Kind = jkInner;
    QString Table;             // RefName of the table the join brings in
    QList<TSQLJoinLink> Links; // "left = right" pairs joined with AND
    QString Condition;         // the ON condition as written when it is more than such pairs
    QString OnText() const;
    bool operator==(const TSQLJoin&) const = default;
};

struct TSQLCondition {
    QString Connector; // "AND" or "OR" before it; ignored on the first
    QString Expression;
    bool operator==(const TSQLCondition&) const = default;
};

struct TSQLOrder {
    QString Expression;
    bool Descending = false;
    TNullsOrder Nulls = noDefault;
    bool operator==(const TSQLOrder&) const = default;
};

struct TSQLParam {
    QString Name; // without the colon
    QString Caption;
    QString Value;
    bool operator==(const TSQLParam&) const = default;
};

// A text the builder cannot read as SQL; Row and Column count from 1.
class EQuerySyntaxError : public std::runtime_error {
public:
    EQuerySyntaxError(int row, int column, const QString& reason);
    int Row() const { return FRow; }
    int Column() const { return FColumn; }
    const QString& Reason() const { return FReason; }
    // "Błąd składni SQL (wiersz R, kolumna C): reason"
    QString Message() const;

private:
    int FRow;
    int FColumn;
    QString FReason;
};

// A meta-SQL text that cannot be read.
class EMetaSQLError : public std::runtime_error {
public:
    explicit EMetaSQLError(const QString& message);
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

class TatMetaSQL {
public:
    QString With; // a WITH clause before the SELECT, as written; empty when none
    bool Distinct = false;
    QList<TSQLTable> Tables;
    QList<TSQLField> Fields;
    QList<TSQLJoin> Joins;
    QList<TSQLCondition> Where;
    QStringList GroupBy;
    QList<TSQLCondition> Having;
    QList<TSQLOrder> OrderBy;
    QList<TSQLParam> Params;

    bool operator==(const TatMetaSQL&) const = default;
    bool IsEmpty() const { return Tables.isEmpty(); }

    // The SQL of the query; empty without tables.
    QString SQL() const;
    // The joins in the order SQL() writes them (each after the tables its links name), and the
    // FROM list's tables as written; a join SQL() leaves out is not listed.
    QList<qsizetype> WrittenOrder(QStringList* from = nullptr) const;
    // Each table name (as NameKey has it) with the index of the last table of that name, the one
    // the written SQL takes for it.
    QHash<QString, qsizetype> TableIndex() const;
    // Reads a SELECT statement, a WITH clause before it kept as written; throws EQuerySyntaxError
    // for text it cannot read.
    static TatMetaSQL FromSQL(const QString& text);
    // The tables the query reads (sub-selects included), each once, as the database names them.
    QStringList TablesRead() const;
    // The names the WITH clause defines, as written.
    QStringList WithNames() const;

    // The meta-SQL text of the query, and back; LoadFromText throws EMetaSQLError.
    QString SaveToText() const;
    static TatMetaSQL LoadFromText(const QString& text);

    // Editing. Tables are found by their RefName.
    int FindTable(const QString& ref) const;
    // Adds a table under a reference name no other table has (an alias when needed).
    TSQLTable& AddTable(const QString& name, QPoint position = {});
    // Removes the table with its fields and joins.
    void RemoveTable(const QString& ref);
    // Gives a table another alias (empty: none); its fields, joins, grouping and order follow.
    // False when another table already goes by that name.
    bool SetTableAlias(const QString& ref, const QString& alias);
    // The selected field of a table (with or without an aggregate); an unqualified field
    // counts for the only table.
    int FindField(const QString& table, const QString& field) const;
    void SetFieldSelected(const QString& table, const QString& field, bool selected);
    // A selected field's aggregate and place; its order follows the new value.
    void SetFieldAggregate(int index, TAggregate aggregate);
    void MoveField(int index, int delta);
    // The join that brings the table in; -1 when it stands in the FROM list.
    int JoinOf(const QString& ref) const;
    // Joins two fields: the link goes to the join between their tables, or a new inner
    // join brings in one of them. Returns the join's index; -1 when nothing was linked.
    int AddJoinLink(const QString& leftTable, const QString& leftField, const QString& rightTable,
                    const QString& rightField);
    void RemoveJoin(int index);
    // Grouping and order of a value text (as BaseText or ValueText give it).
    bool IsGrouped(const QString& text) const;
    void SetGrouped(const QString& text, bool grouped);
    int OrderIndex(const QString& text) const;
    // 0 none, 1 ascending, 2 descending; a new order goes last.
    void SetOrder(const QString& text, int order);
    // Parameters as the SQL names them, in order; values of known names are kept.
    void SyncParams();
};

// The tables a SELECT statement reads (sub-selects, every part of a union and the queries of a WITH
// clause included, the names the clause defines left out), each once, as the database names them.
// Throws EQuerySyntaxError.
QStringList TablesOfSQL(const QString& text);
// The same tables as the statement writes them (quotes kept), each once.
QStringList WrittenTablesOfSQL(const QString& text);
// Whether the text is a WITH clause (as TatMetaSQL::With holds it) and nothing more.
bool IsWithClause(const QString& text);

} // namespace query
