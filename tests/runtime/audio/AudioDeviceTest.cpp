// Opening the output, running silent, and which device voices attach to.
#include <gtest/gtest.h>

#include "runtime/audio/AudioDevice.h"
#include "runtime/audio/AudioVoice.h"
#include "runtime/core/Log.h"
#include "tests/runtime/audio/AudioTestKit.h"

namespace {

// The current device is state shared by the whole process, so the fixture clears it before and
// after each test; otherwise a device from one test could decide where voices attach in the next.
// Tests open devices through AudioDevice::Open, which hands back an object even when there is no
// sound, and read the log to see why it is silent. Those that need a working output run only on
// OpenAL's null driver and are skipped elsewhere.
class AudioDeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    audiotest::UseNullDriver();
    AudioDevice::SetCurrent(nullptr);
  }
  void TearDown() override { AudioDevice::SetCurrent(nullptr); }
};

TEST_F(AudioDeviceTest, EachWayOfRunningSilentSaysSoInOneInfoLine) {
  const struct {
    bool wantSound;
    const char* deviceName;
    const char* reason;
  } cases[] = {{false, "", "sound is off"},
               {true, "No Such Output", "no output device named \"No Such Output\""}};
  // Running silent is a normal state and not a fault, so each reason gives one info line and no
  // warning or error. The first row, for instance, reads "audio: sound is off, running silent".
  for (const auto& c : cases) {
    LogCapture log;
    std::unique_ptr<AudioDevice> device = AudioDevice::Open(c.wantSound, c.deviceName);
    EXPECT_TRUE(device->Silent()) << c.reason;
    EXPECT_EQ(log.CountLevel(LogLevel::Info), 1) << log.Text();
    EXPECT_EQ(log.CountLevel(LogLevel::Warning) + log.CountLevel(LogLevel::Error), 0) << log.Text();
    EXPECT_EQ(log.Count(std::string("audio: ") + c.reason + ", running silent"), 1) << log.Text();
  }
}

TEST_F(AudioDeviceTest, OpensTheOutputWhenOneIsThere) {
  // The null driver is only a default: a value already set for ALSOFT_DRIVERS is kept, and then a
  // real output might be missing or busy.
  if (!audiotest::OnNullDriver()) GTEST_SKIP() << "ALSOFT_DRIVERS picks a real output here";
  LogCapture log;
  std::unique_ptr<AudioDevice> device = AudioDevice::Open(true);
  EXPECT_FALSE(device->Silent());
  EXPECT_EQ(log.CountLevel(LogLevel::Info), 1) << log.Text();
  EXPECT_EQ(log.Count("audio: playing on"), 1) << log.Text();
}

TEST_F(AudioDeviceTest, OnlyOneDeviceHoldsTheOutputAtATime) {
  if (!audiotest::OnNullDriver()) GTEST_SKIP() << "ALSOFT_DRIVERS picks a real output here";
  std::unique_ptr<AudioDevice> first = AudioDevice::Open(true);
  ASSERT_FALSE(first->Silent());
  {
    LogCapture log;
    // Asking for an output that is taken still returns a device, only a silent one, so callers
    // have no null to handle.
    std::unique_ptr<AudioDevice> second = AudioDevice::Open(true);
    EXPECT_TRUE(second->Silent());
    EXPECT_EQ(log.Count("already in use"), 1) << log.Text();
  }
  // The output is released when the device is destroyed, so this has to come before the next Open.
  first.reset();
  std::unique_ptr<AudioDevice> again = AudioDevice::Open(true);
  EXPECT_FALSE(again->Silent());  // closing gave the output back
}

TEST_F(AudioDeviceTest, TheFirstDeviceOpenedBecomesCurrentUntilItCloses) {
  std::unique_ptr<AudioDevice> first = AudioDevice::Open(false);
  std::unique_ptr<AudioDevice> second = AudioDevice::Open(false);
  // Opening a second device does not replace the current one; only SetCurrent does that.
  EXPECT_EQ(AudioDevice::Current(), first.get());
  AudioVoice attached;
  EXPECT_EQ(attached.Device(), first.get());
  AudioVoice explicitly(second.get());
  EXPECT_EQ(explicitly.Device(), second.get());

  AudioDevice::SetCurrent(second.get());
  // A voice picks its device when it is made. Changing the current device affects new voices,
  // while the one attached earlier stays with the first device, as checked below.
  EXPECT_EQ(AudioVoice().Device(), second.get());
  second.reset();
  // Closing the current device leaves none current; the first one is still open but is not put
  // back in its place.
  EXPECT_EQ(AudioDevice::Current(), nullptr);
  // The voice outlives its device and then reports null, so code that holds a voice has to expect
  // its device to disappear.
  EXPECT_EQ(explicitly.Device(), nullptr);
  EXPECT_EQ(attached.Device(), first.get());
  EXPECT_EQ(AudioVoice().Device(), nullptr);
}

TEST_F(AudioDeviceTest, ListenerAndVolumeKeepSaneValues) {
  // The same values are expected whether or not sound was asked for, so game code can set and read
  // them without checking Silent.
  for (bool wantSound : {false, true}) {
    LogCapture log;
    std::unique_ptr<AudioDevice> device = AudioDevice::Open(wantSound);
    device->SetListener({1, 2, 3}, {0, 0, -4});
    EXPECT_EQ(device->ListenerPosition(), glm::vec3(1, 2, 3));
    // The direction is stored at unit length: (0, 0, -4) becomes (0, 0, -1).
    EXPECT_EQ(device->ListenerForward(), glm::vec3(0, 0, -1));
    device->SetListener({4, 5, 6}, {0, 0, 0});  // no direction: keeps the last one
    EXPECT_EQ(device->ListenerPosition(), glm::vec3(4, 5, 6));
    EXPECT_EQ(device->ListenerForward(), glm::vec3(0, 0, -1));
    // Volume is held between 0 and 1: 0.4 is kept, -2 becomes 0 and 3 becomes 1.
    for (const auto& [in, out] : {std::pair{0.4f, 0.4f}, {-2.0f, 0.0f}, {3.0f, 1.0f}}) {
      device->SetVolume(in);
      EXPECT_EQ(device->Volume(), out);
    }
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0) << log.Text();
  }
}

}  // namespace
