#include "runtime/core/Scene.h"

#include <algorithm>

#include "runtime/core/FetchAhead.h"
#include "runtime/core/Log.h"
#include "runtime/core/Time.h"

namespace {
int PriorityOf(const Component* c) {
  return c ? c->GetType().priority : 0;
}
int PriorityOf(const Ref<Component>& c) {
  return PriorityOf(c.Get());
}

// Stable and allocation-free (std::stable_sort takes a heap buffer); batches are small.
template <class T>
void SortByPriority(std::vector<T>& list) {
  for (size_t i = 1; i < list.size(); ++i) {
    T item = list[i];
    int p = PriorityOf(item);
    size_t j = i;
    for (; j > 0 && PriorityOf(list[j - 1]) > p; --j) list[j] = list[j - 1];
    list[j] = item;
  }
}

// Destroyed objects keep their storage (component and child lists included) for reuse, up to
// this many per scene.
constexpr size_t MAX_RECYCLED_OBJECTS = 16384;
// Component and child slots, and name characters, a new object starts with.
constexpr size_t SHELL_COMPONENTS = 6;
constexpr size_t SHELL_CHILDREN = 8;
constexpr size_t SHELL_NAME = 31;
// Timed parks, and owner stops between two coroutine walks, a live scene has room for before
// its lists grow.
constexpr size_t TIMED_PARK_ROOM = 1024;
constexpr size_t OWNER_STOP_ROOM = 1024;
// Shells a recycling class has room for before its list grows.
constexpr size_t SHELL_LIST_ROOM = 1024;
}  // namespace

Scene::Scene(bool live) : _live(live) {
  // A crowd's timed parks (its detectors between scans) and a frame's owner stops find room
  // without the heap mid-game.
  if (live) {
    _timedParks.reserve(TIMED_PARK_ROOM);
    _ownerStopList.reserve(OWNER_STOP_ROOM);
  }
}

Scene::~Scene() {
  Clear();
  ReleaseShells();
}

GameObject* Scene::CreateGameObject(std::string_view name, Transform* parent) {
  GameObject* go = NewDetachedObject(name);
  go->_transform._parent = parent;
  Attach(*go);
  OnParentChanged(*go);
  return go;
}

GameObject* Scene::NewDetachedObject(std::string_view name, size_t children, bool leaf) {
  GameObject* go = TakeShell(leaf ? 0 : std::max<size_t>(children, 1));
  if (go) {
    go->AcquireHandle();
    go->_transform.AcquireHandle();
  } else {
    go = NewShell(leaf);
  }
  // Made at the size needed in one step: growing child by child would take the heap each time.
  // An object that may have children keeps a typical one's room even in a leaf's shell.
  const size_t room = leaf ? children : std::max(children, SHELL_CHILDREN);
  if (go->_transform._children.capacity() < room) go->_transform._children.reserve(room);
  go->name = name;
  ++_objectCount;
  return go;
}

GameObject* Scene::NewShell(bool leaf) {
  auto* go = new GameObject(*this);
  // Room for a typical object, so a shell recycled for another template rarely has to grow. A
  // template's leaf (most of a crowd's objects: a hull's body, a bar's fill) gets no child
  // list: its shell is filed apart, and objects that may have children do not take it while a
  // roomier one is kept.
  go->_components.reserve(SHELL_COMPONENTS);
  if (!leaf) go->_transform._children.reserve(SHELL_CHILDREN);
  go->name.reserve(SHELL_NAME);  // room for a template's name and "(Clone)"
  return go;
}

void Scene::ReserveShells(size_t count, size_t children) {
  const size_t room = std::max(children, SHELL_CHILDREN);
  // Every class's list gets its room now: the first shell filed into a class mid-game (a
  // roomy list handed on by MakeRoomForChild) would take the heap for it.
  for (std::vector<GameObject*>& list : _shells)
    if (list.capacity() < SHELL_LIST_ROOM) list.reserve(SHELL_LIST_ROOM);
  std::vector<GameObject*>& shells = _shells[ShellClassOf(room)];
  count = std::min(count, MAX_RECYCLED_OBJECTS);
  shells.reserve(count);
  while (shells.size() < count && _shellCount < MAX_RECYCLED_OBJECTS) {
    GameObject* go = NewShell();
    go->_transform._children.reserve(room);
    go->ReleaseHandle();
    go->_transform.ReleaseHandle();
    KeepShell(*go);
  }
}

