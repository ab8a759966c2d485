// Scene: owns every GameObject of one hierarchy and runs their lifecycle — creation and start
// batches in class-priority order, per-frame hook lists, coroutines and end-of-frame destruction.
//
// Template prototypes live in a scene made with `live = false`: their objects exist and can be
// cloned, but no hook of theirs ever runs.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Coroutine.h"
#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/HookList.h"
#include "runtime/core/Scratch.h"

class Template;

class Scene {
 public:
  explicit Scene(bool live = true);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  bool live() const { return _live; }

  /// Makes an empty active object under `parent` (a root when null).
  GameObject* CreateGameObject(std::string_view name, Transform* parent = nullptr);
  /// Marks an object (with its children) or a component for removal at the end of the frame,
  /// or after `delay` seconds of scaled time.
  void Destroy(Object* target, float delay = 0);
  /// Removes an object or component at once, running OnDisable/OnDestroy. For teardown and tools.
  void DestroyImmediate(Object* target);
  /// Destroys every object at once.
  void Clear();

  /// The root objects in scene order.
  const std::vector<GameObject*>& roots() const {
    CompactRoots();
    return _roots;
  }
  /// First object whose name is `name` (anywhere in the hierarchy), or nullptr.
  GameObject* Find(std::string_view name) const;
  /// Object at a path of names from the roots ("Game/Map(Clone)").
  GameObject* FindPath(std::string_view path) const;
  /// Every component of type T on active objects, in scene order.
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    std::vector<T*> all;
    FindObjectsOfType(all, includeInactive);
    return all.empty() ? nullptr : all.front();
  }

  // Frame phases, called by Runtime::Tick in order.
  void RunPendingStarts();
  void FixedUpdate();
  void Update();
  void RunCoroutines(double scaledDt, double realDt, uint64_t frame);
  void LateUpdate();
  void EndOfFrame(double scaledDt);
  void BroadcastPause(bool paused);
  void BroadcastQuit();

  /// Number of objects currently owned.
  size_t objectCount() const { return _objectCount; }
  /// Copies of `t` made in this scene (by instantiating it) that are not yet removed.
  int InstanceCount(const Template& t) const;
  /// Child slots the removed copies of `t` had grown to (effects hung under a ship as it dies),
  /// so the next copy starts with that room instead of growing again.
  size_t ChildRoomOf(const Template& t) const;

  // Used by GameObject, Component, Transform and Template.
  void Attach(GameObject& go);
  void Detach(GameObject& go);
  void OnParentChanged(GameObject& go);
  int RootIndex(const GameObject& go) const;
  void SetActive(GameObject& go, bool active);
  void SetEnabled(Component& c, bool enabled);
  /// Takes `c` out of the per-frame hooks `hooks` for good (Component::LeaveHooks).
  void LeaveHooks(Component& c, unsigned hooks);
  /// Parks live `c` in the hooks `hooks` where it is listed (Component::ParkHooks).
  void ParkHooks(Component& c, unsigned hooks);
  /// Parks live `c` in the one hook `hook` while `Time::time() - since < period`
  /// (Component::ParkHooksFor).
  void ParkHooksFor(Component& c, unsigned hook, float since, float period);
  /// Wakes `c` in the hooks `hooks` it was parked in (Component::WakeHooks).
  void WakeHooks(Component& c, unsigned hooks);
  Component* AddComponent(GameObject& go, Component* c);
  /// Keeps `count` spare object shells with room for `children` children ready (up to the
  /// recycling limit), so a crowd that grows past its last peak still finds storage without the
  /// heap. Allocates them now.
  void ReserveShells(size_t count, size_t children = 0);
  /// Deletes every recycled shell, handing its storage back: the crowd they served is gone (a
  /// game over). The next objects take fresh storage.
  void ReleaseShells();
  /// Recycled shells kept for the next objects.
  size_t shellCount() const { return _shellCount; }
  /// Makes an object that is not yet attached (template cloning); attach it with Attach().
  /// `children` is how many children it will get, so a recycled shell with room for them is
  /// taken when there is one; a `leaf` (a template's inner node with no children) gets no room
  /// for any, and a lean shell when one is kept.
  GameObject* NewDetachedObject(std::string_view name, size_t children = 0, bool leaf = false);
  /// Runs the creation and enable steps of everything active under `roots` as one batch.
  void ActivateBatch(std::span<GameObject* const> roots);
  void ActivateBatch(GameObject& root) {
    GameObject* r = &root;
    ActivateBatch(std::span<GameObject* const>(&r, 1));
  }
  /// Deep-copies `source` (of any scene) into this scene as a detached tree whose root will hang
  /// under `parent`; component fields are copied with references re-pointed inside the copy.
  /// `rootChildren`: children the copy's root is expected to hold at its busiest (see
  /// ChildRoomOf), so it gets a shell with room for them.
  GameObject* CloneTree(GameObject& source, Transform* parent, size_t rootChildren = 0);
  /// The same for several trees at once (copies into `out`, one per source); references between
  /// them are re-pointed too.
  void CloneTrees(std::span<GameObject* const> sources, Transform* parent,
                  std::span<GameObject*> out);
  /// Attaches detached trees made by CloneTree and runs their creation steps as one batch.
  void AttachTrees(std::span<GameObject* const> roots);
  uint32_t StartCoroutine(Component& owner, Coroutine routine);
  void StopCoroutine(uint32_t id);
  /// Ends every routine of `owner` (they are freed at the next coroutine phase).
  void StopCoroutines(Component& owner);
  /// Counts `go` as a live instance of the template it names (Template sets it).
  void CountInstance(GameObject& go);
  /// Gives the live-instance counts room for `kinds` templates, so a template first made in
  /// play (the first planet blast) takes no heap.
  void ReserveInstanceKinds(size_t kinds) { _instances.reserve(kinds); }
  /// Gives the list of destructions waiting on a delay (a pickup's lifetime, a wreck's linger)
  /// room for `count`, so a crowd's new peak of them takes no heap.
  void ReserveDelayedDestroys(size_t count) { _delayed.reserve(count); }
  /// Destructions waiting on a delay now.
  size_t delayedDestroyCount() const { return _delayed.size(); }
  /// Gives each per-frame hook list room for twice what it lists now (HookList::ReserveTwice).
  void ReserveHookRoom();
  /// Calls `fn(template, live)` for every template with copies alive in this scene.
  template <class Fn>
  void ForEachInstanceKind(Fn&& fn) const {
    for (const Instances& i : _instances)
      if (i.source && i.live > 0) fn(*i.source, i.live);
  }

 private:
  // A fresh object with the room a typical one needs.
  GameObject* NewShell(bool leaf = false);
  struct Routine {
    Coroutine::Handle handle;
    // Compared with the stops listed since, never read: owners lie scattered over the heap.
    const Component* owner;
    uint64_t since;  // the stop count when it started: only a later stop of its owner ends it
    uint32_t id;
    uint64_t frame;  // frame the current wait began in
    bool stopped;
    // The current wait, copied from the routine's frame when it suspends, so the walk counts
    // timed waits down here instead of in frames scattered over the heap.
    Coroutine::WaitKind wait = Coroutine::WaitKind::None;
    double remaining = 0;
  };
  // A timed park: its test is made from these figures alone, so the walk's preparation reads
  // this dense list instead of the scattered components; the owner is only touched (and the
  // record found stale when its stamp moved) once the test fails.
  struct TimedPark {
    Ref<Component> owner;
    float since;
    float period;
    uint16_t stamp;
    uint8_t hook;
  };
  struct Delayed {
    Ref<Object> target;
    double remaining;
  };

  void CollectBatch(GameObject& go, std::vector<Component*>& out);
  void Enable(Component& c);
  void Disable(Component& c);
  void RefreshActive(GameObject& go, std::vector<Component*>& becameActive,
                     std::vector<Component*>& becameInactive);
  void AddLive(Component& c);
  void RemoveLive(Component& c);
  GameObject* CloneNode(GameObject& src, Transform* parent, size_t children, CloneContext& ctx,
                        std::vector<std::pair<Component*, Component*>>& pairs, bool nested = false);
  void CopyClonedFields();
  void DestroyObjectNow(GameObject& go);
  void Recycle(GameObject& go);
  void DestroyComponentNow(Component& c);
  bool Resume(Routine& r);
  // True when a stop of `r`'s owner listed after `r` started ends it: the filter answers
  // nearly every routine inline, and only a hit searches the listed stops.
  bool StoppedByOwner(const Routine& r) const { return MaybeStopped(r) && ListedStopEnds(r); }
  bool ListedStopEnds(const Routine& r) const;
  // False when no stop listed is of `r`'s owner; true when one may be (the filter's answer).
  bool MaybeStopped(const Routine& r) const {
    const size_t bit = StopFilterBit(r.owner);
    return (_stopFilter[bit / 64] >> (bit % 64)) & 1u;
  }
  // Marks the owner stops listed from `_stopsFiltered` on in the filter.
  void FilterOwnerStops();
  void RunHook(HookList& list, void (Component::*hook)());
  // Wakes the timed parks of `hook` whose test fails now; before each walk of that hook.
  void WakeTimedParks(unsigned hook);

  bool _live;
  void CompactRoots() const;

  // Root objects in scene order; a removed root leaves a hole (null) until the list is next
  // read, so removing one of thousands costs no search and no shift.
  mutable std::vector<GameObject*> _roots;
  mutable size_t _rootHoles = 0;
  size_t _objectCount = 0;
  uint64_t _nextSequence = 1;
  // Live (enabled, active) components by the hooks their class takes, in hook order.
  HookList _fixedHooks, _updateHooks, _lateHooks, _pauseHooks;
  std::vector<Ref<Component>> _startQueue;
  std::vector<Ref<Object>> _destroyQueue;
  std::vector<Delayed> _delayed;
  std::vector<TimedPark> _timedParks;
  std::vector<Routine> _routines;
  uint32_t _nextRoutineId = 1;
  // Owners whose routines were stopped (disabled, destroyed, StopAllCoroutines) since the last
  // coroutine walk, each with its place in the count of stops; the walk ends the routines they
  // owned before, without a search at the stop and without reading an owner. A filter of bits
  // by owner lets most routines pass with one test.
  struct OwnerStop {
    const Component* owner;
    uint64_t seq;
  };
  std::vector<OwnerStop> _ownerStopList;
  uint64_t _stopCount = 0;
  static constexpr size_t STOP_FILTER_BITS = 1024;
  std::array<uint64_t, STOP_FILTER_BITS / 64> _stopFilter{};
  size_t _stopsFiltered = 0;
  static size_t StopFilterBit(const Component* owner) {
    const uint64_t a = reinterpret_cast<uintptr_t>(owner) >> 4;
    return static_cast<size_t>((a * 0x9E3779B97F4A7C15ull) >> 54) % STOP_FILTER_BITS;
  }
  // Reused storage, so warm frames that make and destroy objects allocate nothing.
  ScratchStack<Component*> _componentScratch;
  ScratchStack<Ref<Component>> _refScratch;
  std::vector<Ref<Component>> _startWork;
  std::vector<Ref<Object>> _destroyWork;
  CloneContext _cloneContext;
  std::vector<std::pair<Component*, Component*>> _clonePairs;
  // Recycled shells by the room of their child list (class 0 none, class c up to 8 * 2^(c-1)
  // children), so
  // an object that needs the room (planets, hulls with their effects) finds a shell that has it
  // and a small one does not take it away.
  static constexpr size_t SHELL_CLASSES = 7;
  std::array<std::vector<GameObject*>, SHELL_CLASSES> _shells;
  size_t _shellCount = 0;
  static size_t ShellClassOf(size_t children);
  GameObject* TakeShell(size_t children);
  void KeepShell(GameObject& go);
  // A full child list of `parent` takes a kept shell's larger one, handing its own to it.
  void MakeRoomForChild(Transform& parent);
  // Calls `fn(list, hook)` for each per-frame hook list named in `hooks` (HOOK_ bits), in
  // walk order.
  template <class Fn>
  void ForEachHookList(unsigned hooks, Fn&& fn);
  // Live instances per template, and the child room their removed copies had grown to; a
  // handful of entries, so a linear search serves.
  struct Instances {
    const Template* source;
    int live;
    size_t childRoom;
  };
  std::vector<Instances> _instances;
};

template <class T>
void Scene::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
  std::vector<const Transform*> stack;
  const std::vector<GameObject*>& all = roots();
  for (auto it = all.rbegin(); it != all.rend(); ++it) stack.push_back(&(*it)->transform());
  while (!stack.empty()) {
    const Transform* t = stack.back();
    stack.pop_back();
    const GameObject& go = t->gameObject();
    if (!includeInactive && !go.activeInHierarchy()) continue;
    go.GetComponents(out);
    for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
  }
}
