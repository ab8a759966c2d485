// SpriteRenderer: a picture in the world. Flat, it lies in the object's local x–z plane with the
// image's top towards local +z (forward), foreshortened by the camera like the ground; facing
// the camera, it stands upright on screen and only shrinks with distance. Like ShapeRenderer it
// has a main colour (a tint) and an emission colour that lights it and glows around it.
#pragma once

#include "runtime/core/Color.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/WorldRenderer.h"

enum class SpriteFacing { Flat, Camera };
ENUM_NAMES(SpriteFacing, {"Flat", 0}, {"Camera", 1});

class SpriteRenderer : public WorldRenderer {
  COMPONENT(SpriteRenderer)

 public:
  /// The picture ("@Sprites/Ship" in templates); nothing is drawn while it is null.
  const Sprite* sprite = nullptr;
  /// Tint multiplied into the picture.
  Color color = Color::White();
  /// Light added over the picture's opaque parts and as a glow around it; black is none.
  Color emissionColor = Color::Black();
  /// Size in world units before the object's scale; a y of 0 follows the sprite's aspect.
  Vec2 size{1, 0};
  SpriteFacing facing = SpriteFacing::Flat;
  /// Radius of the glow in world units; 0 takes 0.8 × the larger side.
  float glowRadius = 0;
  /// Adds the picture instead of blending it.
  bool additive = false;

  void Describe(Fields& f) override;
  void Draw(WorldDraw& draw) override;
  /// False without a sprite, or when the picture and its glow lie wholly off the view.
  bool MayShow(const WorldDraw& draw, const Vec3& sortPoint) const override;

  /// Size before the object's scale, world units (the aspect filled in).
  Vec2 LocalSize() const;
  /// Drawn size in world units, with the object's scale.
  Vec2 WorldSize() const;
  /// True when the emission colour lights anything.
  bool Emits() const;

 private:
  /// Pixels around the projected centre that the picture or its glow may cover.
  float ReachPixels(float pixelsPerUnit) const;
  bool BuildFlat(WorldDraw& draw);
  bool BuildFacing(WorldDraw& draw, Vec3 centre, Vec2 worldSize);
};