void Scene::ReleaseShells() {
  for (std::vector<GameObject*>& shells : _shells) {
    for (GameObject* shell : shells) delete shell;
    shells.clear();
  }
  _shellCount = 0;
}

// 0 for no child room (a leaf's shell), 1 up to SHELL_CHILDREN children, then one class per
// doubling.
size_t Scene::ShellClassOf(size_t children) {
  if (children == 0) return 0;
  size_t c = 1;
  for (size_t room = SHELL_CHILDREN; children > room && c + 1 < SHELL_CLASSES; room *= 2) ++c;
  return c;
}

GameObject* Scene::TakeShell(size_t children) {
  if (_shellCount == 0) return nullptr;
  const size_t need = ShellClassOf(children);
  std::vector<GameObject*>* from = nullptr;
  // A shell of the needed class may still be a little short (a few looks find one that is
  // not); one of a larger class never is; failing both, the largest smaller one grows once.
  std::vector<GameObject*>& own = _shells[need];
  for (size_t i = own.size(), looks = 0; i-- > 0 && looks < 8; ++looks)
    if (own[i]->_transform._children.capacity() >= children) {
      std::swap(own[i], own.back());
      from = &own;
      break;
    }
  for (size_t c = need + 1; !from && c < SHELL_CLASSES; ++c)
    if (!_shells[c].empty()) from = &_shells[c];
  for (size_t c = need + 1; !from && c-- > 0;)
    if (!_shells[c].empty()) from = &_shells[c];
  GameObject* go = from->back();
  from->pop_back();
  --_shellCount;
  return go;
}

void Scene::KeepShell(GameObject& go) {
  std::vector<GameObject*>& shells = _shells[ShellClassOf(go._transform._children.capacity())];
  // Room for a crowd's worth at once, so keeping shells rarely grows the list.
  if (shells.capacity() == 0) shells.reserve(SHELL_LIST_ROOM);
  shells.push_back(&go);
  ++_shellCount;
}

// A child hung under an object for a moment (a dying hull's burst, moved to the world at once)
// would grow a full list for good; a kept shell's roomier list serves instead, and the shell
// keeps the smaller one, so the heap is not asked and no storage is added.
void Scene::MakeRoomForChild(Transform& parent) {
  std::vector<Transform*>& kids = parent._children;
  if (kids.size() < kids.capacity() || _shellCount == 0) return;
  const size_t need = kids.size() + 1;
  for (size_t c = ShellClassOf(need); c < SHELL_CLASSES; ++c) {
    std::vector<GameObject*>& shells = _shells[c];
    for (size_t i = shells.size(), looks = 0; i-- > 0 && looks < 8; ++looks) {
      std::vector<Transform*>& roomy = shells[i]->_transform._children;
      if (roomy.capacity() < need) continue;
      roomy.assign(kids.begin(), kids.end());
      kids.clear();
      kids.swap(roomy);
      GameObject* shell = shells[i];
      shells[i] = shells.back();
      shells.pop_back();
      --_shellCount;
      KeepShell(*shell);  // filed again by its smaller list
      return;
    }
  }
}

// Takes an object that was removed from the hierarchy apart for reuse: its handles read as none
// from now on, exactly as if it had been deleted.
void Scene::Recycle(GameObject& go) {
  for (Component* c : go._components) {
    RecycleFields(*c);  // its lists' buffers serve the next copies
    delete c;
  }
  if (_shellCount >= MAX_RECYCLED_OBJECTS) {
    go._components.clear();
    delete &go;
    return;
  }
  go.ReleaseHandle();
  go._transform.ReleaseHandle();
  go._components.clear();
  go.layer = 0;
  go._template = nullptr;
  go._rootIndex = -1;
  go._activeSelf = true;
  go._activeInHierarchy = false;
  go._destroyMarked = false;
  Transform& t = go._transform;
  t._parent = nullptr;
  t._children.clear();
  t._localPosition = Vec3(0);
  t._localRotation = Quat(1, 0, 0, 0);
  t._localScale = Vec3(1);
  t.Changed();
  KeepShell(go);
}

