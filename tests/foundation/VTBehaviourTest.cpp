// VTBehaviour: the registry, quit versus destroy, delayed callbacks, screen scale, keyboard.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/VTBehaviour.h"
#include "runtime/core/Runtime.h"

namespace {

// Kept outside the components because they are written during destruction and read after the
// component is gone.
int g_notQuitting = 0;
std::vector<std::string> g_destroyed;  // "name:isQuitting" at each destruction step

class FndProbe : public VTBehaviour {
  COMPONENT(FndProbe)
 public:
  // Records the flag before passing on to the base. The override replaces the base's version, so
  // the explicit call is needed to keep the base's part of the teardown in the test.
  void OnDestroy() override {
    g_destroyed.push_back(name() + (isQuitting ? ":quitting" : ":playing"));
    VTBehaviour::OnDestroy();
  }
  void OnDestroyNotQuitting() override { ++g_notQuitting; }
};

// Starts a zero-delay callback from its first per-frame step.
class FndInvoker : public VTBehaviour {
  COMPONENT(FndInvoker)
 public:
  // Zero means "not yet". That works as a marker because the first tick is frame 1.
  uint64_t startedOn = 0, firedOn = 0;
  void OnUpdate() override {
    // Lets just the first update start a callback, so later frames cannot overwrite startedOn.
    if (startedOn) return;
    startedOn = Time::frameCount();
    InvokeCallback(0, [this] { firedOn = Time::frameCount(); });
  }
};

// A second component type with no relation to FndProbe, used to check that a typed read of a slot
// yields null for the wrong type.
class FndOtherProbe : public VTBehaviour {
  COMPONENT(FndOtherProbe)
};

// Stands in for the services hub, which lives in a later folder.
class FndHub : public Component {
  COMPONENT(FndHub)
 public:
  // Nothing in this class sets the instance; a test assigns it by hand and so decides when the hub
  // becomes visible. Being static, it carries over from one test to the next.
  static inline Ref<FndHub> instance;
  static Component* Instance() { return instance.Get(); }
};

}  // namespace

REGISTER_COMPONENT(FndProbe, 0);
REGISTER_COMPONENT(FndOtherProbe, 0);
REGISTER_COMPONENT(FndInvoker, 0);
REGISTER_COMPONENT(FndHub, -20);

namespace {

// Installs a hub source for one test and puts the previous one back.
class HubSourceGuard {
 public:
  // Installing a source returns the one it replaces, which the destructor puts back. Restoring in
  // the destructor also covers a test that returns early on a failed ASSERT.
  explicit HubSourceGuard(VTBehaviour::HubInstanceSource source)
      : _previous(VTBehaviour::SetHubInstanceSource(source)) {}
  ~HubSourceGuard() { VTBehaviour::SetHubInstanceSource(_previous); }

