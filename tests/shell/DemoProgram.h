// The real program copied into a folder of its own, with a users database of one user, DEMO
// (password demo), and the boot file naming it.
#pragma once
#include "ProgramSupport.h"
#include "TestSupport.h"
#include "UsersDbFixture.h"

struct TDemoProgram {
    testsupport::TempDir tmp;
    testsupport::UsersDb db{tmp};
    const testsupport::TProgramCopy copy = Copied();

private:
    testsupport::TProgramCopy Copied()
    {
        db.addUser({1, "DEMO", "demo", {}, 1, 1, 1});
        db.writeBootFile();
        return testsupport::CopyProgram(tmp.path(), TOLVIDAR_PROGRAM);
    }
};