void Scene::Attach(GameObject& go) {
  Transform* p = go._transform._parent;
  if (p) {
    MakeRoomForChild(*p);
    p->_children.push_back(&go._transform);
  } else {
    go._rootIndex = static_cast<int>(_roots.size());
    _roots.push_back(&go);
  }
}

void Scene::Detach(GameObject& go) {
  Transform* p = go._transform._parent;
  if (p) {
    auto& c = p->_children;
    c.erase(std::remove(c.begin(), c.end(), &go._transform), c.end());
    return;
  }
  const int i = go._rootIndex;
  if (i < 0 || i >= static_cast<int>(_roots.size()) || _roots[static_cast<size_t>(i)] != &go)
    return;
  go._rootIndex = -1;
  _roots[static_cast<size_t>(i)] = nullptr;
  ++_rootHoles;
  // The last roots (teardown goes from the back) leave no hole.
  while (!_roots.empty() && !_roots.back()) {
    _roots.pop_back();
    --_rootHoles;
  }
  // A run that never reads the list still squeezes it once holes are most of it.
  if (_rootHoles > 64 && _rootHoles * 2 > _roots.size()) CompactRoots();
}

void Scene::CompactRoots() const {
  if (!_rootHoles) return;
  size_t kept = 0;
  for (GameObject* go : _roots) {
    if (!go) continue;
    go->_rootIndex = static_cast<int>(kept);
    _roots[kept++] = go;
  }
  _roots.resize(kept);
  _rootHoles = 0;
}

int Scene::RootIndex(const GameObject& go) const {
  CompactRoots();
  const int i = go._rootIndex;
  return i >= 0 && i < static_cast<int>(_roots.size()) && _roots[static_cast<size_t>(i)] == &go
             ? i
             : -1;
}

void Scene::OnParentChanged(GameObject& go) {
  auto on = _componentScratch.Acquire();
  auto off = _componentScratch.Acquire();
  RefreshActive(go, on.list, off.list);
  for (Component* c : off.list) Disable(*c);
  if (!on.list.empty()) ActivateBatch(go);
}

// Recomputes activeInHierarchy under `go` and lists components whose object state changed.
void Scene::RefreshActive(GameObject& go, std::vector<Component*>& becameActive,
                          std::vector<Component*>& becameInactive) {
  Transform* p = go._transform._parent;
  bool active = go._activeSelf && (!p || p->_gameObject->_activeInHierarchy);
  if (active != go._activeInHierarchy) {
    go._activeInHierarchy = active;
    for (Component* c : go._components) (active ? becameActive : becameInactive).push_back(c);
  }
  for (Transform* child : go._transform._children)
    RefreshActive(*child->_gameObject, becameActive, becameInactive);
}

void Scene::SetActive(GameObject& go, bool active) {
  if (go._activeSelf == active) return;
  go._activeSelf = active;
  auto on = _componentScratch.Acquire();
  auto off = _componentScratch.Acquire();
  RefreshActive(go, on.list, off.list);
  for (Component* c : off.list) Disable(*c);
  if (!on.list.empty()) ActivateBatch(go);
}

void Scene::CollectBatch(GameObject& go, std::vector<Component*>& out) {
  if (!go._activeInHierarchy) return;
  for (Component* c : go._components) out.push_back(c);
  for (Transform* child : go._transform._children) CollectBatch(*child->_gameObject, out);
}

void Scene::ActivateBatch(std::span<GameObject* const> roots) {
  if (!_live) return;
  auto lease = _refScratch.Acquire();
  std::vector<Ref<Component>>& batch = lease.list;
  {
    auto raw = _componentScratch.Acquire();
    for (GameObject* root : roots) CollectBatch(*root, raw.list);
    SortByPriority(raw.list);
    batch.assign(raw.list.begin(), raw.list.end());
  }
  // Each component's creation step is followed by its enable step, in priority order; start steps
  // wait for the next start phase, so every creation step of the batch precedes every start step.
  for (Ref<Component>& ref : batch) {
    Component* c = ref.Get();
    if (!c || c->_created || c->_destroyMarked || !c->_gameObject->_activeInHierarchy) continue;
    c->_created = true;
    c->OnCreate();
    if (ref && c->_enabled && !c->_destroyMarked && c->_gameObject->_activeInHierarchy) Enable(*c);
  }
  for (Ref<Component>& ref : batch) {
    Component* c = ref.Get();
    if (c && c->_created && c->_enabled && !c->_destroyMarked &&
        c->_gameObject->_activeInHierarchy && !c->_live)
      Enable(*c);
  }
}

