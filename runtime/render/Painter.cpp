#include "runtime/render/Painter.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<RenderLayer*>& Layers() {
  static std::vector<RenderLayer*> layers;
  return layers;
}
}  // namespace

void RenderLayers::Add(RenderLayer* layer) {
  auto& l = Layers();
  if (std::find(l.begin(), l.end(), layer) != l.end()) return;
  // After every layer of a lower or equal order: equal orders keep the order they came in. An
  // insertion rather than a sort, so layers that come and go (damage numbers) allocate nothing.
  auto at = std::upper_bound(
      l.begin(), l.end(), layer,
      [](const RenderLayer* a, const RenderLayer* b) { return a->order() < b->order(); });
  l.insert(at, layer);
}

void RenderLayers::Remove(RenderLayer* layer) {
  auto& l = Layers();
  l.erase(std::remove(l.begin(), l.end(), layer), l.end());
}

std::span<RenderLayer* const> RenderLayers::All() {
  return Layers();
}
