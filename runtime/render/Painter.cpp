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
  l.push_back(layer);
  std::stable_sort(l.begin(), l.end(), [](const RenderLayer* a, const RenderLayer* b) {
    return a->order() < b->order();
  });
}

void RenderLayers::Remove(RenderLayer* layer) {
  auto& l = Layers();
  l.erase(std::remove(l.begin(), l.end(), layer), l.end());
}

std::span<RenderLayer* const> RenderLayers::All() {
  return Layers();
}
