// Reading a Firebird result through the client library, in a read-only transaction of the
// cursor's own on the attachment of an open QIBASE connection: whatever the statement reaches
// (selectable procedures, triggers, EXECUTE STATEMENT) the engine refuses every change to the
// database. Generators stand outside transactions and would still move; the statement check
// refuses the calls that move them. Values come out as QIBASE gives them with low-precision
// numbers (scaled numbers as doubles); text blobs come out as texts.
#pragma once
#include "platform/data/RowCursor.h"
#include <QString>
#include <memory>
#include <vector>

class QSqlDatabase;

class TFbCursor : public TRowCursor {
public:
    struct TColumn {
        QString name;
        QString dataType; // a field type name (String, Integer, FMTBcd, Memo, ...)
        int size = 0;
    };

    // Throws EDatabaseError when the database is no open QIBASE connection.
    explicit TFbCursor(const QSqlDatabase& db);
    // Closes the statement and ends the transaction.
    ~TFbCursor() override;
    TFbCursor(const TFbCursor&) = delete;
    TFbCursor& operator=(const TFbCursor&) = delete;

    // Starts the read-only transaction and prepares the statement; a statement the engine does not
    // take for a plain SELECT is refused before it runs. Throws EDatabaseError.
    void Prepare(const QString& sql);
    void Execute(const QVariantList& values) override;
    // Columns of the prepared statement's result.
    const std::vector<TColumn>& Columns() const;
    bool Next(QList<QVariant>& row) override;
    void Close() override;
    // Firebird's fb_cancel_operation of the call running on another thread.
    void Cancel() override;
    std::vector<int> TakeCutColumns() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
