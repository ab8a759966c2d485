// RecordingPainter: a Painter test double that records every call instead of drawing, so UI
// tests can check what was drawn where without a renderer. Text is measured as monospace:
// each byte is half the size wide, one size high.
#pragma once

#include <string>
#include <vector>

#include "runtime/render/Painter.h"

struct PaintCall {
  std::string op;  // "rect", "polygon", "sprite", "text", ...
  Rect rect;       // rect, sprite: the destination; text: top-left and measured size
  Color color;
  std::string text;
  float size = 0;
  float scale = 1;  // text: stretch of the line made at `size`
  float fill = 1;
  FillMethod method = FillMethod::Horizontal;
  const Sprite* sprite = nullptr;
  std::vector<Vec2> points;
};

class RecordingPainter : public Painter {
 public:
  RecordingPainter(int width, int height) : _width(width), _height(height) {}

  std::vector<PaintCall> calls;

  /// Draws every registered render layer in order, as the renderer does each frame.
  void DrawLayers() {
    for (RenderLayer* layer : RenderLayers::All()) layer->Draw(*this);
  }
  /// Calls of one kind, in order.
  std::vector<PaintCall> Only(const std::string& op) const {
    std::vector<PaintCall> out;
    for (const PaintCall& c : calls)
      if (c.op == op) out.push_back(c);
    return out;
  }

  int width() const override { return _width; }
  int height() const override { return _height; }
  void FillRect(const Rect& r, Color c, BlendMode) override { Add("rect", r, c); }
  void FillPolygon(std::span<const Vec2> points, Color c, BlendMode) override {
    PaintCall& call = Add("polygon", {}, c);
    call.points.assign(points.begin(), points.end());
  }
  void FillCircle(Vec2 center, float radius, Color c, BlendMode) override {
    Add("circle", {center.x, center.y, radius, radius}, c);
  }
  void DrawRing(Vec2 center, float radius, float, Color c, BlendMode) override {
    Add("ring", {center.x, center.y, radius, radius}, c);
  }
  void DrawLine(Vec2 a, Vec2 b, float, Color c, BlendMode) override {
    Add("line", {a.x, a.y, b.x - a.x, b.y - a.y}, c);
  }
  void DrawGlow(Vec2 center, float radius, Color c) override {
    Add("glow", {center.x, center.y, radius, radius}, c);
  }
  void DrawSprite(const Sprite& sprite, const Rect& dst, Color tint, float, BlendMode, float fill,
                  FillMethod method) override {
    PaintCall& call = Add("sprite", dst, tint);
    call.sprite = &sprite;
    call.fill = fill;
    call.method = method;
  }
  Vec2 MeasureText(std::string_view utf8, float size) override {
    return {static_cast<float>(utf8.size()) * size * 0.5f, size};
  }
  void DrawText(std::string_view utf8, Vec2 topLeft, float size, Color c) override {
    Vec2 m = MeasureText(utf8, size);
    PaintCall& call = Add("text", {topLeft.x, topLeft.y, m.x, m.y}, c);
    call.text = std::string(utf8);
    call.size = size;
  }
  void DrawTextScaled(std::string_view utf8, Vec2 topLeft, float size, float scale,
                      Color c) override {
    DrawText(utf8, topLeft, size, c);
    calls.back().scale = scale;
  }
  void SetClip(const Rect& r) override { Add("clip", r, {}); }
  void ClearClip() override { Add("unclip", {}, {}); }

 private:
  PaintCall& Add(const char* op, const Rect& r, Color c) {
    PaintCall call;
    call.op = op;
    call.rect = r;
    call.color = c;
    calls.push_back(std::move(call));
    return calls.back();
  }
  int _width, _height;
};