GameObject* Scene::CloneNode(GameObject& src, Transform* parent, size_t children, CloneContext& ctx,
                             std::vector<std::pair<Component*, Component*>>& pairs, bool nested) {
  // A node below the copy's root that has no children in its source is a leaf: nothing hangs
  // objects under a template's inner parts (effects and bursts go under roots and hulls, which
  // have children), so it needs no child room.
  const size_t kids = src._transform._children.size();
  const bool leaf = nested && kids == 0 && children == 0;
  GameObject* go = NewDetachedObject(src.name, std::max(children, kids), leaf);
  go->layer = src.layer;
  go->_activeSelf = src._activeSelf;
  Transform& t = go->_transform;
  t._localPosition = src._transform._localPosition;
  t._localRotation = src._transform._localRotation;
  t._localScale = src._transform._localScale;
  t.Changed();
  t._parent = parent;
  ctx.Add(&src, go);
  ctx.Add(&src._transform, &t);
  for (Component* c : src._components) {
    Component* copy = c->GetType().create();
    copy->_enabled = c->_enabled;
    AddComponent(*go, copy);
    ctx.Add(c, copy);
    pairs.emplace_back(copy, c);
  }
  for (Transform* child : src._transform._children) {
    GameObject* cc = CloneNode(*child->_gameObject, &t, 0, ctx, pairs, true);
    t._children.push_back(&cc->_transform);
  }
  return go;
}

GameObject* Scene::CloneTree(GameObject& source, Transform* parent, size_t rootChildren) {
  CloneContext& ctx = _cloneContext;
  ctx.Clear();
  _clonePairs.clear();
  GameObject* out = CloneNode(source, parent, rootChildren, ctx, _clonePairs);
  CopyClonedFields();
  return out;
}

void Scene::CloneTrees(std::span<GameObject* const> sources, Transform* parent,
                       std::span<GameObject*> out) {
  // Copying fields runs no hook, so cloning never nests and one scratch map serves.
  CloneContext& ctx = _cloneContext;
  auto& pairs = _clonePairs;
  ctx.Clear();
  pairs.clear();
  for (size_t i = 0; i < sources.size(); ++i)
    out[i] = CloneNode(*sources[i], parent, 0, ctx, pairs);
  CopyClonedFields();
}

void Scene::CopyClonedFields() {
  // Fields are copied once every tree exists, so references between them find their copies.
  CloneContext& ctx = _cloneContext;
  ctx.Seal();
  for (auto& [copy, src] : _clonePairs) {
    CopyFields(*copy, *src, ctx);
    ReuseKeptStorage(*copy);
  }
  _clonePairs.clear();
}

void Scene::AttachTrees(std::span<GameObject* const> roots) {
  auto on = _componentScratch.Acquire();
  auto off = _componentScratch.Acquire();
  for (GameObject* r : roots) {
    Attach(*r);
    RefreshActive(*r, on.list, off.list);
  }
  if (!on.list.empty()) ActivateBatch(roots);
}

void Scene::Enable(Component& c) {
  if (c._live) return;
  c._live = true;
  AddLive(c);
  if (!c._started && !c._startQueued) {
    c._startQueued = true;
    _startQueue.emplace_back(&c);
  }
  c.OnEnable();
}

void Scene::Disable(Component& c) {
  if (!c._live) return;
  c._live = false;
  RemoveLive(c);
  StopCoroutines(c);
  c.OnDisable();
}