 private:
  VTBehaviour::HubInstanceSource _previous;
};

class VTBehaviourTest : public ::testing::Test {
 protected:
  // The globals outlive each test, so leftovers from the previous one are cleared here.
  void SetUp() override {
    g_notQuitting = 0;
    g_destroyed.clear();
  }
  // Each probe gets an object of its own, so destroying one object does not affect another probe.
  FndProbe* MakeProbe(const char* name = "probe") {
    return rt.scene().CreateGameObject(name)->AddComponent<FndProbe>();
  }
  void Frames(int n, double dt = 0.25) {
    for (int i = 0; i < n; ++i) rt.Tick(dt);
  }
  Runtime rt;
};

// --- Registry -------------------------------------------------------------------------------

struct SlotCase {
  const char* name;
  // A plain function pointer is enough, because the lambdas in the cases capture nothing and work
  // on static slots.
  void (*clear)();
};

class IsInitTest : public VTBehaviourTest, public ::testing::WithParamInterface<SlotCase> {
 protected:
  // Fills the five slots through their setters, with a different probe in each. Creating the
  // probes also gives the hub slot its chance to be filled.
  void FillAll() {
    VTBehaviour::SetGame(MakeProbe("game"));
    VTBehaviour::SetDataManager(MakeProbe("data"));
    VTBehaviour::SetResourcesManager(MakeProbe("resources"));
    VTBehaviour::SetPlayer(MakeProbe("player"));
    VTBehaviour::SetCam(MakeProbe("cam"));
  }
};

TEST_P(IsInitTest, FalseWhileOneMainObjectIsMissingWhateverTheHub) {
  // The hub and its source must be in place before FillAll, whose new probes pick the hub up.
  FndHub::instance = rt.scene().CreateGameObject("hub")->AddComponent<FndHub>();
  HubSourceGuard guard(&FndHub::Instance);
  FillAll();
  ASSERT_TRUE(VTBehaviour::IsInit());
  GetParam().clear();
  EXPECT_FALSE(VTBehaviour::IsInit());
  // One more probe is created while the hub is available, to show that a filled hub slot does not
  // make up for the slot just cleared.
  MakeProbe("fills the hub");
  ASSERT_TRUE(VTBehaviour::VTMANAGER);
  EXPECT_FALSE(VTBehaviour::IsInit());
}

// The hub slot has no case of its own, since IsInit can be true without it, as the next test
// shows.
INSTANTIATE_TEST_SUITE_P(
    Slots, IsInitTest,
    ::testing::Values(SlotCase{"GAME", [] { VTBehaviour::GAME.Reset(); }},
                      SlotCase{"DATAMANAGER", [] { VTBehaviour::DATAMANAGER.Reset(); }},
                      SlotCase{"RESOURCESMANAGER", [] { VTBehaviour::RESOURCESMANAGER.Reset(); }},
                      SlotCase{"PLAYER", [] { VTBehaviour::PLAYER.Reset(); }},
                      SlotCase{"CAM", [] { VTBehaviour::CAM.Reset(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VTBehaviourTest, IsInitWithoutTheHub) {
  // A null source means that creating probes cannot fill the hub slot.
  HubSourceGuard guard(nullptr);
  EXPECT_FALSE(VTBehaviour::IsInit());
  VTBehaviour::GAME = MakeProbe("game");
  VTBehaviour::DATAMANAGER = MakeProbe("data");
  VTBehaviour::RESOURCESMANAGER = MakeProbe("resources");
  VTBehaviour::PLAYER = MakeProbe("player");
  // Four of the five main slots are filled; the camera is still missing.
  EXPECT_FALSE(VTBehaviour::IsInit());
  VTBehaviour::CAM = MakeProbe("cam");
  EXPECT_TRUE(VTBehaviour::IsInit());
  EXPECT_FALSE(VTBehaviour::VTMANAGER);
}

TEST_F(VTBehaviourTest, DestroyedOwnerReadsAsNoneAndSlotCastsByType) {
  FndProbe* p = MakeProbe();
  VTBehaviour::GAME = p;
  EXPECT_EQ(VTBehaviour::GAME.Get<FndProbe>(), p);
  // The slot stores a component of any type, and the typed read gives null when the type does not
  // match.
  EXPECT_EQ(VTBehaviour::GAME.Get<FndOtherProbe>(), nullptr);
  EXPECT_EQ(VTBehaviour::game<FndProbe>(), p);
  // Destroys the whole object. After the tick the slot itself must read as empty, although nobody
  // reset it.
  Destroy(&p->gameObject());
  rt.Tick(1.0 / 60);
  EXPECT_FALSE(VTBehaviour::GAME);
  EXPECT_TRUE(VTBehaviour::GAME == nullptr);
}

TEST_F(VTBehaviourTest, SlotReadsWhatItHoldsNowAcrossRegistrationsAndDestruction) {
  RegistryRef<FndProbe> slot;
  EXPECT_EQ(slot.Get(), nullptr);
  FndOtherProbe* other = rt.scene().CreateGameObject("other")->AddComponent<FndOtherProbe>();
  slot = other;
  EXPECT_EQ(slot.Get(), nullptr);  // not a FndProbe
  // Read twice in a row on purpose, here and below, so that a repeated read is checked as well as
  // the first one after an assignment.
  EXPECT_EQ(slot.Get(), nullptr);
  FndProbe* first = MakeProbe("first");
  slot = first;
  EXPECT_EQ(slot.Get(), first);
  EXPECT_EQ(slot.Get(), first);
  Destroy(&first->gameObject());
  Destroy(&other->gameObject());
  rt.Tick(1.0 / 60);
  EXPECT_EQ(slot.Get(), nullptr);
  // Whatever storage the next ones take (a destroyed one's included), the slot reads them.
  FndProbe* second = MakeProbe("second");
  slot = second;
  EXPECT_EQ(slot.Get(), second);
  // Switches to a component of the wrong type and then back, so the answer for one holding must
  // not linger into the next.
  slot = rt.scene().CreateGameObject("third")->AddComponent<FndOtherProbe>();
  EXPECT_EQ(slot.Get(), nullptr);
  slot = second;
  EXPECT_EQ(slot.Get(), second);
  slot.Reset();
  EXPECT_EQ(slot.Get(), nullptr);
}

TEST_F(VTBehaviourTest, HubIsTakenFromItsInstanceOnceAndNeverSetDirectly) {
  HubSourceGuard guard(&FndHub::Instance);
  // The static instance may still be set from an earlier test, and this test needs to begin
  // without a hub.
  FndHub::instance.Reset();
  // Creating a probe is what makes the registry ask the source for the hub; at this point the
  // answer is null.
  MakeProbe("before the hub");
  EXPECT_FALSE(VTBehaviour::VTMANAGER);  // the hub does not exist yet

  FndHub* first = rt.scene().CreateGameObject("hub")->AddComponent<FndHub>();
  FndHub::instance = first;
  VTBehaviour::SetVtManager(first);
  EXPECT_FALSE(VTBehaviour::VTMANAGER);  // the setter does nothing

  MakeProbe("after the hub");
  EXPECT_EQ(VTBehaviour::VTMANAGER.component(), first);

  // A different hub is now on offer, but the slot is already filled and must keep the first.
  FndHub* second = rt.scene().CreateGameObject("hub2")->AddComponent<FndHub>();
  FndHub::instance = second;
  MakeProbe("later");
  EXPECT_EQ(VTBehaviour::VTMANAGER.component(), first);  // only filled while empty
}

TEST_F(VTBehaviourTest, EveryNewRuntimeEmptiesTheRegistry) {
  FndProbe* p = MakeProbe();
  VTBehaviour::SetGame(p);
  VTBehaviour::SetCam(p);
  {
    Runtime other;  // `p` is still alive in `rt`
    EXPECT_FALSE(VTBehaviour::GAME);
    EXPECT_FALSE(VTBehaviour::CAM);
  }
}

// --- Quit versus destroy ----------------------------------------------------------------------

TEST_F(VTBehaviourTest, DestroyDuringPlayTellsOnDestroyNotQuittingOnce) {
  FndProbe* a = MakeProbe("component");
  FndProbe* b = MakeProbe("object");
  rt.Tick(1.0 / 60);
  Destroy(a);
  Destroy(&b->gameObject());
  // The same object is destroyed twice on purpose: the total must be 2, one for each probe, and
  // not 3.
  Destroy(&b->gameObject());
  rt.Tick(1.0 / 60);
  EXPECT_EQ(g_notQuitting, 2);
}

TEST_F(VTBehaviourTest, QuittingTellsNobodyEvenOnInactiveObjects) {
  FndProbe* active = MakeProbe("active");
  FndProbe* hidden = MakeProbe("hidden");
  rt.Tick(1.0 / 60);
  // Deactivated before quitting, so this probe misses the quit notification and its isQuitting
  // stays false.
  hidden->gameObject().SetActive(false);
  (void)active;
  rt.Quit();
  // The hidden object got no quit notification, yet its teardown is still not "during play".
  EXPECT_EQ(g_destroyed, (std::vector<std::string>{"hidden:playing", "active:quitting"}));
  // The hidden probe was torn down with isQuitting false and still was not told, so that flag
  // alone does not decide the matter.
  EXPECT_EQ(g_notQuitting, 0);
}

TEST_F(VTBehaviourTest, QuitNotificationSetsIsQuitting) {
  FndProbe* p = MakeProbe();
  EXPECT_FALSE(p->isQuitting);
  // Called directly, without Runtime::Quit, to show that the notification to the component is
  // enough to silence the later destruction.
  p->OnApplicationQuit();
  EXPECT_TRUE(p->isQuitting);
  Destroy(p);
  rt.Tick(1.0 / 60);
  EXPECT_EQ(g_notQuitting, 0);
}

// --- InvokeCallback ---------------------------------------------------------------------------

TEST_F(VTBehaviourTest, ZeroDelayCallbackIsNotCalledInsideTheCall) {
  FndProbe* p = MakeProbe();
  int calls = 0;
  p->InvokeCallback(
      0, [&] { ++calls; }, false);
  EXPECT_EQ(calls, 0);
  rt.Tick(1.0 / 60);
  EXPECT_EQ(calls, 1);
  // Further frames check that the callback does not repeat.
  Frames(3);
  EXPECT_EQ(calls, 1);
}

TEST_F(VTBehaviourTest, CallbackStartedInAFrameStepRunsOnALaterFrame) {
  auto* invoker = rt.scene().CreateGameObject("invoker")->AddComponent<FndInvoker>();
  Frames(3);
  ASSERT_EQ(invoker->startedOn, 1u);
  // The callback was started during the update of frame 1 and has to wait for frame 2, even with a
  // delay of zero.
  EXPECT_EQ(invoker->firedOn, 2u);
}

TEST_F(VTBehaviourTest, AtTimeScaleZeroOnlyTheRealTimeCallbackFires) {
  FndProbe* p = MakeProbe();
  Time::SetTimeScale(0);
  int scaled = 0, real = 0;
  p->InvokeCallback(
      1, [&] { ++scaled; }, false);
  p->InvokeCallback(
      1, [&] { ++real; }, true);
  Frames(3);
  EXPECT_EQ(real, 0);  // 0.75 real seconds
  Frames(1);
  EXPECT_EQ(real, 1);  // one real second
  // Ten more real seconds: the scaled callback still has not moved, and the real-time one does not
  // fire again.
  Frames(40);
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(real, 1);
}

TEST_F(VTBehaviourTest, ScaledCallbackStretchesWithTheTimeScale) {
  FndProbe* p = MakeProbe();
  Time::SetTimeScale(0.5f);
  int calls = 0;
  // Without the third argument the delay counts scaled time. At half scale a frame adds 0.125
  // seconds, so the callback is due on the eighth frame.
  p->InvokeCallback(1, [&] { ++calls; });
  Frames(7);
  EXPECT_EQ(calls, 0);
  Frames(1);
  EXPECT_EQ(calls, 1);
}

TEST_F(VTBehaviourTest, CallbackIsAbandonedWithItsComponent) {
  FndProbe* disabled = MakeProbe("disabled");
  FndProbe* destroyed = MakeProbe("destroyed");
  int calls = 0;
  disabled->InvokeCallback(0.5f, [&] { ++calls; });
  destroyed->InvokeCallback(0.5f, [&] { ++calls; });
  disabled->gameObject().SetActive(false);
  Destroy(destroyed);
  Frames(1);
  // Activating the object again does not revive the callback. The four frames that follow make a
  // full second, twice the delay.
  disabled->gameObject().SetActive(true);
  Frames(4);
  EXPECT_EQ(calls, 0);
}

TEST_F(VTBehaviourTest, BuiltRoutineWaitsUntilStarted) {
  FndProbe* p = MakeProbe();
  int calls = 0;
  // Building the routine runs none of it. The two frames below last 0.5 seconds, longer than the
  // delay, and still nothing is called.
  Coroutine routine = VTBehaviour::_InvokeCallback(
      0.25f, [&] { ++calls; }, true);
  Frames(2);
  EXPECT_EQ(calls, 0);
  // The routine is handed over by move, so the local must not be used afterwards. The delay begins
  // to count from here.
  p->StartCoroutine(std::move(routine));
  EXPECT_EQ(calls, 0);
  Frames(1);
  EXPECT_EQ(calls, 1);
}

// --- Screen scale -----------------------------------------------------------------------------

struct ScreenCase {
  int width, height;
  float scaleW, scaleH;
};

// Does not use the common fixture, because the screen size has to be given before the Runtime is
// constructed.
class ScreenScaleTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenScaleTest, AgainstThePortraitReference) {
  const ScreenCase& c = GetParam();
  RuntimeOptions options;
  options.screenWidth = c.width;
  options.screenHeight = c.height;
  Runtime rt(options);
  EXPECT_FLOAT_EQ(VTBehaviour::ScreenScaleW(), c.scaleW);
  EXPECT_FLOAT_EQ(VTBehaviour::ScreenScaleH(), c.scaleH);
}

// Width and height are scaled separately against 1248 by 2688: 624 / 1248 and 1344 / 2688 both
// give 0.5, while the last case narrows the width alone.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenScaleTest,
                         ::testing::Values(ScreenCase{1248, 2688, 1, 1},
                                           ScreenCase{624, 1344, 0.5f, 0.5f},
                                           ScreenCase{1080, 2688, 1080.0f / 1248, 1}));

// --- Keyboard ---------------------------------------------------------------------------------

class FakeKeyboard : public ScreenKeyboard {
 public:
  bool active() const override { return isActive; }
  Status status() const override { return state; }
  const std::string& text() const override { return typed; }
  // The state is public so that a test can play the user: type, choose how the keyboard closes,
  // then close it.
  bool isActive = true;
  Status state = Status::Visible;
  std::string typed;
};

// Shared with the code that waits on the keyboard, so a test can change the keyboard after it has
// been opened.
std::shared_ptr<FakeKeyboard> g_keyboard;
KeyboardRequest g_request;

class KeyboardTest : public VTBehaviourTest {
 protected:
  // Stands in for the platform's opener: it notes the request for later checks and returns the
  // same object that g_keyboard refers to.
  static std::shared_ptr<ScreenKeyboard> OpenFake(const KeyboardRequest& r) {
    g_request = r;
    g_keyboard = std::make_shared<FakeKeyboard>();
    return g_keyboard;
  }
  void TearDown() override {
    // The opener is global, so it has to be put back or later tests would open the fake.
    ScreenKeyboard::SetOpener(_previous);
    g_keyboard.reset();
  }
  // Removes the opener and remembers it in one step while the fixture is constructed, so each
  // keyboard test begins with none installed.
  ScreenKeyboard::Opener _previous = ScreenKeyboard::SetOpener(nullptr);
};

TEST_F(KeyboardTest, DesktopOpensNothing) {
  FndProbe* p = MakeProbe();
  int calls = 0;
  // No opener is installed at this point, so the request opens no keyboard and the callback is not
  // called.
  p->OpenKeyboard([&](const std::string&) { ++calls; }, "hi");
  Frames(3);
  EXPECT_EQ(calls, 0);
}

struct CloseCase {
  const char* name;
  ScreenKeyboard::Status status;
  int calls;
};

class KeyboardCloseTest : public KeyboardTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(KeyboardCloseTest, TextIsTakenOnlyWhenDone) {
  // Must be installed before OpenKeyboard is called.
  ScreenKeyboard::SetOpener(&OpenFake);
  FndProbe* p = MakeProbe();
  std::vector<std::string> texts;
  p->OpenKeyboard([&](const std::string& t) { texts.push_back(t); }, "start",
                  KeyboardType::EmailAddress, false, false, false, false, "name", 12);
  EXPECT_EQ(g_request.text, "start");
  EXPECT_EQ(g_request.keyboardType, KeyboardType::EmailAddress);
  EXPECT_EQ(g_request.characterLimit, 12);
  Frames(2);
  EXPECT_TRUE(texts.empty());  // still open
  // All three fields change between two frames, so the waiting routine sees the text, the status
  // and the closing together.
  g_keyboard->typed = "pilot";
  g_keyboard->state = GetParam().status;
  g_keyboard->isActive = false;
  // The second frame would reveal a callback that ran twice.
  Frames(2);
  EXPECT_EQ(static_cast<int>(texts.size()), GetParam().calls);
  if (!texts.empty()) {
    EXPECT_EQ(texts[0], "pilot");
  }
}

// The same text was typed in all three cases, so the status alone decides whether it is delivered.
INSTANTIATE_TEST_SUITE_P(
    Closes, KeyboardCloseTest,
    ::testing::Values(CloseCase{"Done", ScreenKeyboard::Status::Done, 1},
                      CloseCase{"Canceled", ScreenKeyboard::Status::Canceled, 0},
                      CloseCase{"LostFocus", ScreenKeyboard::Status::LostFocus, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
