#include "platform/FirebirdAttach.h"
#include "platform/Firebird.h"
#include "platform/data/ConnectionString.h"
#include <QByteArray>
#include <QSet>
#include <cstdarg>
#include <dlfcn.h>
#include <ibase.h>
#include <mutex>
#include <vector>

namespace {

thread_local int t_wanted = 0;
thread_local bool t_applied = false;

using AttachFn = ISC_STATUS (*)(ISC_STATUS*, short, const ISC_SCHAR*, isc_db_handle*, short, const ISC_SCHAR*);

AttachFn ClientAttach()
{
    static const auto fn = reinterpret_cast<AttachFn>(dlsym(RTLD_NEXT, "isc_attach_database"));
    return fn;
}

// Database names whose default transactions are read committed without waiting, and the handles
// of their attachments now open.
struct ReadCommitted {
    std::mutex lock;
    QSet<QString> names;
    QSet<isc_db_handle> handles;
};

ReadCommitted& Shared()
{
    static ReadCommitted shared;
    return shared;
}

// A handle a detached database had may come back for another attachment: each attach says anew.
void NoteAttach(const ISC_SCHAR* name, short nameLength, isc_db_handle handle)
{
    const QString text = QString::fromLocal8Bit(name, nameLength > 0 ? nameLength : -1);
    ReadCommitted& shared = Shared();
    const std::lock_guard guard(shared.lock);
    if (shared.names.contains(text))
        shared.handles.insert(handle);
    else
        shared.handles.remove(handle);
}

bool UsesReadCommitted(isc_db_handle handle)
{
    ReadCommitted& shared = Shared();
    const std::lock_guard guard(shared.lock);
    return shared.handles.contains(handle);
}

const ISC_SCHAR kReadCommittedNoWait[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                          isc_tpb_nowait};

// One database of a transaction, as the client's isc_start_multiple takes it.
struct TransactionDatabase {
    isc_db_handle* database;
    long length;
    const ISC_SCHAR* parameters;
};

} // namespace

namespace platform {

NoDbTriggers::NoDbTriggers()
{
    ++t_wanted;
    t_applied = false;
}

NoDbTriggers::~NoDbTriggers()
{
    --t_wanted;
}

bool NoDbTriggers::applied() const
{
    return t_applied;
}

void UseReadCommittedNoWait(const QString& databaseName)
{
    ReadCommitted& shared = Shared();
    const std::lock_guard guard(shared.lock);
    shared.names.insert(databaseName);
}

} // namespace platform

namespace {

// Appends an item to a parameter block of either version (lengths of one byte, or of four).
void AppendItem(QByteArray& dpb, char item, const QByteArray& value)
{
    dpb.append(item);
    if (dpb.front() == char(isc_dpb_version2)) {
        const quint32 n = quint32(value.size());
        for (int i = 0; i < 4; ++i)
            dpb.append(char((n >> (8 * i)) & 0xff));
    } else {
        dpb.append(char(value.size()));
    }
    dpb.append(value);
}

} // namespace

extern "C" ISC_STATUS isc_attach_database(ISC_STATUS* status, short nameLength, const ISC_SCHAR* name,
                                          isc_db_handle* handle, short dpbLength, const ISC_SCHAR* dpb)
{
    const AttachFn attach = ClientAttach();
    if (!attach) {
        // No client library behind this one: the attach is refused as the client refuses a bad call.
        if (status) {
            status[0] = isc_arg_gds;
            status[1] = isc_unavailable;
            status[2] = isc_arg_end;
        }
        return isc_unavailable;
    }
    const auto noted = [&](ISC_STATUS result) {
        if (result == 0 && handle && name)
            NoteAttach(name, nameLength, *handle);
        return result;
    };
    const QString database = name ? QString::fromUtf8(name,
                                                      nameLength > 0 ? qsizetype(nameLength) : qsizetype(qstrlen(name)))
                                  : QString();
    const bool remote = platform::Firebird::isServerName(database);
    const bool noTriggers = t_wanted > 0;
    if (!remote && !noTriggers)
        return noted(attach(status, nameLength, name, handle, dpbLength, dpb));
    QByteArray items = dpbLength > 0 && dpb ? QByteArray(dpb, dpbLength) : QByteArray(1, char(isc_dpb_version1));
    if (items.front() != char(isc_dpb_version1) && items.front() != char(isc_dpb_version2))
        return noted(attach(status, nameLength, name, handle, dpbLength, dpb));
    if (remote) {
        // A server is offered only the current login methods, never the old password hash, and is told
        // the program's name (its administrators see it among the attachments).
        AppendItem(items, char(isc_dpb_config), QByteArrayLiteral("AuthClient = Srp256, Srp"));
        AppendItem(items, char(isc_dpb_process_name), ProgramName().toUtf8());
    }
    if (noTriggers)
        AppendItem(items, char(isc_dpb_no_db_triggers), QByteArray(1, char(1)));
    const ISC_STATUS result = attach(status, nameLength, name, handle, short(items.size()), items.constData());
    if (noTriggers)
        t_applied = true;
    return noted(result);
}

extern "C" ISC_STATUS isc_start_transaction(ISC_STATUS* status, isc_tr_handle* transaction, short count, ...)
{
    // Value-initialised, so that the gaps beside the lengths are zero.
    std::vector<TransactionDatabase> databases(count > 0 ? size_t(count) : 0);
    va_list args;
    va_start(args, count);
    for (TransactionDatabase& d : databases) {
        d.database = va_arg(args, isc_db_handle*);
        d.length = va_arg(args, int);
        d.parameters = va_arg(args, const ISC_SCHAR*);
        if (d.length == 0 && d.database && UsesReadCommitted(*d.database)) {
            d.length = long(sizeof kReadCommittedNoWait);
            d.parameters = kReadCommittedNoWait;
        }
    }
    va_end(args);
    return isc_start_multiple(status, transaction, count, databases.data());
}