void Scene::SetEnabled(Component& c, bool enabled) {
  if (c._enabled == enabled) return;
  c._enabled = enabled;
  if (!_live) return;
  if (!enabled) {
    Disable(c);
  } else if (c._gameObject->_activeInHierarchy && !c._destroyMarked) {
    if (!c._created) {
      c._created = true;
      c.OnCreate();
    }
    Enable(c);
  }
}

Component* Scene::AddComponent(GameObject& go, Component* c) {
  c->_gameObject = &go;
  c->_sequence = _nextSequence++;
  go._components.push_back(c);
  if (_live && go._activeInHierarchy) {
    Ref<Component> ref(c);
    c->_created = true;
    c->OnCreate();
    if (ref && c->_enabled && !c->_destroyMarked && go._activeInHierarchy) Enable(*c);
  }
  return c;
}

template <class Fn>
void Scene::ForEachHookList(unsigned hooks, Fn&& fn) {
  if (hooks & HOOK_FIXED_UPDATE) fn(_fixedHooks, HOOK_FIXED_UPDATE);
  if (hooks & HOOK_UPDATE) fn(_updateHooks, HOOK_UPDATE);
  if (hooks & HOOK_LATE_UPDATE) fn(_lateHooks, HOOK_LATE_UPDATE);
  if (hooks & HOOK_PAUSE) fn(_pauseHooks, HOOK_PAUSE);
}

void Scene::ReserveHookRoom() {
  ForEachHookList(HOOK_ALL, [](HookList& list, unsigned) { list.ReserveTwice(); });
}

// Components sit only in the lists of the hooks their class takes, so a frame walks the shots'
// and enemies' few busy components rather than every component of the scene.
void Scene::AddLive(Component& c) {
  const ComponentType& type = c.GetType();
  ForEachHookList(type.HooksOf(c) & ~static_cast<unsigned>(c._leftHooks),
                  [&](HookList& list, unsigned) { list.Add(c, type.priority, c._sequence); });
}

void Scene::RemoveLive(Component& c) {
  if (c._parkedHooks) ++c._parkStamp;
  c._parkedHooks = 0;  // its entries go; a new enabling lists it awake
  const ComponentType& type = c.GetType();
  ForEachHookList(type.HooksOf(c),
                  [&](HookList& list, unsigned) { list.Remove(c, type.priority, c._sequence); });
}

void Scene::LeaveHooks(Component& c, unsigned hooks) {
  hooks &= c.GetType().HooksOf(c) & ~static_cast<unsigned>(c._leftHooks);
  c._leftHooks = static_cast<uint8_t>(c._leftHooks | hooks);
  c._parkedHooks = static_cast<uint8_t>(c._parkedHooks & ~hooks);
  if (!c._live) return;
  // A removal inside a walk leaves a hole the walk skips, so this is safe from a hook itself.
  const ComponentType& type = c.GetType();
  ForEachHookList(hooks,
                  [&](HookList& list, unsigned) { list.Remove(c, type.priority, c._sequence); });
}

void Scene::ParkHooks(Component& c, unsigned hooks) {
  if (!c._live) return;
  if (c._parkedHooks & hooks) ++c._parkStamp;  // parked again: no timed wake any more
  hooks &= c.GetType().HooksOf(c) & ~static_cast<unsigned>(c._leftHooks | c._parkedHooks);
  const ComponentType& type = c.GetType();
  ForEachHookList(hooks, [&](HookList& list, unsigned hook) {
    // An entry still waiting to be added (enabled during this walk) stays awake.
    if (list.Park(c, type.priority, c._sequence, true))
      c._parkedHooks = static_cast<uint8_t>(c._parkedHooks | hook);
  });
}

void Scene::ParkHooksFor(Component& c, unsigned hook, float since, float period) {
  const uint8_t before = c._parkedHooks;
  ParkHooks(c, hook);
  if (c._parkedHooks == before) return;  // not listed, or parked already
  ++c._parkStamp;
  _timedParks.push_back({Ref<Component>(&c), since, period, c._parkStamp,
                         static_cast<uint8_t>(c._parkedHooks & ~before)});
}

