// Camera: a perspective camera. It looks along its transform's forward (+z) and projects the
// world onto the screen; the renderer draws through the main camera.
#pragma once

#include "runtime/core/Component.h"
#include "runtime/core/Fields.h"
#include "runtime/core/Math.h"

class Camera : public Component {
  COMPONENT(Camera)

 public:
  /// Vertical field of view, degrees.
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  /// Background colour the renderer clears to.
  Color backgroundColor{0.02f, 0.02f, 0.05f, 1};

  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

  /// The camera the renderer draws through: the most recently enabled one still enabled.
  static Camera* main();

  /// Width over height of the screen.
  float aspect() const;
  /// x, y across the screen in 0..1 from the bottom-left corner; z the depth in front of the
  /// camera in world units (0 or less for points behind it).
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  /// The same in screen pixels (origin bottom-left), z the depth.
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  /// World point at `depth` in front of the camera under a viewport point.
  Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
  /// World-to-camera matrix (camera space: x right, y up, z forward).
  glm::mat4 worldToCameraMatrix() const;
  /// Camera-space to clip-space matrix (OpenGL clip conventions, z forward positive).
  glm::mat4 projectionMatrix() const;
};
