/*
 * Runs tweens and sequences from a pool of records and turns elapsed time into values handed to
 * their setters. Once a frame AfterUpdate steps each top-level record through Advance, which waits
 * out the delay, reads the start value in Startup and moves the play head with GotoTop. A value
 * tween then writes through ApplyValue, while a sequence splits the move at its cycle boundaries
 * and drives its children through Pass and PassChild. Ending has two stages: MarkKilled flags a
 * record and fires onKill, and Compact frees the slot after the pass, so references held during
 * callbacks stay valid.
 */
#include "runtime/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "runtime/core/Log.h"
#include "runtime/tween/TweenNode.h"
#include "runtime/tween/TweenShake.h"

namespace {

// Process-wide, so a handle kept from an earlier runtime never matches a new tween.
uint32_t g_nextSerial = 1;
// Frame steps are floats summed in doubles; within this many seconds of an end counts as there,
// so a 1.1 s timeline stepped at 40 Hz ends on frame 44, not 45.
constexpr double TIME_EPSILON = 1e-6;
// Set and cleared together, so Instance() normally costs one comparison instead of a module
// lookup.
Runtime* g_cachedRuntime = nullptr;
TweenManager* g_cachedManager = nullptr;

std::unique_ptr<RuntimeModule> MakeTweenManager(Runtime&) {
  return std::make_unique<TweenManager>();
}

/// Which cycle time `t` falls in and how far into it. A time exactly on a boundary belongs to
/// the cycle it ends, so a finished tween shows its last cycle's end.
struct CyclePoint {
  // Counted from zero; its lowest bit tells whether a yoyo cycle plays backwards.
  int index;
  double local;
};
// With d = 2 and loops = 3, t = 2 gives cycle 0 at 2 s, t = 2.5 gives cycle 1 at 0.5 s, and t = 9
// is held at cycle 2, 2 s. Negative `loops` leaves the index uncapped, and a zero-length cycle
// reports the last one.
CyclePoint CycleAt(double t, double d, int loops) {
  if (d <= 0) return {loops > 0 ? loops - 1 : 0, 0};
  if (t <= 0) return {0, 0};
  double k = std::ceil(t / d) - 1;
  if (loops > 0) k = std::min(k, static_cast<double>(loops - 1));
  k = std::max(k, 0.0);
  return {static_cast<int>(k), std::clamp(t - k * d, 0.0, d)};
}

// Quat's constructor takes w first while the packed form keeps it last; the order must match
// ValueTraits<Quat> in the header.
Quat UnpackQuat(const Vec4& v) {
  return Quat(v.w, v.x, v.y, v.z);
}
Vec4 PackQuat(const Quat& q) {
  return {q.x, q.y, q.z, q.w};
}
Vec3 AngleDeltas(const Vec3& from, const Vec3& to) {
  return {mathf::DeltaAngle(from.x, to.x), mathf::DeltaAngle(from.y, to.y),
          mathf::DeltaAngle(from.z, to.z)};
}

}  // namespace

REGISTER_RUNTIME_MODULE(TweenManager, 30, MakeTweenManager);

TweenManager::TweenManager() = default;

TweenManager::~TweenManager() {
  // No callbacks at teardown: the scene they would reach is already gone.
  _tearingDown = true;
  // Another manager may hold the cache by now, so only the one that is cached clears it.
  if (g_cachedManager == this) {
    g_cachedManager = nullptr;
    g_cachedRuntime = nullptr;
  }
}

// Returns null when no runtime is current or its manager is not available yet, so callers must
// check.
TweenManager* TweenManager::Instance() {
  Runtime* rt = Runtime::Current();
  if (!rt) return nullptr;
  if (rt != g_cachedRuntime || !g_cachedManager) {
    TweenManager* m = rt->Get<TweenManager>();
    if (!m) return nullptr;  // still being built; do not cache the miss
    g_cachedRuntime = rt;
    g_cachedManager = m;
  }
  return g_cachedManager;
}

// ---- Pool -------------------------------------------------------------------------------------

