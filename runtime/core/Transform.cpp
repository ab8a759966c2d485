#include "runtime/core/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <new>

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
  _matrixMade = false;
  _inverseMade = false;
  ++w.version;
  return w;
}

const Transform::WorldPose& Transform::World() const {
  Pose();
  WorldPose& w = _world;
  if (_matrixMade) return w;
  // Made from the same local pose and parent matrix as the pose just checked: a change to
  // either bumps a version and clears the flag first.
  glm::mat4 local = glm::translate(glm::mat4(1), _localPosition) * glm::mat4_cast(_localRotation) *
                    glm::scale(glm::mat4(1), _localScale);
  w.matrix = _parent ? _parent->World().matrix * local : local;
  _matrixMade = true;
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
  return Vec3(World().matrix * Vec4(local, 1.0f));
}

Vec3 Transform::PlacePoint(const Vec3& local) const {
  Pose();  // brings every parent's pose, and so its matrix flag, up to date
  Columns m;
  WorldColumns(m);
  // A figure that is not finite would make the left-out zero terms count: the matrix decides.
  if ((m.x + m.y + m.z + m.t + local) * 0.0f != Vec3(0)) return TransformPoint(local);
  return ((m.x * local.x + m.y * local.y) + (m.z * local.z + m.t));
}

// The world matrix's product with the terms that are zero by construction left out (a local
// matrix's bottom row and what a translation or scale adds off its diagonal). With finite
// figures such a term can only change the sign of a zero entry, and every sum that reaches a
// point ends with the translation, which is never -0: the point keeps the matrix's bits.
void Transform::WorldColumns(Columns& out) const {
  const WorldPose& w = _world;
  if (_matrixMade) {
    out = {Vec3(w.matrix[0]), Vec3(w.matrix[1]), Vec3(w.matrix[2]), Vec3(w.matrix[3])};
    return;
  }
  const glm::mat3 r = glm::mat3_cast(_localRotation);
  const Columns local{r[0] * _localScale.x, r[1] * _localScale.y, r[2] * _localScale.z,
                      _localPosition + 0.0f};  // the translation reads -0 as +0
  if (!_parent) {
    out = local;
    return;
  }
  Columns p;
  _parent->WorldColumns(p);
  auto times = [&p](const Vec3& v) { return (p.x * v.x + p.y * v.y) + p.z * v.z; };
  out = {times(local.x), times(local.y), times(local.z), times(local.t) + p.t};
}

Transform::~Transform() {
  if (_inverse) Object::operator delete(_inverse, sizeof(glm::mat4));
}

void Transform::ReserveInverses(size_t count) {
  Object::ReserveBlocks(sizeof(glm::mat4), count);
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  const WorldPose& w = World();
  if (!_inverseMade) {
    // From the object buckets, so a parent made in a frame takes no heap once they are warm.
    if (!_inverse) _inverse = new (Object::operator new(sizeof(glm::mat4))) glm::mat4(1);
    *_inverse = glm::inverse(w.matrix);
    _inverseMade = true;
  }
  return Vec3(*_inverse * Vec4(world, 1.0f));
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
