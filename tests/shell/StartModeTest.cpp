/*
 * Checks how ParseCommandLine turns an argument list into the start globals: StartMode, the
 * silent-login flag, user, password and report file. Every case starts from reset values and is
 * labelled by its joined arguments, so a failure names the command line that caused it.
 */
#include "shell/StartMode.h"
#include <gtest/gtest.h>

using namespace shell;

TEST(CommandLine, SwitchesValuesAndTheLastSwitchDecides)
{
    struct Case {
        QStringList args;
        int mode;
        bool silent;
        const char* user;
        const char* password;
        const char* file;
    };
    // Switches combine within one argument and across arguments, and a later switch overrides the
    // mode. For example, "-sl JAN tajne a.rap -u" ends in mode 2 but keeps the silent-login values
    // that -sl had read. Case is ignored ("-SL"), while "--" and "/" prefixes set nothing.
    const Case cases[] = {
        {{}, 0, false, "", "", ""},
        {{"-r"}, 1, false, "", "", ""},
        {{"-U"}, 2, false, "", "", ""},
        {{"-l"}, 3, false, "", "", ""},
        {{"-d"}, 4, false, "", "", ""},
        {{"-ur"}, 5, false, "", "", ""},
        {{"-rsl", "JAN", "tajne", "a.rap"}, 6, true, "JAN", "tajne", "a.rap"},
        {{"-u", "-sl", "JAN", "tajne", "a.rap"}, 7, true, "JAN", "tajne", "a.rap"},
        {{"-sl", "JAN", "tajne", "a.rap", "-u"}, 2, true, "JAN", "tajne", "a.rap"},
        {{"-SL", "JAN", "x", ""}, 7, true, "JAN", "x", ""},
        {{"--sl", "/sl", "JAN"}, 0, false, "", "", ""},
        {{"-sl", "-u", "x", "f.rap"}, 2, true, "-u", "x", "f.rap"}, // a user named "-u" is a switch too
        {{"-sl", "JAN"}, 7, true, "JAN", "", ""},
    };
    for (const Case& c : cases) {
        // Parsing writes globals, so a value left over from the previous case could make a case
        // that expects defaults pass or fail wrongly.
        ResetStartValues();
        ParseCommandLine(c.args);
        const std::string label = c.args.join(' ').toStdString();
        EXPECT_EQ(StartMode, c.mode) << label;
        EXPECT_EQ(SilentLogin, c.silent) << label;
        EXPECT_EQ(SilentLoginUser, c.user) << label;
        EXPECT_EQ(SilentLoginPassword, c.password) << label;
        EXPECT_EQ(CommandLineReportFile, c.file) << label;
    }
    // Leaves defaults behind for whatever test runs next.
    ResetStartValues();
}