TweenNode& TweenManager::At(uint32_t index) {
  // Growing the pool moves only the block pointers, so a TweenNode reference survives a callback
  // that creates more tweens.
  return _blocks[index / BLOCK_SIZE][index % BLOCK_SIZE];
}

// Callback records stay out of `_active` because only their sequence ever plays them. The other
// fields are expected to hold their defaults, which Free restores.
TweenNode& TweenManager::Create(TweenNodeKind kind) {
  if (_free.empty()) {
    auto block = std::make_unique<TweenNode[]>(BLOCK_SIZE);
    const auto base = static_cast<uint32_t>(_blocks.size() * BLOCK_SIZE);
    for (uint32_t i = 0; i < BLOCK_SIZE; ++i) block[i].index = base + i;
    _blocks.push_back(std::move(block));
    // Room for every slot up front, so returning a record in Free need not allocate.
    _free.reserve(Capacity());
    // Pushed from high to low, so pop_back hands out the lowest index of the block first.
    for (uint32_t i = BLOCK_SIZE; i-- > 0;) _free.push_back(base + i);
  }
  const uint32_t index = _free.back();
  _free.pop_back();
  TweenNode& n = At(index);
  n.serial = g_nextSerial++;
  // Zero marks an empty handle and a free slot, so the counter skips it when it wraps.
  if (g_nextSerial == 0) g_nextSerial = 1;
  n.kind = kind;
  if (kind != TweenNodeKind::Callback) _active.push_back(index);
  return n;
}

// A killed record counts as gone at once, even though its slot is not freed until Compact. The
// range check covers a handle whose index came from a larger pool.
TweenNode* TweenManager::Find(TweenId id) {
  if (id.serial == 0 || id.index >= Capacity()) return nullptr;
  TweenNode& n = At(id.index);
  return n.serial == id.serial && !n.killed ? &n : nullptr;
}

void TweenManager::Free(TweenNode& n) {
  for (uint32_t c = n.firstChild; c != TWEEN_NONE;) {
    TweenNode& child = At(c);
    // The link must be read before the child is freed, because Free resets it.
    c = child.nextSibling;
    Free(child);
  }
  const uint32_t index = n.index;
  // Overwriting the record releases its callables with their captures and clears the serial, so
  // old handles no longer match. The index is the slot's own and has to be put back.
  n = TweenNode();
  n.index = index;
  _free.push_back(index);
}

// Closes the gaps in place and keeps the order, so tweens go on updating in the order they were
// made. No callbacks are fired here; onKill already ran in MarkKilled.
void TweenManager::Compact() {
  size_t w = 0;
  for (size_t r = 0; r < _active.size(); ++r) {
    TweenNode& n = At(_active[r]);
    // Records inside a sequence are freed with their root; free ones have already gone.
    if (n.serial == 0 || n.inSequence) continue;
    if (n.killed) {
      Free(n);
      continue;
    }
    _active[w++] = _active[r];
  }
  _active.resize(w);
}

// The list size would be too high, since killed records and tweens moved into a sequence stay
// listed until Compact.
int TweenManager::ActiveCount() const {
  int count = 0;
  for (uint32_t i : _active) {
    const TweenNode& n = _blocks[i / BLOCK_SIZE][i % BLOCK_SIZE];
    if (n.serial != 0 && !n.killed && !n.inSequence) ++count;
  }
  return count;
}

// ---- Frame update -----------------------------------------------------------------------------

void TweenManager::AfterUpdate() {
  const float scaled = Time::deltaTime();
  const float real = Time::unscaledDeltaTime();
  // Tweens made by callbacks during the pass are appended and wait for the next frame.
  const size_t count = _active.size();
  _updating = true;
  for (size_t i = 0; i < count; ++i) {
    // Looked up by index each time, because a callback that creates a tween can reallocate
    // `_active`.
    TweenNode& n = At(_active[i]);
    if (n.serial == 0 || n.killed || n.inSequence) continue;
    Advance(n, n.unscaled ? real : scaled);
  }
  _updating = false;
  Compact();
}

// The callable stays in the record after the call, so firing only once is up to the callers and
// their flags, such as `startFired`.
void TweenManager::Fire(TweenNode& n, TweenCallback TweenNode::*which) {
  if (_tearingDown) return;
  if (const TweenCallback& cb = n.*which) cb();
}

