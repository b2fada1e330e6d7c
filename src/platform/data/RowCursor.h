// A result read row by row from one execution of a prepared statement.
#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

// The longest text a cursor hands over: a longer value is read only that far, cut there and ended
// with kCutMark (the rest never reaches memory).
inline constexpr qsizetype kMaxTextLength = 1'000'000;
inline const QString kCutMark = QStringLiteral("[…]");

// The text cut to kMaxTextLength characters (never inside a surrogate pair) and marked; unchanged
// when not longer.
QString CutText(QString text);

class TRowCursor {
public:
    virtual ~TRowCursor() = default;
    // Runs the statement with these values for its "?" markers, in order; an open result is
    // closed first. Throws EDatabaseError with the driver's message.
    virtual void Execute(const QVariantList& values) = 0;
    // Moves to the next row and puts its values into `row` (one per column); false past the
    // last row, `row` then untouched.
    virtual bool Next(QList<QVariant>& row) = 0;
    // Ends the result (the rows not read are dropped, the database holds nothing for it); the
    // statement stays prepared and Execute runs it again.
    virtual void Close() {}
    // Stops the call running on another thread at its source (the driver's or engine's cancel);
    // any thread may call it. The call then fails.
    virtual void Cancel() {}
    // The columns (0-based) whose values were cut since the last call.
    virtual std::vector<int> TakeCutColumns() { return {}; }
};
