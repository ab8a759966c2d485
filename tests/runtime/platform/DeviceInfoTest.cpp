// Device facts: an installation identifier made once and kept in the data folder, and the
// system's facts read plausibly.
#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/platform/DeviceInfo.h"

namespace {

// Exercises the identifier first through LoadOrCreateInstallId on temporary folders, then through
// Facts, which finds its folder by way of SetDataFolder. The file in that folder links the calls:
// a later load must return what an earlier one stored.
TEST(DeviceInfoTest, TheInstallationIdentifierIsMadeOnceAndKept) {
  TempDir dir;
  std::string id = DeviceInfo::LoadOrCreateInstallId(dir.path());
  EXPECT_TRUE(DeviceInfo::IsUuid(id)) << id;
  // In the 8-4-4-4-12 text form, index 14 is the first digit of the third group, which holds the
  // version.
  EXPECT_EQ(id[14], '4') << "version 4";
  // Index 19 opens the fourth group. The RFC variant fixes its top two bits at 10, which leaves 8,
  // 9, a or b.
  EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << "the RFC variant";
  EXPECT_EQ(DeviceInfo::LoadOrCreateInstallId(dir.path()), id);
  TempDir other;
  EXPECT_NE(DeviceInfo::LoadOrCreateInstallId(other.path()), id) << "random, not the hardware";
}

TEST(DeviceInfoTest, ADamagedIdentifierFileIsReplacedWithOneWarning) {
  TempDir dir;
  dir.Write(DeviceInfo::INSTALL_ID_FILE, "not an id\n");
  LogCapture log;
  std::string id = DeviceInfo::LoadOrCreateInstallId(dir.path());
  EXPECT_TRUE(DeviceInfo::IsUuid(id));
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
  // Getting the same identifier again shows that the replacement reached the file and was not just
  // returned.
  EXPECT_EQ(DeviceInfo::LoadOrCreateInstallId(dir.path()), id);
}

TEST(DeviceInfoTest, FactsComeFromTheSystemAndTheDataFolder) {
  Runtime rt;
  TempDir dir;
  // Set before Facts is called, since the identifier is kept in this folder.
  DeviceInfo::SetDataFolder(dir.path());
  const DeviceFacts& f = DeviceInfo::Facts();
  EXPECT_TRUE(DeviceInfo::IsUuid(f.installId));
  std::ifstream kept(dir.path() / DeviceInfo::INSTALL_ID_FILE);
  std::string line;
  std::getline(kept, line);
  EXPECT_EQ(line, f.installId);
  EXPECT_FALSE(f.model.empty());
  EXPECT_FALSE(f.operatingSystem.empty());
  EXPECT_GT(f.memoryMB, 64);
  EXPECT_GE(f.processorCount, 1);
  EXPECT_GE(f.processorFrequencyMHz, 0);
  EXPECT_FALSE(f.processorType.empty());
  EXPECT_EQ(f.appVersion, STARWAKE_VERSION);
  EXPECT_FALSE(f.appIdentifier.empty());
  EXPECT_EQ(f.installerName, "desktop");
}

TEST(DeviceInfoTest, WithoutADataFolderTheIdentifierLastsForTheProcess) {
  Runtime rt;
  const DeviceFacts& f = DeviceInfo::Facts();
  EXPECT_TRUE(DeviceInfo::IsUuid(f.installId));
  // With no file to reread, a second call must still give the first call's identifier.
  EXPECT_EQ(DeviceInfo::Facts().installId, f.installId);
}

}  // namespace