void TweenManager::Advance(TweenNode& n, float dt) {
  // Set even while paused or delayed: from the first pass on, CanInsert refuses this record both
  // as a sequence to fill and as a child.
  n.ran = true;
  if (n.paused) return;
  // `hasTarget` tells a destroyed target from one that was never set; a tween without a target
  // keeps running.
  if (n.hasTarget && !n.target) {
    Kill(n, false);  // the target is gone: stop without touching it
    return;
  }
  // 1. Wait out the delay; what is left of the step goes to the tween.
  if (n.delayElapsed < n.delay) {
    // With a delay of 0.5, 0.48 already waited and a step of 0.05, the wait reaches 0.53 and the
    // tween gets the remaining 0.03.
    n.delayElapsed += dt;
    if (n.delayElapsed + TIME_EPSILON < n.delay) return;
    dt = static_cast<float>(std::max(0.0, n.delayElapsed - n.delay));
    n.delayElapsed = n.delay;
  }
  // 2. Start: read the start value, then advance and show the new value.
  n.updating = true;
  // While `updating` is set, a Complete() from the getter, setter or a callback only raises
  // `pendingComplete`, so the play head is not moved from inside its own move.
  Startup(n);
  if (!n.startFired) {
    n.startFired = true;
    Fire(n, &TweenNode::onStart);
  }
  if (!n.killed) {
    const double from = n.position;
    const double total = n.TotalDuration();
    // Lands exactly on the total when within the tolerance or past it, so the setter gets the true
    // end value and the finish test below holds.
    n.position = total - (from + dt) < TIME_EPSILON ? total : from + dt;
    GotoTop(n, from, n.position);
  }
  n.updating = false;
  // 3. Finish: a Complete() asked for from a callback, or the natural end.
  if (n.killed) return;
  // `updating` is already off, so this Complete() runs through instead of being deferred again.
  if (n.pendingComplete) {
    n.pendingComplete = false;
    Complete(n);
  } else if (n.position >= n.TotalDuration()) {
    FinishCompleted(n);
  }
}

// A sequence needs both ends of the move to find the callbacks and cycle boundaries in between; a
// value tween depends on `to` alone. The setter may kill the tween, hence the test before
// onUpdate.
void TweenManager::GotoTop(TweenNode& n, double from, double to) {
  if (n.kind == TweenNodeKind::Sequence)
    SequenceGoto(n, from, to, Mode::Play);
  else
    ApplyValue(n, to);
  if (!n.killed) Fire(n, &TweenNode::onUpdate);
}

// The tween still reads as active during onComplete, and onKill follows from MarkKilled unless
// that callback has already killed it.
void TweenManager::FinishCompleted(TweenNode& n) {
  Fire(n, &TweenNode::onComplete);
  if (!n.killed) MarkKilled(n);
}

// ---- Values -----------------------------------------------------------------------------------

void TweenManager::Startup(TweenNode& n) {
  // The start value is read once only; later cycles and sequence rewinds reuse it.
  if (n.started) return;
  n.started = true;
  if (n.kind != TweenNodeKind::Value || !n.getter) return;
  const Vec4 current = n.getter();
  if (n.valueKind == TweenValueKind::Shake || n.valueKind == TweenValueKind::Punch) {
    n.startValue = current;  // the rest value the path moves around
    return;
  }
  // `a` is where the tween starts and `b` where it ends, before the From swap.
  Vec4 given = n.endValue;
  Vec4 target = given;
  // Rotations combine by multiplication, start · given, where adding components would not give a
  // rotation.
  if (n.valueKind == TweenValueKind::Quat) {
    if (n.relative) target = PackQuat(UnpackQuat(current) * UnpackQuat(given));
  } else if (n.relative ||
             (n.valueKind == TweenValueKind::Euler && n.rotateMode == RotateMode::LocalAxisAdd)) {
    target = current + given;
  }
  // With a current value of 2 and a given 5, From runs 5 to 2; From with relative runs 7 to 2.
  Vec4 a = n.fromMode ? target : current;
  Vec4 b = n.fromMode ? current : target;
  // From 350° to 10° the end becomes 370°, so the tween turns 20° forward rather than 340° back.
  if (n.valueKind == TweenValueKind::Euler && n.rotateMode == RotateMode::Fast)
    b = Vec4(Vec3(a) + AngleDeltas(Vec3(a), Vec3(b)), 0);
  n.startValue = a;
  n.endValue = b;
  n.changeValue = b - a;
}

