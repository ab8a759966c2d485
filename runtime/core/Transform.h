// Transform: an object's pose in its parent's space, and its place in the hierarchy.
//
// The world pose is computed through the parents on demand and kept: each transform remembers
// its world matrix, rotation and scale with the versions of its own pose and of its parent's
// world pose they were made from, so asking again costs a walk up the parents comparing
// numbers until something changed. The matrix is made only when a point is asked for, not for
// a rotation or scale. The figures are the ones the plain computation gives, bit for bit.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/core/Object.h"

class GameObject;

class Transform : public Object {
 public:
  explicit Transform(GameObject& owner) : _gameObject(&owner) {}
  ~Transform() override;

  GameObject& gameObject() const { return *_gameObject; }

  // Local pose, relative to the parent.
  const Vec3& localPosition() const { return _localPosition; }
  void SetLocalPosition(const Vec3& p) {
    _localPosition = p;
    Changed();
  }
  const Quat& localRotation() const { return _localRotation; }
  void SetLocalRotation(const Quat& q) {
    _localRotation = q;
    Changed();
  }
  const Vec3& localScale() const { return _localScale; }
  void SetLocalScale(const Vec3& s) {
    _localScale = s;
    Changed();
  }
  /// Local rotation as Euler angles in degrees.
  Vec3 localEulerAngles() const { return mathf::EulerAngles(_localRotation); }
  void SetLocalEulerAngles(const Vec3& e) {
    _localRotation = mathf::Euler(e);
    Changed();
  }

  // World pose, computed through the parents on demand.
  Vec3 position() const;
  void SetPosition(const Vec3& p);
  Quat rotation() const;
  void SetRotation(const Quat& q);
  Vec3 eulerAngles() const { return mathf::EulerAngles(rotation()); }
  void SetEulerAngles(const Vec3& e) { SetRotation(mathf::Euler(e)); }
  /// World scale, ignoring rotation shear (product of the local scales).
  Vec3 lossyScale() const;
  /// Sets position and rotation in world space in one call.
  void SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
  }

  Vec3 forward() const { return rotation() * mathf::FORWARD; }
  Vec3 right() const { return rotation() * mathf::RIGHT; }
  Vec3 up() const { return rotation() * mathf::UP; }
  /// Turns the transform so that forward points at `target` (world).
  void LookAt(const Vec3& target, const Vec3& up = mathf::UP);
  /// Moves by `delta` in world space.
  void Translate(const Vec3& delta) { SetPosition(position() + delta); }
  /// Rotates by Euler angles (degrees) about the local axes.
  void Rotate(const Vec3& euler) {
    _localRotation = _localRotation * mathf::Euler(euler);
    Changed();
  }

  const glm::mat4& localToWorldMatrix() const { return World().matrix; }
  /// Changes each time the world pose is recomputed (its own or a parent's pose was set): while
  /// it stays the same, every world figure of this transform reads as before. Builds no matrix.
  uint32_t worldVersion() const { return Pose().version; }
  Vec3 TransformPoint(const Vec3& local) const;
  /// TransformPoint's figures bit for bit, making no matrix: for a point asked once per pose (a
  /// collider's centre each physics step), where a made matrix would be read by nothing else.
  Vec3 PlacePoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  /// Makes sure `count` blocks for inverse matrices are free (taking slabs now), so a crowd
  /// whose parents first ask for one at a new peak takes no heap.
  static void ReserveInverses(size_t count);
  Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }

  // Hierarchy.
  Transform* parent() const { return _parent; }
  /// Re-parents; with `worldPositionStays` the world pose is kept, else the local pose is.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(_children.size()); }
  Transform* GetChild(int i) const { return _children[i]; }
  const std::vector<Transform*>& children() const { return _children; }
  /// Makes room for `count` children up front, so attaching them later takes no heap; the
  /// hierarchy itself does not change.
  void ReserveChildren(size_t count) { _children.reserve(count); }
  /// Direct or deeper child by path ("Turret/FirePoint"), or nullptr.
  Transform* Find(std::string_view path) const;
  /// Root of the hierarchy this transform is in.
  Transform* root();
  /// Position among the parent's children.
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  bool IsChildOf(const Transform* ancestor) const;

 private:
  friend class Scene;
  // The world pose as last computed, and what it was computed from.
  // What every pose check reads comes first, next to the local pose, so a check touches
  // fewer cache lines; the matrices, read less often, come last.
  struct WorldPose {
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    uint32_t version = 0;         // bumped each time the pose is recomputed
    uint32_t localVersion = ~0u;  // _localVersion it was made from
    uint32_t parentVersion = 0;   // the parent's version it was made from
    const Transform* parent = nullptr;
    glm::mat4 matrix{1};  // made on first use after each change
  };
  /// The local pose changed: the cached world pose of this transform and those below it is
  /// recomputed when next asked.
  void Changed() { ++_localVersion; }
  /// The world rotation and scale brought up to date; the matrices may still be stale. A hull
  /// that turns every frame is asked its heading far more often than its matrix.
  const WorldPose& Pose() const;
  /// The whole world pose, matrix included.
  const WorldPose& World() const;
  // The first three rows of the world matrix's columns.
  struct Columns {
    Vec3 x, y, z, t;
  };
  /// The world matrix's columns as its product gives them, but for the sign of zero entries,
  /// making no matrix; expects Pose() brought up to date.
  void WorldColumns(Columns& out) const;

  GameObject* _gameObject;
  Transform* _parent = nullptr;
  std::vector<Transform*> _children;
  Vec3 _localPosition{0};
  Quat _localRotation{1, 0, 0, 0};
  Vec3 _localScale{1};
  uint32_t _localVersion = 0;
  // Whether the world pose's matrix and the inverse are up to date; kept beside the local pose,
  // where they fill what would be padding before the world pose.
  mutable bool _matrixMade = false;
  mutable bool _inverseMade = false;
  mutable WorldPose _world;
  // The inverse of the world matrix, made on first use after each change. Only parents whose
  // children are placed in world space ask for it, so it lives in a block of its own, taken at
  // the first ask and kept while the transform lives.
  mutable glm::mat4* _inverse = nullptr;
};
