/*
 * Turns the runs' figures into one PNG through the engine's own drawing path. Write sets up a
 * temporary headless runtime, registers a layer, draws one frame and saves it; the layer paints
 * the background, then calls the chart functions in turn. Each of these works out its data ranges
 * and builds an Axes, which maps data values to pixels. Frame must come before a chart's marks,
 * because its opaque panel would cover them.
 */
#include "ReportChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "runtime/core/Runtime.h"
#include "runtime/render/Painter.h"
#include "runtime/render/Renderer.h"

namespace {
const Color INK{0.91f, 0.94f, 1.0f, 1};
const Color DIM{0.62f, 0.70f, 0.88f, 1};
const Color GRID{0.16f, 0.22f, 0.36f, 1};
const Color PANEL{0.04f, 0.07f, 0.15f, 1};
const Color BAR{0.35f, 0.85f, 1.0f, 0.9f};
const Color GOLD{1.0f, 0.82f, 0.23f, 1};
const Color WARM{1.0f, 0.55f, 0.25f, 0.95f};

// The 1e-6 slack absorbs the rounding left by repeated tick additions, so 15.0000000001 reads 15
// while 2.5 keeps its decimal.
std::string Number(double v) {
  char text[32];
  if (std::fabs(v - std::round(v)) < 1e-6)
    std::snprintf(text, sizeof text, "%.0f", v);
  else
    std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// A tick step near `span` / 6 among 1, 2, 5 x 10^k.
double TickStep(double span) {
  // The lower bound keeps log10 away from zero. A span of 15 gives raw 2.5 and p 1, so 1 and 2 are
  // too small and the step is 5.
  const double raw = std::max(span / 6, 1e-9);
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * p >= raw) return m * p;
  return 10 * p;
}

// One chart: a frame in window pixels with data ranges on both axes.
class Axes {
 public:
  // Each upper bound is kept above its lower one, so At never divides by zero on an empty range.
  Axes(Painter& p, Rect frame, double x0, double x1, double y0, double y1)
      : _p(p),
        _f(frame),
        _x0(x0),
        _x1(std::max(x1, x0 + 1e-9)),
        _y0(y0),
        _y1(std::max(y1, y0 + 1e-9)) {}

  // Pixel y grows downwards, so the lowest data y lands on the frame's bottom edge. Values outside
  // the ranges are not clamped.
  Vec2 At(double x, double y) const {
    return {_f.x + static_cast<float>((x - _x0) / (_x1 - _x0)) * _f.w,
            _f.y + _f.h - static_cast<float>((y - _y0) / (_y1 - _y0)) * _f.h};
  }

  void Frame(const std::string& title, const std::string& xLabel, const std::string& yLabel) {
    _p.FillRect({_f.x - 100, _f.y - 80, _f.w + 140, _f.h + 190}, PANEL);
    _p.DrawText(title, {_f.x - 80, _f.y - 68}, 34, INK);
    const double xs = TickStep(_x1 - _x0), ys = TickStep(_y1 - _y0);
    // Starts at the first multiple of the step inside the range: 0.5 to 10.5 has step 2 and first
    // tick 2. The slack keeps a last tick that rounding pushed just past the end.
    for (double x = std::ceil(_x0 / xs) * xs; x <= _x1 + 1e-9; x += xs) {
      Vec2 a = At(x, _y0);
      _p.DrawLine(a, {a.x, _f.y}, 1, GRID);
      const std::string t = Number(x);
      _p.DrawText(t, {a.x - _p.MeasureText(t, 22).x / 2, a.y + 8}, 22, DIM);
    }
    for (double y = std::ceil(_y0 / ys) * ys; y <= _y1 + 1e-9; y += ys) {
      Vec2 a = At(_x0, y);
      _p.DrawLine(a, {_f.x + _f.w, a.y}, 1, GRID);
      const std::string t = Number(y);
      _p.DrawText(t, {a.x - 12 - _p.MeasureText(t, 22).x, a.y - 13}, 22, DIM);
    }
    _p.DrawLine(At(_x0, _y0), At(_x1, _y0), 2, DIM);
    _p.DrawLine(At(_x0, _y0), At(_x0, _y1), 2, DIM);
    const Vec2 xl = _p.MeasureText(xLabel, 26);
    _p.DrawText(xLabel, {_f.x + (_f.w - xl.x) / 2, _f.y + _f.h + 44}, 26, INK);
    _p.DrawText(yLabel, {_f.x - 80, _f.y - 30}, 24, INK);
  }

  // Stands on the lower y bound; the 2 pixels taken off either side leave a gap between
  // neighbours.
  void Bar(double x0, double x1, double y, Color c) {
    Vec2 a = At(x0, y), b = At(x1, _y0);
    _p.FillRect({a.x + 2, a.y, b.x - a.x - 4, b.y - a.y}, c);
  }

  Painter& painter() { return _p; }