// Reads the start value now rather than after the delay, and writes the value for time 0.
// `startFired` is untouched, so onStart still waits for its turn.
void TweenManager::StartNow(TweenNode& n) {
  Startup(n);
  if (n.kind == TweenNodeKind::Value) ApplyValue(n, 0);
}

void TweenManager::ApplyValue(TweenNode& n, double time) {
  if (!n.setter || (n.hasTarget && !n.target)) return;
  // 1. Where in which cycle; yoyo cycles of odd index play backwards.
  const CyclePoint c = CycleAt(time, n.duration, n.loops);
  // A zero-length tween counts as fully progressed, so its first write is the end of its cycle.
  const float u = n.duration > 0 ? static_cast<float>(c.local / n.duration) : 1.0f;
  // With a 1 s cycle, time 1.25 is cycle 1 at 0.25, which yoyo turns into progress 0.75.
  const bool backward = n.loopType == LoopType::Yoyo && (c.index & 1);
  const float t = backward ? 1 - u : u;
  // 2. Eased progress.
  float e;
  // An authored curve wins over the ease. `defaultEase` is looked up at each write, so changing it
  // also affects running tweens that set no ease.
  if (n.easeCurve)
    e = EaseCurve(*n.easeCurve, t);
  else
    e = EaseValue(n.ease == Ease::Unset ? defaultEase : n.ease, t, n.easeParam);
  // 3. Value: incremental loops add the whole change once per finished cycle.
  const float before = n.loopType == LoopType::Incremental ? static_cast<float>(c.index) : 0.0f;
  Vec4 v;
  switch (n.valueKind) {
    case TweenValueKind::Quat: {
      Quat start = UnpackQuat(n.startValue), end = UnpackQuat(n.endValue);
      Quat q = glm::slerp(start, end, e);
      // Applies the whole start-to-end turn once more per finished cycle: for a 90° turn in cycle
      // 2, 180° is put in front of the slerp result.
      if (before > 0) {
        Quat delta = end * glm::inverse(start);
        q = glm::angleAxis(glm::angle(delta) * before, glm::axis(delta)) * q;
      }
      v = PackQuat(glm::normalize(q));
      break;
    }
    case TweenValueKind::Shake:
      v = n.startValue +
          Vec4(ShakeOffset(n.shake, ShakeSegments(n.shake.vibrato, n.duration), e), 0);
      break;
    case TweenValueKind::Punch:
      v = n.startValue +
          Vec4(PunchOffset(n.shake, ShakeSegments(n.shake.vibrato, n.duration), e), 0);
      break;
    default:
      // Going from 0 by 10 with linear ease, halfway through cycle 2 of an incremental loop gives
      // 10 * (2 + 0.5) = 25.
      v = n.startValue + n.changeValue * (before + e);
      break;
  }
  // Only the written value is rounded; start and change keep their fractions, so no error builds
  // up.
  if (n.snapping) v = glm::round(v);
  n.setter(v);
}

// ---- Sequences --------------------------------------------------------------------------------

