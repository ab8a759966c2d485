// A runtime's modules asked for by type: the answer follows the runtime asked and its modules as
// they stand, also when runtimes come and go at the same address.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "runtime/core/Runtime.h"

namespace {

class ProbeModule : public RuntimeModule {};
class OtherModule : public RuntimeModule {};

// Asks for a probe from its destructor, when the runtime's modules are going one by one.
class AskingModule : public RuntimeModule {
 public:
  explicit AskingModule(Runtime& rt, ProbeModule** seen) : _rt(rt), _seen(seen) {}
  ~AskingModule() override { *_seen = _rt.Get<ProbeModule>(); }

 private:
  Runtime& _rt;
  ProbeModule** _seen;
};

TEST(RuntimeModules, GetFollowsTheRuntimeAskedAndItsModulesAsTheyStand) {
  Runtime a;
  EXPECT_EQ(a.Get<ProbeModule>(), nullptr);
  ProbeModule* inA = a.AddModule(std::make_unique<ProbeModule>());
  EXPECT_EQ(a.Get<ProbeModule>(), inA);
  EXPECT_EQ(a.Get<ProbeModule>(), inA);
  EXPECT_EQ(a.Get<OtherModule>(), nullptr);
  {
    Runtime b;
    EXPECT_EQ(b.Get<ProbeModule>(), nullptr);
    ProbeModule* inB = b.AddModule(std::make_unique<ProbeModule>());
    EXPECT_EQ(b.Get<ProbeModule>(), inB);
    EXPECT_EQ(a.Get<ProbeModule>(), inA);
    EXPECT_EQ(b.Get<ProbeModule>(), inB);
  }
  EXPECT_EQ(a.Get<ProbeModule>(), inA);
}

TEST(RuntimeModules, ARuntimeMadeWhereAnotherWasFindsOnlyItsOwn) {
  std::optional<Runtime> rt;
  rt.emplace();
  ProbeModule* first = rt->AddModule(std::make_unique<ProbeModule>());
  EXPECT_EQ(rt->Get<ProbeModule>(), first);
  rt.reset();
  rt.emplace();  // the same storage
  EXPECT_EQ(rt->Get<ProbeModule>(), nullptr);
  rt.reset();
}

TEST(RuntimeModules, AModuleGoingSeesOnlyTheModulesStillThere) {
  ProbeModule* seen = reinterpret_cast<ProbeModule*>(1);
  {
    Runtime rt;
    rt.AddModule(std::make_unique<AskingModule>(rt, &seen));
    ProbeModule* probe = rt.AddModule(std::make_unique<ProbeModule>());
    EXPECT_EQ(rt.Get<ProbeModule>(), probe);
  }
  EXPECT_EQ(seen, nullptr);  // the probe, added later, went first
}

}  // namespace
