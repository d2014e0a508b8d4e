// The two settings of a shop's till, and a till without a shop server staying as it was.

#include <gtest/gtest.h>

#include <string>

#include "app/Config.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/TempDir.h"
#include "tests/support/TillHarness.h"

namespace {

TEST(ShopConfigTest, TheShopServerIsEmptyAndTheTillNamedByItsHostUnlessSet)
{
  TempDir dir;
  const std::string file = dir.WriteFile("ConfigApp/Ladora.cfg", "");
  config settings;
  settings.ReadConfig(file.c_str());
  EXPECT_EQ(settings.shopServer, "");
  EXPECT_EQ(settings.tillName, HostName());
  EXPECT_FALSE(settings.tillName.IsEmpty());

  if (!dir.SetAttribute("ConfigApp/Ladora.cfg", "shopServer", "host=kasse-server dbname=ladora user=kasse") ||
      !dir.SetAttribute("ConfigApp/Ladora.cfg", "tillName", "Kasse 2"))
    GTEST_SKIP() << "the file system of " << dir.Path() << " refuses user extended attributes";
  settings.ReadConfig(file.c_str());
  EXPECT_EQ(settings.shopServer, "host=kasse-server dbname=ladora user=kasse");
  EXPECT_EQ(settings.tillName, "Kasse 2");

  // An empty name keeps the host's: a till is never nameless in the shop's exports.
  ASSERT_TRUE(dir.SetAttribute("ConfigApp/Ladora.cfg", "tillName", ""));
  config fresh;
  fresh.ReadConfig(file.c_str());
  EXPECT_EQ(fresh.tillName, HostName());
}

TEST(ShopConfigTest, ATillWithoutAShopServerKeepsItsFileAsItWas)
{
  TillDirectory dir;
  {
    RunningTill till(dir.Path());
    till.Sync();
  }
  EXPECT_EQ(QueryValue(dir.DatabaseFile(), "SELECT group_concat(name) FROM sqlite_master WHERE type = 'table'"),
            "products,trades");
}

}  // namespace