void TweenManager::SequenceGoto(TweenNode& s, double from, double to, Mode mode) {
  const double d = s.duration;
  // Without length there are no cycles to split, so a single forward pass at 0 fires the callbacks
  // and runs the children placed there.
  if (d <= 0) {
    Pass(s, 0, 0, mode);
    return;
  }
  const bool yoyo = s.loopType == LoopType::Yoyo;
  auto local = [&](double t, int k) {
    double l = std::clamp(t - k * d, 0.0, d);
    return yoyo && (k & 1) ? d - l : l;
  };
  int k = CycleAt(from, d, s.loops).index;
  const int kTo = CycleAt(to, d, s.loops).index;
  // With a 2 s Restart cycle, moving from 1.5 to 2.5 plays 1.5 to 2, rewinds 2 to 0, then plays 0
  // to 0.5. A move starting exactly at 2 still begins in cycle 0, so the rewind is not lost.
  while (k != kTo && !s.killed) {
    const int step = kTo > k ? 1 : -1;
    // Play out this cycle up to the boundary being crossed.
    const double boundary = step > 0 ? (k + 1) * d : k * d;
    Pass(s, local(from, k), local(boundary, k), mode);
    // Restart loops jump across the boundary silently; yoyo loops turn around on it.
    if (!yoyo) Pass(s, step > 0 ? d : 0, step > 0 ? 0 : d, Mode::Rewind);
    k += step;
    from = boundary;
  }
  if (!s.killed) Pass(s, local(from, k), local(to, kTo), mode);
}

void TweenManager::Pass(TweenNode& s, double from, double to, Mode mode) {
  const bool forward = to >= from;
  // `from` only sets the direction, as children remember their own position. Going backwards
  // visits the latest child first, so where several animate the same value, the earliest writes
  // last and its value stands.
  uint32_t i = forward ? s.firstChild : s.lastChild;
  while (i != TWEEN_NONE && !s.killed) {
    TweenNode& c = At(i);
    i = forward ? c.nextSibling : c.prevSibling;
    PassChild(c, to, forward, mode);
  }
}

void TweenManager::PassChild(TweenNode& c, double to, bool forward, Mode mode) {
  // Callbacks fire when the play head crosses them, either way.
  if (c.kind == TweenNodeKind::Callback) {
    const double at = c.startInParent - TIME_EPSILON;
    const bool crossed = forward ? !c.fired && to >= at : c.fired && to < at;
    if (!crossed) return;
    // Remembers which side of the callback the play head is on. A silent rewind clears it, which
    // lets the callback fire again in the next cycle.
    c.fired = forward;
    if (mode == Mode::Play) Fire(c, &TweenNode::onComplete);
    return;
  }
  if (c.hasTarget && !c.target) return;  // target gone: leave it alone
  // A negative `lastLocal` means the child was never reached. Leaving it alone delays its Startup,
  // so it starts from the value that earlier children left behind.
  if (c.lastLocal < 0 && (!forward || to < c.startInParent - TIME_EPSILON)) return;  // not reached
  const double span = c.TotalDuration();
  // A child starting at 1 with a span of 0.5 gets 0.5 when the head jumps to 2, so a long frame
  // still writes its end value.
  double local = std::clamp(to - c.startInParent, 0.0, span);
  if (span - local < TIME_EPSILON) local = span;
  // A child resting at its end writes nothing more, so it does not fight a later child that
  // animates the same value.
  if (local == c.lastLocal) return;
  const double previous = std::max(c.lastLocal, 0.0);
  const bool wasDone = c.lastLocal >= span;
  c.lastLocal = local;
  Startup(c);
  if (mode == Mode::Play && !c.startFired) {
    c.startFired = true;
    Fire(c, &TweenNode::onStart);
  }
  if (c.kind == TweenNodeKind::Sequence)
    SequenceGoto(c, previous, local, mode);
  else
    ApplyValue(c, local);
  // A rewind restores values but fires no callbacks.
  if (mode != Mode::Play || c.killed) return;
  Fire(c, &TweenNode::onUpdate);
  // Rewinding moves `lastLocal` back below the span, so a child with some length fires onComplete
  // again in each forward cycle, while onStart fires once.
  if (forward && !wasDone && local >= span && !c.killed) Fire(c, &TweenNode::onComplete);
}

// A record has one parent and one pair of sibling links, so it can sit in one sequence only.
// Refusing linked or running records also rules out cycles, which MarkKilled and Free would follow
// without end.
bool TweenManager::CanInsert(const TweenNode& seq, const TweenNode& child, const char* what) const {
  const char* problem = nullptr;
  if (seq.kind != TweenNodeKind::Sequence)
    problem = "the target handle is not a sequence";
  else if (seq.ran || seq.inSequence)
    problem = "the sequence has already started or sits inside another sequence";
  else if (&child == &seq || child.kind == TweenNodeKind::Callback)
    problem = "a sequence cannot hold itself";
  else if (child.ran || child.inSequence)
    problem = "the tween has already started or belongs to a sequence";
  if (!problem) return true;
  Log::Warning(std::string("Tween sequence ") + what + " ignored: " + problem);
  return false;
}