 private:
  Painter& _p;
  Rect _f;
  double _x0, _x1, _y0, _y1;
};

void SurvivalChart(Painter& p, const ChartData& d, Rect frame) {
  // With no runs 60 stands in, since max_element on an empty list yields nothing that may be read.
  const double top = std::max(
      d.limit, d.survival.empty() ? 60.0 : *std::max_element(d.survival.begin(), d.survival.end()));
  const int bins = std::max(1, static_cast<int>(std::ceil(top / 60.0)));
  std::vector<int> count(static_cast<size_t>(bins), 0);
  // With 15 bins, a run of exactly 900 s would index bin 15, past the end, so it is counted in bin
  // 14.
  for (double s : d.survival) ++count[static_cast<size_t>(std::min(bins - 1, int(s / 60.0)))];
  const int most = std::max(1, *std::max_element(count.begin(), count.end()));
  Axes a(p, frame, 0, bins, 0, most + 1);
  a.Frame("Survival time", "survival (minutes)", "runs");
  for (int i = 0; i < bins; ++i) a.Bar(i, i + 1, count[static_cast<size_t>(i)], BAR);
  const Vec2 m0 = a.At(d.median / 60.0, 0), m1 = a.At(d.median / 60.0, most + 1);
  for (float y = m1.y; y < m0.y; y += 16)
    p.DrawLine({m0.x, y}, {m0.x, std::min(y + 9, m0.y)}, 3, GOLD);
  char text[64];
  std::snprintf(text, sizeof text, "median %d:%02d", int(d.median) / 60, int(d.median) % 60);
  p.DrawText(text, {m1.x + 10, m1.y + 4}, 24, GOLD);
}

void LevelChart(Painter& p, const ChartData& d, Rect frame) {
  int top = 2;
  double longest = 60;
  for (const auto& run : d.levels)
    for (const auto& line : run)
      for (const auto& [t, level] : line)
        top = std::max(top, level), longest = std::max(longest, t);
  Axes a(p, frame, 0, std::max(d.limit, longest) / 60.0, 1, top + 1);
  a.Frame("Level over time", "time (minutes)", "level");
  const Color line{0.35f, 0.85f, 1.0f, 0.55f};
  for (const auto& run : d.levels) {
    // Each map has its own line, so no stroke joins one map's end to the next one's start. Testing
    // i + 1 keeps an empty line from wrapping size() - 1 round.
    for (const auto& corners : run)
      for (size_t i = 0; i + 1 < corners.size(); ++i) {
        // Steps: the level holds until the next one is reached.
        Vec2 from = a.At(corners[i].first / 60.0, corners[i].second);
        Vec2 corner = a.At(corners[i + 1].first / 60.0, corners[i].second);
        Vec2 to = a.At(corners[i + 1].first / 60.0, corners[i + 1].second);
        p.DrawLine(from, corner, 2, line);
        p.DrawLine(corner, to, 2, line);
      }
    // Where the run ended.
    if (!run.empty() && !run.back().empty())
      p.FillCircle(a.At(run.back().back().first / 60.0, run.back().back().second), 5, WARM);
  }
}

void KillsChart(Painter& p, const ChartData& d, Rect frame) {
  const int waves = std::max(1, static_cast<int>(d.killsPerWave.size()));
  double most = 1;
  for (double k : d.killsPerWave) most = std::max(most, k);
  Axes a(p, frame, 0.5, waves + 0.5, 0, std::ceil(most * 1.15));
  a.Frame("Kills per wave (map 1)", "wave", "kills (mean of the runs that reached it)");
  // Entry 0 is wave 1: its bar runs from 0.55 to 1.45, centred on tick 1, which is why the x axis
  // starts at 0.5.
  for (int w = 0; w < static_cast<int>(d.killsPerWave.size()); ++w)
    a.Bar(w + 0.55, w + 1.45, d.killsPerWave[static_cast<size_t>(w)], WARM);
}

// Draws the whole picture on the renderer's surface, as a layer over an empty world.
class ChartLayer : public RenderLayer {
 public:
  explicit ChartLayer(const ChartData& d) : _d(d) {}
  void Draw(Painter& p) override {
    p.FillRect({0, 0, float(p.width()), float(p.height())}, Color(0.02f, 0.03f, 0.07f, 1));
    p.DrawText("Starwake balance report", {60, 36}, 46, INK);
    p.DrawText(_d.caption, {60, 96}, 26, DIM);
    SurvivalChart(p, _d, {140, 250, 1000, 380});
    LevelChart(p, _d, {140, 860, 1000, 380});
    KillsChart(p, _d, {140, 1460, 1000, 310});
  }

 private:
  const ChartData& _d;
};
}  // namespace

bool ReportChart::Write(const ChartData& data, const std::string& png, std::string& error) {
  RuntimeOptions options;
  options.headless = true;
  Runtime rt(options);
  Renderer* renderer = Renderer::AddHeadless(rt, WIDTH, HEIGHT);
  if (!renderer) {
    error = "no software surface to draw on";
    return false;
  }
  ChartLayer layer(data);
  RenderLayers::Add(&layer);
  renderer->DrawFrame();
  std::string why;
  const bool saved = renderer->SavePNG(png, &why);
  // The layer is a local object, so it is unregistered whether or not the save worked, before it
  // goes out of scope.
  RenderLayers::Remove(&layer);
  if (!saved) error = why;
  return saved;
}
