/*
 * Converts points between world, viewport and screen space for a perspective view along +z, and
 * keeps the list of enabled cameras from which main() picks. Enabling appends to that list and
 * disabling removes, so its order is the order of enabling. The point conversions and the
 * projection matrix share the same half-angle tangent and aspect, and must change together to keep
 * agreeing.
 */
#include "runtime/camera/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "runtime/core/Runtime.h"

REGISTER_COMPONENT(Camera, 0);

namespace {
std::vector<Ref<Camera>>& Enabled() {
  static std::vector<Ref<Camera>> cams;
  return cams;
}
void ResetCameras() {
  Enabled().clear();
}
}  // namespace
REGISTER_RESET_HOOK(Camera, ResetCameras);

void Camera::Describe(Fields& f) {
  f("fieldOfView", fieldOfView);
  f("nearClipPlane", nearClipPlane);
  f("farClipPlane", farClipPlane);
  f("backgroundColor", backgroundColor);
}

void Camera::OnEnable() {
  Enabled().emplace_back(this);
}

void Camera::OnDisable() {
  auto& cams = Enabled();
  // References whose camera is gone are swept out along with this one.
  cams.erase(std::remove_if(cams.begin(), cams.end(),
                            [this](const Ref<Camera>& c) { return !c || c.Get() == this; }),
             cams.end());
}

Camera* Camera::main() {
  auto& cams = Enabled();
  // Searching from the back finds the latest enabled camera and skips dead references.
  for (auto it = cams.rbegin(); it != cams.rend(); ++it)
    if (*it) return it->Get();
  return nullptr;
}

float Camera::aspect() const {
  return static_cast<float>(Screen::width()) / static_cast<float>(std::max(1, Screen::height()));
}

glm::mat4 Camera::worldToCameraMatrix() const {
  // Scale is left out of the pose, so a scaled transform does not distort the view.
  glm::mat4 world =
      glm::translate(glm::mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
  return glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix() const {
  float f = 1.0f / std::tan(fieldOfView * mathf::DEG2RAD * 0.5f);
  float n = nearClipPlane, fa = farClipPlane;
  glm::mat4 m(0);
  m[0][0] = f / aspect();
  m[1][1] = f;
  m[2][2] = (fa + n) / (fa - n);
  // Clip w takes the camera-space depth, so the divide shrinks distant things. With the two depth
  // terms, a point at the near plane lands on -1 and one at the far plane on 1.
  m[2][3] = 1;
  m[3][2] = -2 * fa * n / (fa - n);
  return m;
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  Vec3 p = Vec3(worldToCameraMatrix() * Vec4(world, 1));
  float depth = p.z;
  float t = std::tan(fieldOfView * mathf::DEG2RAD * 0.5f);
  // Keeps the divisions finite at the camera's own plane; the returned z is still the true depth.
  // With a 90 degree view and aspect 2, camera-space (2, 0, 4) gives x = 2 / (4 * 1 * 2) = 0.25,
  // hence viewport (0.625, 0.5, 4).
  float d = std::fabs(depth) < 1e-6f ? 1e-6f : depth;
  float x = p.x / (d * t * aspect());
  float y = p.y / (d * t);
  return {(x + 1) * 0.5f, (y + 1) * 0.5f, depth};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  Vec3 v = WorldToViewportPoint(world);
  return {v.x * static_cast<float>(Screen::width()), v.y * static_cast<float>(Screen::height()),
          v.z};
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
  float t = std::tan(fieldOfView * mathf::DEG2RAD * 0.5f);
  float x = (viewport.x * 2 - 1) * viewport.z * t * aspect();
  float y = (viewport.y * 2 - 1) * viewport.z * t;
  return transform().position() + transform().rotation() * Vec3(x, y, viewport.z);
}