// Needs `startInParent` set beforehand, as it decides the place in the list. Setting `inSequence`
// also takes the child out of the top-level update.
void TweenManager::Link(TweenNode& seq, TweenNode& child) {
  child.inSequence = true;
  child.parent = seq.index;
  // After the last child starting no later, so equal start times keep their insertion order.
  uint32_t after = seq.lastChild;
  while (after != TWEEN_NONE && At(after).startInParent > child.startInParent)
    after = At(after).prevSibling;
  const uint32_t before = after == TWEEN_NONE ? seq.firstChild : At(after).nextSibling;
  child.prevSibling = after;
  child.nextSibling = before;
  (after == TWEEN_NONE ? seq.firstChild : At(after).nextSibling) = child.index;
  (before == TWEEN_NONE ? seq.lastChild : At(before).prevSibling) = child.index;
  // The length only grows here, and a callback placed past the end extends it too, so the play
  // head can reach it.
  const double end = child.startInParent + child.TotalDuration();
  seq.duration = std::max(seq.duration, static_cast<float>(end));
}

bool TweenManager::Insert(TweenNode& seq, double time, TweenNode& child) {
  if (!CanInsert(seq, child, "insert")) return false;
  // An endless child would give the sequence an infinite length.
  if (child.loops < 0) {
    Log::Warning("Tween with endless loops put into a sequence: it plays one cycle");
    child.loops = 1;
  }
  // The child's own delay becomes part of the timeline.
  child.startInParent = std::max(0.0, time) + child.delay;
  Link(seq, child);
  // Kept without the child's delay: inserting at 2 with a delay of 0.5 starts the child at 2.5 but
  // records 2.
  seq.lastInsertTime = std::max(0.0, time);
  return true;
}

bool TweenManager::Prepend(TweenNode& seq, TweenNode& child) {
  if (!CanInsert(seq, child, "prepend")) return false;
  if (child.loops < 0) child.loops = 1;
  // Putting 0.5 s of delay and 1 s of tween before a 3 s sequence shifts its children by 1.5 and
  // makes it 4.5 s long. The check comes first, so a refused child moves nothing.
  AddInterval(seq, child.delay + child.TotalDuration(), true);
  return Insert(seq, 0, child);
}

bool TweenManager::InsertCallback(TweenNode& seq, double time, TweenCallback cb) {
  if (seq.kind != TweenNodeKind::Sequence || seq.ran || seq.inSequence) {
    Log::Warning("Tween sequence callback ignored: the sequence has already started");
    return false;
  }
  // Created only after the check, so a refused callback takes no slot. Its function travels in
  // `onComplete`, which PassChild fires.
  TweenNode& c = Create(TweenNodeKind::Callback);
  c.onComplete = std::move(cb);
  c.startInParent = std::max(0.0, time);
  Link(seq, c);
  seq.lastInsertTime = c.startInParent;
  return true;
}

bool TweenManager::AddInterval(TweenNode& seq, double seconds, bool atStart) {
  if (seq.kind != TweenNodeKind::Sequence || seq.ran || seq.inSequence) {
    Log::Warning("Tween sequence interval ignored: the sequence has already started");
    return false;
  }
  seconds = std::max(0.0, seconds);
  if (atStart) {
    for (uint32_t i = seq.firstChild; i != TWEEN_NONE; i = At(i).nextSibling)
      At(i).startInParent += seconds;
    seq.lastInsertTime += seconds;
  }
  // A wait has no record of its own; it is just length without a child in it.
  seq.duration += static_cast<float>(seconds);
  return true;
}

// ---- Ending -----------------------------------------------------------------------------------

