/*
 * Maps world points to view pixels using camera matrices, view size and near distance copied once
 * at construction, so a camera moved later needs a new WorldDraw.
 */
#include "runtime/render/WorldDraw.h"

#include <cmath>

#include "runtime/camera/Camera.h"

WorldDraw::WorldDraw(const Camera& camera, SdlPainter& p, WorldScratch& scratch)
    : painter(p),
      points(scratch.points),
      indices(scratch.indices),
      vertices(scratch.vertices),
      _viewProjection(camera.projectionMatrix() * camera.worldToCameraMatrix()),
      _view(camera.worldToCameraMatrix()),
      _width(static_cast<float>(p.width())),
      _height(static_cast<float>(p.height())),
      _near(camera.nearClipPlane) {
  float tanHalf = std::tan(camera.fieldOfView * mathf::DEG2RAD * 0.5f);
  // At depth 1 the view is 2 * tanHalf units tall: 60 degrees over 1080 pixels gives about 935
  // pixels per unit. The floor avoids dividing by zero.
  _pixelsPerUnitAt1 = _height / (2.0f * std::max(tanHalf, 1e-4f));
}

Vec3 WorldDraw::Project(const Vec3& world) const {
  Vec4 clip = _viewProjection * Vec4(world, 1);
  float w = clip.w;
  // Keeps points level with the camera finite, where w nears zero.
  float inv = std::fabs(w) < 1e-6f ? 1e6f : 1.0f / w;
  return {(clip.x * inv + 1) * 0.5f * _width, (1 - clip.y * inv) * 0.5f * _height, w};
}

float WorldDraw::Depth(const Vec3& world) const {
  return (_view * Vec4(world, 1)).z;
}

bool WorldDraw::OnScreen(const Vec3& p, float radius) const {
  return p.x + radius >= 0 && p.y + radius >= 0 && p.x - radius <= _width &&
         p.y - radius <= _height;
}
