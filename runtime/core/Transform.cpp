#include "runtime/core/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "runtime/core/GameObject.h"
#include "runtime/core/Scene.h"

const Transform::WorldPose& Transform::Pose() const {
  WorldPose& w = _world;
  const WorldPose* up = _parent ? &_parent->Pose() : nullptr;
  if (w.localVersion == _localVersion && w.parent == _parent &&
      (!up || w.parentVersion == up->version))
    return w;
  w.rotation = up ? up->rotation * _localRotation : _localRotation;
  w.scale = up ? up->scale * _localScale : _localScale;
  w.localVersion = _localVersion;
  w.parent = _parent;
  w.parentVersion = up ? up->version : 0;
  w.matrixMade = false;
  w.inverseMade = false;
  ++w.version;
  return w;
}

const Transform::WorldPose& Transform::World() const {
  Pose();
  WorldPose& w = _world;
  if (w.matrixMade) return w;
  // Made from the same local pose and parent matrix as the pose just checked: a change to
  // either bumps a version and clears the flag first.
  glm::mat4 local = glm::translate(glm::mat4(1), _localPosition) * glm::mat4_cast(_localRotation) *
                    glm::scale(glm::mat4(1), _localScale);
  w.matrix = _parent ? _parent->World().matrix * local : local;
  w.matrixMade = true;
  return w;
}

Vec3 Transform::position() const {
  return _parent ? _parent->TransformPoint(_localPosition) : _localPosition;
}

void Transform::SetPosition(const Vec3& p) {
  _localPosition = _parent ? _parent->InverseTransformPoint(p) : p;
  Changed();
}

Quat Transform::rotation() const {
  return _parent ? Pose().rotation : _localRotation;
}

void Transform::SetRotation(const Quat& q) {
  _localRotation = _parent ? glm::normalize(glm::inverse(_parent->rotation()) * q) : q;
  Changed();
}

Vec3 Transform::lossyScale() const {
  return _parent ? Pose().scale : _localScale;
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
  Vec3 d = target - position();
  if (glm::length(d) > mathf::EPSILON) SetRotation(mathf::LookRotation(d, up));
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
  if (!_parent) {
    Vec3 out;
    if (RootPoint(local, out)) return out;
  }
  return Vec3(World().matrix * Vec4(local, 1.0f));
}

// The matrix's product for a root, keeping only its terms that are not structural zeros: with
// finite inputs, a zero term can only flip the sign of a zero sum, and the translation is added
// last and is never -0, so the result has the matrix's bits. A physics step asks this of every
// moving hull, whose matrix nothing else may need.
bool Transform::RootPoint(const Vec3& local, Vec3& out) const {
  const glm::mat3 r = glm::mat3_cast(_localRotation);
  const Vec3& s = _localScale;
  const Vec3 t = _localPosition + 0.0f;  // the matrix's translation: -0 reads +0
  const Vec3 zero = (r[0] + r[1] + r[2] + s + t + local) * 0.0f;
  if (zero != Vec3(0)) return false;  // an infinity or NaN: zero terms would not vanish
  out = ((r[0] * s.x) * local.x + (r[1] * s.y) * local.y) + ((r[2] * s.z) * local.z + t);
  return true;
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  const WorldPose& w = World();
  if (!w.inverseMade) {
    _world.inverse = glm::inverse(w.matrix);
    _world.inverseMade = true;
  }
  return Vec3(w.inverse * Vec4(world, 1.0f));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == _parent || parent == this || (parent && parent->IsChildOf(this))) return;
  Vec3 p = position();
  Quat r = rotation();
  Scene& scene = _gameObject->scene();
  scene.Detach(*_gameObject);
  _parent = parent;
  scene.Attach(*_gameObject);
  if (worldPositionStays) {
    SetPosition(p);
    SetRotation(r);
  }
  scene.OnParentChanged(*_gameObject);
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      t = t->_parent;
    } else {
      const Transform* found = nullptr;
      for (const Transform* c : t->_children) {
        if (c->_gameObject->name == part) {
          found = c;
          break;
        }
      }
      t = found;
    }
    if (!t) return nullptr;
  }
  return const_cast<Transform*>(t);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->_parent) t = t->_parent;
  return t;
}

int Transform::GetSiblingIndex() const {
  if (!_parent) return _gameObject->scene().RootIndex(*_gameObject);
  auto& c = _parent->_children;
  return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!_parent) return;
  auto& c = _parent->_children;
  c.erase(std::find(c.begin(), c.end(), this));
  index = std::clamp(index, 0, static_cast<int>(c.size()));
  c.insert(c.begin() + index, this);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->_parent)
    if (t == ancestor) return true;
  return false;
}