void Scene::WakeTimedParks(unsigned hook) {
  if (_timedParks.empty()) return;
  const float now = Time::time();
  for (size_t i = 0; i < _timedParks.size();) {
    TimedPark& p = _timedParks[i];
    if (!(p.hook & hook) || now - p.since < p.period) {
      ++i;
      continue;
    }
    Component* c = p.owner.Get();
    // A stamp that moved since: woken, disabled or parked again after this record was made.
    if (c && c->_parkStamp == p.stamp) WakeHooks(*c, p.hook);
    p = _timedParks.back();  // the order of wakes before a walk does not matter
    _timedParks.pop_back();
  }
}

void Scene::WakeHooks(Component& c, unsigned hooks) {
  hooks &= c._parkedHooks;
  if (hooks) ++c._parkStamp;
  const ComponentType& type = c.GetType();
  ForEachHookList(
      hooks, [&](HookList& list, unsigned) { list.Park(c, type.priority, c._sequence, false); });
  c._parkedHooks = static_cast<uint8_t>(c._parkedHooks & ~hooks);
}

void Scene::RunHook(HookList& list, void (Component::*hook)()) {
  list.ForEach(
      [hook](Component& c) {
        if (c._live && c._started && !c._destroyMarked) (c.*hook)();
      },
      [](Component& c) {
        // Most hooks read their own fields past the first line and their object's pose (the
        // local pose and the kept world rotation and scale span three lines).
        __builtin_prefetch(reinterpret_cast<const char*>(&c) + 64);
        const Transform& t = c._gameObject->_transform;
        FetchLines(&t, 3 * 64);
      });
}

void Scene::RunPendingStarts() {
  // Objects made by start steps are started in the same phase, a bounded number of rounds.
  for (int round = 0; round < 16 && !_startQueue.empty(); ++round) {
    std::vector<Ref<Component>>& queue = _startWork;
    queue.swap(_startQueue);
    SortByPriority(queue);
    for (Ref<Component>& ref : queue) {
      Component* c = ref.Get();
      if (!c) continue;
      c->_startQueued = false;
      if (c->_started || c->_destroyMarked) continue;
      if (!c->_live) continue;  // started when next enabled
      c->_started = true;
      c->OnStart();
    }
    queue.clear();
  }
}

void Scene::FixedUpdate() {
  WakeTimedParks(HOOK_FIXED_UPDATE);
  RunHook(_fixedHooks, &Component::OnFixedUpdate);
}
void Scene::Update() {
  WakeTimedParks(HOOK_UPDATE);
  RunHook(_updateHooks, &Component::OnUpdate);
}
void Scene::LateUpdate() {
  WakeTimedParks(HOOK_LATE_UPDATE);
  RunHook(_lateHooks, &Component::OnLateUpdate);
}

void Scene::BroadcastPause(bool paused) {
  _pauseHooks.ForEach([paused](Component& c) {
    if (c._live) c.OnApplicationPause(paused);
  });
}

void Scene::BroadcastQuit() {
  std::vector<Component*> all;
  for (GameObject* root : roots()) CollectBatch(*root, all);
  std::vector<Ref<Component>> refs(all.begin(), all.end());
  for (Ref<Component>& r : refs)
    if (r && r->_created) r->OnApplicationQuit();
}

uint32_t Scene::StartCoroutine(Component& owner, Coroutine routine) {
  if (!routine) return 0;
  if (!owner._live) {
    Log::Warning("coroutine: '" + owner.name() + "' is inactive; the routine was not started");
    return 0;
  }
  // Stamped with the running frame, so its first wait starts counting on the next frame.
  owner._hasRoutines = true;
  Routine r{routine.Release(), &owner, _stopCount, _nextRoutineId++, Time::frameCount(), false};
  if (!Resume(r)) return 0;
  _routines.push_back(r);
  return r.id;
}

// Runs the routine to its next wait; false once it has finished (its frame is then freed).
bool Scene::Resume(Routine& r) {
  r.handle.resume();
  if (r.handle.done()) {
    r.handle.destroy();
    return false;
  }
  r.frame = Time::frameCount();
  const Coroutine::promise_type& p = r.handle.promise();
  r.wait = p.wait;
  r.remaining = p.remaining;
  return true;
}

void Scene::StopCoroutine(uint32_t id) {
  for (Routine& r : _routines)
    if (r.id == id) r.stopped = true;
}

