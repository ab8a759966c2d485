// Scene: owns every GameObject of one hierarchy and runs their lifecycle — creation and start
// batches in class-priority order, per-frame hook lists, coroutines and end-of-frame destruction.
//
// Template prototypes live in a scene made with `live = false`: their objects exist and can be
// cloned, but no hook of theirs ever runs.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Coroutine.h"
#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Scratch.h"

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

  const std::vector<GameObject*>& roots() const { return _roots; }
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
  /// Calls `fn(component)` for every live (enabled, active) component in update order.
  template <class Fn>
  void ForEachLive(Fn&& fn);

  /// Number of objects currently owned.
  size_t objectCount() const { return _objectCount; }

  // Used by GameObject, Component, Transform and Template.
  void Attach(GameObject& go);
  void Detach(GameObject& go);
  void OnParentChanged(GameObject& go);
  int RootIndex(const GameObject& go) const;
  void SetActive(GameObject& go, bool active);
  void SetEnabled(Component& c, bool enabled);
  Component* AddComponent(GameObject& go, Component* c);
  /// Makes an object that is not yet attached (template cloning); attach it with Attach().
  GameObject* NewDetachedObject(std::string_view name);
  /// Runs the creation and enable steps of everything active under `roots` as one batch.
  void ActivateBatch(std::span<GameObject* const> roots);
  void ActivateBatch(GameObject& root) {
    GameObject* r = &root;
    ActivateBatch(std::span<GameObject* const>(&r, 1));
  }
  /// Deep-copies `source` (of any scene) into this scene as a detached tree whose root will hang
  /// under `parent`; component fields are copied with references re-pointed inside the copy.
  GameObject* CloneTree(GameObject& source, Transform* parent);
  /// The same for several trees at once (copies into `out`, one per source); references between
  /// them are re-pointed too.
  void CloneTrees(std::span<GameObject* const> sources, Transform* parent,
                  std::span<GameObject*> out);
  /// Attaches detached trees made by CloneTree and runs their creation steps as one batch.
  void AttachTrees(std::span<GameObject* const> roots);
  uint32_t StartCoroutine(Component& owner, Coroutine routine);
  void StopCoroutine(uint32_t id);
  void StopCoroutines(const Component& owner);

 private:
  struct Routine {
    Coroutine::Handle handle;
    Ref<Component> owner;
    const Component* ownerRaw;
    uint32_t id;
    uint64_t frame;  // frame the current wait began in
    bool stopped;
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
  void CompactLive();
  GameObject* CloneNode(GameObject& src, Transform* parent, CloneContext& ctx,
                        std::vector<std::pair<Component*, Component*>>& pairs);
  void DestroyObjectNow(GameObject& go);
  void Recycle(GameObject& go);
  void DestroyComponentNow(Component& c);
  bool Resume(Routine& r);
  template <class Hook>
  void RunHook(Hook hook);

  bool _live;
  std::vector<GameObject*> _roots;
  size_t _objectCount = 0;
  uint64_t _nextSequence = 1;
  std::vector<Component*> _liveList;  // sorted by (priority, sequence); null holes while iterating
  std::vector<Component*> _liveAdds;
  std::vector<Component*> _liveAddsWork;  // _liveAdds being merged; kept for its storage
  int _iterating = 0;
  bool _liveHoles = false;
  std::vector<Ref<Component>> _startQueue;
  std::vector<Ref<Object>> _destroyQueue;
  std::vector<Delayed> _delayed;
  std::vector<Routine> _routines;
  uint32_t _nextRoutineId = 1;
  // Reused storage, so warm frames that make and destroy objects allocate nothing.
  ScratchStack<Component*> _componentScratch;
  ScratchStack<Ref<Component>> _refScratch;
  std::vector<Ref<Component>> _startWork;
  std::vector<Ref<Object>> _destroyWork;
  CloneContext _cloneContext;
  std::vector<std::pair<Component*, Component*>> _clonePairs;
  std::vector<GameObject*> _recycled;
};

template <class T>
void Scene::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
  std::vector<const Transform*> stack;
  for (auto it = _roots.rbegin(); it != _roots.rend(); ++it) stack.push_back(&(*it)->transform());
  while (!stack.empty()) {
    const Transform* t = stack.back();
    stack.pop_back();
    const GameObject& go = t->gameObject();
    if (!includeInactive && !go.activeInHierarchy()) continue;
    go.GetComponents(out);
    for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
  }
}

template <class Fn>
void Scene::ForEachLive(Fn&& fn) {
  ++_iterating;
  size_t n = _liveList.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = _liveList[i];
    if (c && c->_live && c->_started && !c->_destroyMarked) fn(*c);
  }
  if (--_iterating == 0) CompactLive();
}
