/*
 * Checks that a redirected configuration folder exists once asked for, and that clearing the
 * redirect points it elsewhere.
 */
#include "platform/AppPaths.h"
#include "TestSupport.h"
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(AppPaths, ConfigFolderIsCreatedAndCanBeRedirected)
{
    testsupport::TempDir tmp;
    platform::setConfigDir(tmp.file("cfg/sub"));
    EXPECT_TRUE(QFileInfo(platform::configDir()).isDir());
    platform::setConfigDir({});
    EXPECT_NE(platform::configDir(), tmp.file("cfg/sub"));
}
