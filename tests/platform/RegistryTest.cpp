/*
 * Tests the settings-backed registry: names of keys and values match whatever their case, the
 * roots are kept apart, and the store file is private to its owner. Each test points the config
 * directory at its own temporary folder, so the store starts empty and the defaults show.
 */
#include "platform/AppPaths.h"
#include "platform/Registry.h"
#include "platform/Settings.h"
#include "TestSupport.h"
#include <QFile>
#include <gtest/gtest.h>

using platform::Registry;
using platform::RegistryRoot;

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { platform::setConfigDir(tmp.path()); }
    // The empty path puts the config directory back, so no later test writes into the removed
    // folder.
    void TearDown() override { platform::setConfigDir({}); }
    testsupport::TempDir tmp;
};

TEST_F(RegistryTest, NamesAreComparedIgnoringCaseAndValuesSurviveAReload)
{
    const QString key = ".DEFAULT\\Software\\PelWarth\\Tolvidar\\";
    EXPECT_FALSE(Registry::keyExists(RegistryRoot::Users, key));
    ASSERT_TRUE(Registry::writeValue(RegistryRoot::Users, key, "UNCpathToUsers", "\\\\srv\\dane"));
    // The two spellings of the name are one value.
    EXPECT_EQ(Registry::readString(RegistryRoot::Users, ".default\\software\\pelwarth\\tolvidar", "UncPathToUsers"),
              "\\\\srv\\dane");
    ASSERT_TRUE(Registry::writeValue(RegistryRoot::Users, key, "UncPathToUsers", "\\\\srv2\\x"));
    // The second write, spelled differently, replaced the value instead of adding one.
    EXPECT_EQ(Registry::valueNames(RegistryRoot::Users, key).size(), 1);
    EXPECT_EQ(Registry::readString(RegistryRoot::Users, key, "uncpathtousers"), "\\\\srv2\\x");
    // Roots are apart.
    EXPECT_FALSE(Registry::valueExists(RegistryRoot::CurrentUser, key, "UncPathToUsers"));
    EXPECT_TRUE(Registry::deleteValue(RegistryRoot::Users, key, "UNCPATHTOUSERS"));
    EXPECT_FALSE(Registry::valueExists(RegistryRoot::Users, key, "UncPathToUsers"));
    // Deleting the last value leaves its key in place.
    EXPECT_TRUE(Registry::keyExists(RegistryRoot::Users, key));
    // Neither group nor others may read the store file.
    EXPECT_EQ(QFile(Registry::storePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
}

TEST_F(RegistryTest, SysdbaPasswordIsASettingWithTheShippedDefault)
{
    // With the fresh config folder nothing has been written, so the shipped default is read.
    EXPECT_EQ(platform::sysdbaPassword(), "plumtrove");
    platform::setSysdbaPassword("inne");
    EXPECT_EQ(platform::sysdbaPassword(), "inne");
}
