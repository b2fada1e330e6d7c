// The Filter text of a data set: conditions "Field op value" joined with AND and OR,
// with parentheses; op is =, <>, <, >, <=, >= or LIKE (wildcards * and %); values are
// 'text', #date#, numbers or NULL. Text compares ignoring case.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class TDataSetFilter {
public:
    // Parses the text against the data set's field names; throws EDatabaseError.
    TDataSetFilter(const QString& text, const QStringList& fieldNames);
    ~TDataSetFilter();
    TDataSetFilter(TDataSetFilter&&) noexcept;
    TDataSetFilter& operator=(TDataSetFilter&&) noexcept;

    // True when the row (values in field order) passes.
    bool Matches(const QList<QVariant>& row) const;

    struct Node;

private:
    std::unique_ptr<Node> FRoot;
};
