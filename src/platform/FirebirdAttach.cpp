#include "platform/FirebirdAttach.h"
#include <QByteArray>
#include <dlfcn.h>
#include <ibase.h>

namespace {

thread_local int t_wanted = 0;
thread_local bool t_applied = false;

using AttachFn = ISC_STATUS (*)(ISC_STATUS*, short, const ISC_SCHAR*, isc_db_handle*, short, const ISC_SCHAR*);

AttachFn ClientAttach()
{
    static const auto fn = reinterpret_cast<AttachFn>(dlsym(RTLD_NEXT, "isc_attach_database"));
    return fn;
}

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

} // namespace platform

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
    if (t_wanted <= 0)
        return attach(status, nameLength, name, handle, dpbLength, dpb);
    QByteArray items = dpbLength > 0 && dpb ? QByteArray(dpb, dpbLength) : QByteArray(1, char(isc_dpb_version1));
    if (items.front() == char(isc_dpb_version1)) {
        items.append(char(isc_dpb_no_db_triggers));
        items.append(char(1));
        items.append(char(1));
    } else if (items.front() == char(isc_dpb_version2)) { // lengths of four bytes
        items.append(char(isc_dpb_no_db_triggers));
        items.append(QByteArray("\x01\x00\x00\x00\x01", 5));
    } else {
        return attach(status, nameLength, name, handle, dpbLength, dpb);
    }
    const ISC_STATUS result = attach(status, nameLength, name, handle, short(items.size()), items.constData());
    t_applied = true;
    return result;
}
