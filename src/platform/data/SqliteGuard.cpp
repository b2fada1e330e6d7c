/*
 * Installs, once per process, a SQLite auto-extension that disables extension loading on every new
 * connection and overrides load_extension() with an erroring function. A TSqliteOpenWatch set up
 * on a thread collects the handle that the hook reports there.
 */
#include "platform/data/SqliteGuard.h"
#include <sqlite3.h>
#include <mutex>

namespace platform {

namespace {

// Points into the innermost live watch on this thread; each watch saves the outer pointer and puts
// it back, so an open is credited only to the innermost one.
thread_local sqlite3** t_opened = nullptr;

void RefuseExtension(sqlite3_context* context, int, sqlite3_value**)
{
    sqlite3_result_error(context, "load_extension: not authorized", -1);
}

int AtOpen(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // A driver may switch loading on again after the open; SQL's load_extension() stays refused.
    for (int args : {1, 2})
        sqlite3_create_function_v2(db, "load_extension", args, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                                   RefuseExtension, nullptr, nullptr, nullptr);
    if (t_opened)
        *t_opened = db;
    // SQLITE_OK lets the open go ahead.
    return SQLITE_OK;
}

} // namespace

void GuardSqliteOpens()
{
    static std::once_flag once;
    // call_once registers the hook a single time even when several threads call; it applies to
    // connections opened afterwards.
    std::call_once(once, [] { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&AtOpen)); });
}

TSqliteOpenWatch::TSqliteOpenWatch() : FOuter(t_opened)
{
    t_opened = &FOpened;
}

TSqliteOpenWatch::~TSqliteOpenWatch()
{
    t_opened = FOuter;
}

sqlite3* TSqliteOpenWatch::Opened() const
{
    return FOpened;
}

} // namespace platform