void Scene::StopCoroutines(Component& owner) {
  // No search: the owner's routines started before this stop end at the walk's next visit.
  if (owner._hasRoutines) _ownerStopList.push_back({&owner, ++_stopCount});
}

void Scene::FilterOwnerStops() {
  for (; _stopsFiltered < _ownerStopList.size(); ++_stopsFiltered) {
    const size_t bit = StopFilterBit(_ownerStopList[_stopsFiltered].owner);
    _stopFilter[bit / 64] |= uint64_t{1} << (bit % 64);
  }
}

bool Scene::ListedStopEnds(const Routine& r) const {
  for (const OwnerStop& s : _ownerStopList)
    if (s.owner == r.owner && s.seq > r.since) return true;
  return false;
}

void Scene::RunCoroutines(double scaledDt, double realDt, uint64_t frame) {
  // A routine's own frame lies on the heap and is only touched when it has a condition to ask
  // (fetched ahead) or goes on; the walk reads its records and the stops listed since the last.
  _stopFilter.fill(0);
  _stopsFiltered = 0;
  FilterOwnerStops();
  const size_t stopsBefore = _ownerStopList.size();
  size_t n = _routines.size();
  for (size_t i = 0; i < n; ++i) {
    if (i + FETCH_FAR < n) {
      const Routine& far = _routines[i + FETCH_FAR];
      if (far.wait == Coroutine::WaitKind::Until) __builtin_prefetch(far.handle.address());
    }
    Routine& r = _routines[i];
    if (r.stopped) continue;
    // Stops made by routines resumed earlier in this walk count for the later ones.
    if (_stopsFiltered != _ownerStopList.size()) FilterOwnerStops();
    if (StoppedByOwner(r)) {
      r.stopped = true;  // for good: a stop is never undone
      continue;
    }
    if (r.frame == frame) continue;  // its wait began this frame
    bool ready = false;
    switch (r.wait) {
      case Coroutine::WaitKind::Scaled:
        r.remaining -= scaledDt;
        ready = r.remaining <= 1e-9;
        break;
      case Coroutine::WaitKind::Realtime:
        r.remaining -= realDt;
        ready = r.remaining <= 1e-9;
        break;
      case Coroutine::WaitKind::Until: {
        const auto& until = r.handle.promise().until;
        ready = !until || until();
        break;
      }
      default:
        ready = true;
    }
    if (!ready) continue;
    Routine copy = r;  // resuming may start routines and grow the list
    if (!Resume(copy)) {
      _routines[i].handle = nullptr;
      _routines[i].stopped = true;
    } else {
      _routines[i].frame = copy.frame;
      _routines[i].wait = copy.wait;
      _routines[i].remaining = copy.remaining;
    }
  }
  // Free the frames of routines that ended or whose owner was stopped. Every routine was held
  // against the stops listed when it was visited (those started since came after them), so
  // unless routines stopped owners during the walk, the flag alone tells.
  FilterOwnerStops();
  const bool stoppedSince = _ownerStopList.size() != stopsBefore;
  auto dead = [this, stoppedSince](Routine& r) {
    if (!r.stopped && !(stoppedSince && StoppedByOwner(r))) return false;
    if (r.handle) r.handle.destroy();
    return true;
  };
  _routines.erase(std::remove_if(_routines.begin(), _routines.end(), dead), _routines.end());
  // Every routine listed now started after these stops or was held against them.
  _ownerStopList.clear();
}

void Scene::Destroy(Object* target, float delay) {
  if (!target) return;
  if (delay > 0) {
    _delayed.push_back({Ref<Object>(target), delay});
    return;
  }
  if (auto* go = dynamic_cast<GameObject*>(target)) {
    if (go->_destroyMarked) return;
    go->_destroyMarked = true;
  } else if (auto* c = dynamic_cast<Component*>(target)) {
    if (c->_destroyMarked) return;
    c->_destroyMarked = true;
  } else {
    return;  // a Transform goes with its object
  }
  _destroyQueue.emplace_back(target);
}

