// Options of the sanitizer runtimes for the tests of a TOLVIDAR_SANITIZE build: every finding ends
// the process (so the test fails), and the leaks of third-party libraries, each with its reason,
// are not ours to mend. Included once by the test entry point and once by the program of such a build.
#pragma once

extern "C" {

const char* __asan_default_options()
{
    return "detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0";
}

const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

// Findings inside libraries we do not build; our own code gets no suppression.
const char* __asan_default_suppressions()
{
    // the MariaDB ODBC driver's SQLFetch runs strlen over a buffer of its own that holds no
    // terminating zero (a column of its own conversion; seen with the driver of Debian 12)
    return "interceptor_via_lib:libmaodbc.so\n";
}

// Leaks of libraries we do not build; our own code gets no suppression.
const char* __lsan_default_suppressions()
{
    return
        // the font configuration cache lives until the process ends
        "leak:libfontconfig.so\n"
        // Qt's per-process singletons (platform plugin, font database, thread data) are not freed at exit
        "leak:libQt6Core.so\n"
        "leak:libQt6Gui.so\n"
        "leak:libQt6Widgets.so\n"
        "leak:libQt6Sql.so\n"
        "leak:libqoffscreen.so\n"
        // the Firebird engine keeps its plugins and caches for the life of the process
        "leak:libfbclient.so\n"
        "leak:libEngine12.so\n"
        "leak:libEngine13.so\n"
        // unixODBC and its drivers keep their environment and driver lists
        "leak:libodbc.so\n"
        "leak:libodbcinst.so\n"
        "leak:libsqlite3odbc.so\n"
        "leak:psqlodbcw.so\n"
        "leak:libmaodbc.so\n"
        // glib and D-Bus of the desktop services keep their type registry and connections
        "leak:libglib-2.0.so\n"
        "leak:libgobject-2.0.so\n"
        "leak:libdbus-1.so\n";
}

} // extern "C"
