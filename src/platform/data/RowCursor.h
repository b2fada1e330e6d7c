// A result read row by row from one execution of a prepared statement.
#pragma once
#include <QList>
#include <QVariant>

class TRowCursor {
public:
    virtual ~TRowCursor() = default;
    // Runs the statement with these values for its "?" markers, in order; an open result is
    // closed first. Throws EDatabaseError with the driver's message.
    virtual void Execute(const QVariantList& values) = 0;
    // Moves to the next row and puts its values into `row` (one per column); false past the
    // last row, `row` then untouched.
    virtual bool Next(QList<QVariant>& row) = 0;
};