void TweenManager::MarkKilled(TweenNode& n) {
  if (n.killed) return;
  // Flagged before any callback runs, so a Kill() from onKill returns at once instead of firing it
  // twice.
  n.killed = true;
  // Children go first, so their onKill runs before the sequence's own.
  for (uint32_t c = n.firstChild; c != TWEEN_NONE; c = At(c).nextSibling) MarkKilled(At(c));
  if (n.kind != TweenNodeKind::Callback) Fire(n, &TweenNode::onKill);
}

void TweenManager::Kill(TweenNode& n, bool complete) {
  if (n.killed) return;
  if (n.inSequence) {
    Log::Warning("Tween inside a sequence cannot be killed on its own; kill the sequence");
    return;
  }
  // An endless tween cannot be completed, so it is simply killed, whereas Complete() leaves it
  // running.
  if (complete && n.loops >= 0) {
    Complete(n);
    return;
  }
  MarkKilled(n);
}

void TweenManager::Complete(TweenNode& n) {
  if (n.killed) return;
  if (n.inSequence) {
    Log::Warning("Tween inside a sequence cannot be completed on its own; complete the sequence");
    return;
  }
  if (n.loops < 0) return;  // endless: there is no end to jump to
  if (n.updating) {
    n.pendingComplete = true;  // finished by Advance once its callbacks return
    return;
  }
  // With the target gone, no value is written and onComplete is skipped; only onKill fires.
  if (n.hasTarget && !n.target) {
    MarkKilled(n);
    return;
  }
  n.ran = true;
  n.updating = true;
  n.delayElapsed = n.delay;
  Startup(n);
  if (!n.startFired) {
    n.startFired = true;
    Fire(n, &TweenNode::onStart);
  }
  if (!n.killed) {
    // Moving from the current position, not straight to the end, makes a sequence play the cycles
    // and callbacks still ahead of it.
    const double from = n.position;
    n.position = n.TotalDuration();
    GotoTop(n, from, n.position);
  }
  n.updating = false;
  // Drops requests made by the callbacks above, since the tween is finishing anyway.
  n.pendingComplete = false;
  if (!n.killed) FinishCompleted(n);
}

// Records are only flagged here, so the list does not shrink under the loop. A tween inside a
// sequence is not matched by its own target; the sequence's target counts.
int TweenManager::KillTarget(const Object* target, bool complete) {
  if (!target) return 0;
  int count = 0;
  const size_t size = _active.size();  // tweens made by the callbacks below are not touched
  for (size_t i = 0; i < size; ++i) {
    TweenNode& n = At(_active[i]);
    if (n.serial == 0 || n.killed || n.inSequence || !n.hasTarget || n.target.Get() != target)
      continue;
    Kill(n, complete);
    ++count;
  }
  return count;
}

int TweenManager::CompleteTarget(const Object* target) {
  if (!target) return 0;
  int count = 0;
  const size_t size = _active.size();
  for (size_t i = 0; i < size; ++i) {
    TweenNode& n = At(_active[i]);
    // Endless tweens are left running and not counted, unlike in KillTarget.
    if (n.serial == 0 || n.killed || n.inSequence || n.loops < 0 || !n.hasTarget ||
        n.target.Get() != target)
      continue;
    Complete(n);
    ++count;
  }
  return count;
}

// Paused tweens and those still waiting out their delay count as well.
bool TweenManager::IsTweening(const Object* target) const {
  if (!target) return false;
  for (uint32_t i : _active) {
    const TweenNode& n = _blocks[i / BLOCK_SIZE][i % BLOCK_SIZE];
    if (n.serial != 0 && !n.killed && !n.inSequence && n.hasTarget && n.target.Get() == target)
      return true;
  }
  return false;
}

// Even with `complete`, endless tweens are ended where they stand. Tweens created by the callbacks
// lie past `size` and survive.
int TweenManager::KillAll(bool complete) {
  int count = 0;
  const size_t size = _active.size();
  for (size_t i = 0; i < size; ++i) {
    TweenNode& n = At(_active[i]);
    if (n.serial == 0 || n.killed || n.inSequence) continue;
    Kill(n, complete);
    ++count;
  }
  return count;
}
