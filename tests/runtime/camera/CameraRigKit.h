// Shared set-up of the camera rig tests: a rendering camera with a director, and follow
// cameras made in code, stepped at exact frames.
#pragma once

#include <gtest/gtest.h>

#include "runtime/camera/Camera.h"
#include "runtime/camera/CameraDirector.h"
#include "runtime/camera/CameraNoise.h"
#include "runtime/camera/FollowCamera.h"
#include "runtime/core/Runtime.h"

struct CameraRigFixture : ::testing::Test {
  Runtime rt;
  Camera* cam = nullptr;
  CameraDirector* director = nullptr;

  CameraRigFixture() {
    GameObject* go = rt.scene().CreateGameObject("Main Camera");
    cam = go->AddComponent<Camera>();
    director = go->AddComponent<CameraDirector>();
  }
  /// An object to follow, at `at`.
  Transform& MakeTarget(const Vec3& at = Vec3(0), const char* name = "Ship") {
    Transform& t = rt.scene().CreateGameObject(name)->transform();
    t.SetPosition(at);
    return t;
  }
  /// A follow camera on its own object, following `target`.
  FollowCamera* MakeFollow(Transform* target, int priority = 10, const char* name = "VCam") {
    FollowCamera* f = rt.scene().CreateGameObject(name)->AddComponent<FollowCamera>();
    f->follow = target;
    f->priority = priority;
    return f;
  }
  void Run(int frames, double dt = 1.0 / 60) {
    for (int i = 0; i < frames; ++i) rt.Tick(dt);
  }
  Vec3 View(const Vec3& world) const { return cam->WorldToViewportPoint(world); }
};