void Scene::EndOfFrame(double scaledDt) {
  // One pass that keeps the waiting ones in order: erasing each due one shifted the rest (a
  // pickup's lifetime and a wreck's linger wait here, hundreds at once). Destroy without a delay
  // adds nothing to this list.
  size_t kept = 0;
  for (size_t i = 0; i < _delayed.size(); ++i) {
    Delayed& d = _delayed[i];
    d.remaining -= scaledDt;
    if (!d.target || d.remaining <= 1e-9) {
      if (Object* t = d.target.Get()) Destroy(t, 0);
      continue;
    }
    if (kept != i) _delayed[kept] = d;
    ++kept;
  }
  _delayed.erase(_delayed.begin() + static_cast<std::ptrdiff_t>(kept), _delayed.end());
  // OnDestroy hooks may destroy more; keep going until the queue is empty.
  while (!_destroyQueue.empty()) {
    std::vector<Ref<Object>>& queue = _destroyWork;
    queue.swap(_destroyQueue);
    for (Ref<Object>& ref : queue) {
      Object* o = ref.Get();
      if (!o) continue;
      if (auto* go = dynamic_cast<GameObject*>(o))
        DestroyObjectNow(*go);
      else if (auto* c = dynamic_cast<Component*>(o))
        DestroyComponentNow(*c);
    }
    queue.clear();
  }
}

void Scene::DestroyImmediate(Object* target) {
  if (auto* go = dynamic_cast<GameObject*>(target))
    DestroyObjectNow(*go);
  else if (auto* c = dynamic_cast<Component*>(target))
    DestroyComponentNow(*c);
}

void Scene::DestroyObjectNow(GameObject& go) {
  go._destroyMarked = true;
  // Children first, last child first.
  while (!go._transform._children.empty())
    DestroyObjectNow(*go._transform._children.back()->_gameObject);
  for (Component* c : go._components) {
    c->_destroyMarked = true;
    if (_live) Disable(*c);
  }
  for (Component* c : go._components)
    if (_live && c->_created) c->OnDestroy();
  if (go._template) {
    for (Instances& i : _instances)
      if (i.source == go._template) {
        --i.live;
        i.childRoom = std::max(i.childRoom, go._transform._children.capacity());
      }
  }
  Detach(go);
  go._transform._parent = nullptr;
  --_objectCount;
  Recycle(go);
}

void Scene::DestroyComponentNow(Component& c) {
  GameObject& go = *c._gameObject;
  c._destroyMarked = true;
  if (_live) {
    Disable(c);
    if (c._created) c.OnDestroy();
  }
  auto& list = go._components;
  list.erase(std::remove(list.begin(), list.end(), &c), list.end());
  RecycleFields(c);
  delete &c;
}

void Scene::Clear() {
  CompactRoots();
  while (!_roots.empty()) DestroyObjectNow(*_roots.back());
  _destroyQueue.clear();
  _delayed.clear();
  _timedParks.clear();
  _startQueue.clear();
  for (Routine& r : _routines)
    if (r.handle) r.handle.destroy();
  _routines.clear();
  _ownerStopList.clear();
}

void Scene::CountInstance(GameObject& go) {
  if (!go._template) return;
  for (Instances& i : _instances)
    if (i.source == go._template) {
      ++i.live;
      return;
    }
  _instances.push_back({go._template, 1, 0});
}

int Scene::InstanceCount(const Template& t) const {
  for (const Instances& i : _instances)
    if (i.source == &t) return i.live;
  return 0;
}

size_t Scene::ChildRoomOf(const Template& t) const {
  for (const Instances& i : _instances)
    if (i.source == &t) return i.childRoom;
  return 0;
}

GameObject* Scene::Find(std::string_view name) const {
  std::vector<const Transform*> stack;
  const std::vector<GameObject*>& all = roots();
  for (auto it = all.rbegin(); it != all.rend(); ++it) stack.push_back(&(*it)->transform());
  while (!stack.empty()) {
    const Transform* t = stack.back();
    stack.pop_back();
    if (t->gameObject().name == name) return &const_cast<Transform*>(t)->gameObject();
    for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

GameObject* Scene::FindPath(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (GameObject* root : roots()) {
    if (root->name != first) continue;
    if (slash == std::string_view::npos) return root;
    if (Transform* t = root->transform().Find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}
