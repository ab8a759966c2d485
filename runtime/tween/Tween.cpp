/*
 * Turns calls on tween handles into edits of the manager's nodes. A handle carries an index and a
 * serial, and each call looks its node up again, so no node pointer is kept between calls. When
 * the lookup fails, plain settings do nothing, queries return zero or false, and sequence calls
 * log a warning. Settings are written straight into the node, while starting, completing, killing
 * and laying out sequences are left to TweenManager.
 */
#include "runtime/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/core/Log.h"
#include "runtime/tween/TweenManager.h"
#include "runtime/tween/TweenNode.h"

namespace {

// Null when there is no manager or it finds no node for the id. A non-null result therefore proves
// the manager exists, which is why callers use Instance() afterwards without checking it.
TweenNode* Live(TweenId id) {
  TweenManager* m = TweenManager::Instance();
  return m ? m->Find(id) : nullptr;
}

/// Timing settings are fixed once the tween runs or sits in a sequence (its parent has already
/// laid out its timeline).
bool TimingEditable(const TweenNode& n, const char* what) {
  if (!n.ran && !n.inSequence) return true;
  Log::Warning(std::string("Tween ") + what + " ignored: the tween has already started or " +
               "belongs to a sequence");
  return false;
}

}  // namespace

namespace tween_detail {

TweenId CreateValue(TweenValueKind kind, TweenGetter getter, TweenSetter setter, const Vec4& end,
                    float duration) {
  TweenManager* m = TweenManager::Instance();
  if (!m) {
    Log::Error("Tween made with no runtime running; ignored");
    // The empty handle lets the caller's chained settings run on harmlessly, since Live finds no
    // manager for them either.
    return {};
  }
  TweenNode& n = m->Create(TweenNodeKind::Value);
  n.valueKind = kind;
  n.getter = std::move(getter);
  n.setter = std::move(setter);
  n.endValue = end;
  n.duration = duration > 0 ? duration : 0;  // also catches NaN
  return {n.index, n.serial};
}

bool IsActive(TweenId id) {
  return Live(id) != nullptr;
}

bool IsPlaying(TweenId id) {
  TweenNode* n = Live(id);
  return n && !n->paused;
}

void SetEase(TweenId id, Ease ease, float param) {
  if (TweenNode* n = Live(id)) {
    n->ease = ease;
    n->easeParam = param;
    // Drops an earlier curve, so the ease chosen last is the only one set.
    n->easeCurve = nullptr;
  }
}

void SetEaseCurve(TweenId id, const Curve* curve) {
  // A null or empty curve clears the setting and leaves the node's named ease in place. The curve
  // is held by pointer, so it must outlive its use by the tween.
  if (TweenNode* n = Live(id)) n->easeCurve = curve && !curve->empty() ? curve : nullptr;
}

void SetDelay(TweenId id, float seconds) {
  TweenNode* n = Live(id);
  if (n && TimingEditable(*n, "delay")) n->delay = seconds > 0 ? seconds : 0;
}

void SetLoops(TweenId id, int loops, LoopType type) {
  TweenNode* n = Live(id);
  if (!n || !TimingEditable(*n, "loops")) return;
  // Any negative count becomes -1, which Elapsed and CompletedLoops treat as having no last loop;
  // 0 becomes 1.
  n->loops = loops < 0 ? -1 : std::max(loops, 1);
  n->loopType = type;
}

void SetRelative(TweenId id, bool relative) {
  TweenNode* n = Live(id);
  // Tests started rather than TimingEditable, so this can still change inside a sequence; once the
  // tween has started it is ignored without a warning.
  if (n && !n->started) n->relative = relative;
}

void SetUnscaled(TweenId id, bool unscaled) {
  if (TweenNode* n = Live(id)) n->unscaled = unscaled;
}

void SetTarget(TweenId id, Object* target) {
  if (TweenNode* n = Live(id)) {
    n->target = target;
    n->hasTarget = target != nullptr;
  }
}

void SetSnapping(TweenId id, bool snapping) {
  if (TweenNode* n = Live(id)) n->snapping = snapping;
}

void SetRotateMode(TweenId id, RotateMode mode) {
  if (TweenNode* n = Live(id)) n->rotateMode = mode;
}

void From(TweenId id, bool relative) {
  TweenNode* n = Live(id);
  if (!n) return;
  if (n->kind != TweenNodeKind::Value || n->valueKind == TweenValueKind::Shake ||
      n->valueKind == TweenValueKind::Punch || n->started) {
    Log::Warning(
        "Tween From ignored: only value tweens that have not started can run from a value");
    return;
  }
  n->fromMode = true;
  // Only ever switches relative on: passing false keeps what SetRelative chose earlier. Both flags
  // are set before StartNow so that they are in place when the tween starts.
  if (relative) n->relative = true;
  TweenManager::Instance()->StartNow(*n);
}

// A node has one slot per event, so setting a callback again replaces the previous one. The same
// holds for the three setters below.
void OnStart(TweenId id, TweenCallback cb) {
  if (TweenNode* n = Live(id)) n->onStart = std::move(cb);
}
void OnUpdate(TweenId id, TweenCallback cb) {
  if (TweenNode* n = Live(id)) n->onUpdate = std::move(cb);
}
void OnComplete(TweenId id, TweenCallback cb) {
  if (TweenNode* n = Live(id)) n->onComplete = std::move(cb);
}
void OnKill(TweenId id, TweenCallback cb) {
  if (TweenNode* n = Live(id)) n->onKill = std::move(cb);
}

void Complete(TweenId id) {
  if (TweenNode* n = Live(id)) TweenManager::Instance()->Complete(*n);
}

void Kill(TweenId id, bool complete) {
  if (TweenNode* n = Live(id)) TweenManager::Instance()->Kill(*n, complete);
}

void Pause(TweenId id) {
  if (TweenNode* n = Live(id)) n->paused = true;
}

void Play(TweenId id) {
  if (TweenNode* n = Live(id)) n->paused = false;
}

float Duration(TweenId id, bool includeLoops) {
  TweenNode* n = Live(id);
  if (!n) return 0;
  return includeLoops ? static_cast<float>(n->TotalDuration()) : n->duration;
}

float Elapsed(TweenId id, bool includeLoops) {
  TweenNode* n = Live(id);
  if (!n) return 0;
  // A tween inside a sequence is timed by lastLocal, which can be negative, hence the floor at 0;
  // a free tween uses its own position.
  double t = n->inSequence ? std::max(n->lastLocal, 0.0) : n->position;
  if (includeLoops || n->duration <= 0) return static_cast<float>(t);
  // Rounding up and subtracting one makes the exact end of a loop read as a full duration, not 0.
  // With duration 2, t = 5 gives k = 2 and 1 second elapsed, while t = 4 gives k = 1 and 2
  // seconds.
  double k = std::ceil(t / n->duration) - 1;
  // Time beyond the final loop still counts from that loop's start.
  if (n->loops > 0) k = std::min(k, static_cast<double>(n->loops - 1));
  return static_cast<float>(t - std::max(k, 0.0) * n->duration);
}

int CompletedLoops(TweenId id) {
  TweenNode* n = Live(id);
  if (!n) return 0;
  double t = n->inSequence ? std::max(n->lastLocal, 0.0) : n->position;
  // Loops of zero length cannot be divided out: all of them count as done once the total duration
  // is reached, and an endless tween reports 0.
  if (n->duration <= 0) return t >= n->TotalDuration() ? std::max(n->loops, 0) : 0;
  // The small addition counts a loop whose quotient falls just short of a whole number through
  // rounding, such as 2.9999999999.
  int k = static_cast<int>(std::floor(t / n->duration + 1e-9));
  return n->loops > 0 ? std::min(k, n->loops) : k;
}

}  // namespace tween_detail

// ---- Sequences --------------------------------------------------------------------------------

namespace {
/// The sequence and the tween behind two handles, or a warning naming the operation.
bool Pair(TweenId seq, TweenId child, const char* what, TweenNode*& s, TweenNode*& c) {
  // Both pointers are written even on failure and either may be null, so callers use them only
  // when the result is true.
  s = Live(seq);
  c = Live(child);
  if (s && c) return true;
  Log::Warning(std::string("Tween sequence ") + what +
               " ignored: the sequence or the tween has already ended");
  return false;
}
TweenNode* LiveSequence(TweenId seq, const char* what) {
  TweenNode* s = Live(seq);
  if (!s) Log::Warning(std::string("Tween sequence ") + what + " ignored: the sequence has ended");
  return s;
}
}  // namespace

TweenSequence TweenSequence::Append(const Tween& t) {
  TweenNode *s, *c;
  // The start time is the sequence's duration at this moment, so the order of chained calls
  // decides the layout. A failed call still returns the handle, and the chain goes on.
  if (Pair(_id, t.id(), "append", s, c)) TweenManager::Instance()->Insert(*s, s->duration, *c);
  return *this;
}

TweenSequence TweenSequence::Join(const Tween& t) {
  TweenNode *s, *c;
  // Starts at the last insert time instead of the end, so the tween runs alongside the one placed
  // before it.
  if (Pair(_id, t.id(), "join", s, c)) TweenManager::Instance()->Insert(*s, s->lastInsertTime, *c);
  return *this;
}

TweenSequence TweenSequence::Insert(float time, const Tween& t) {
  TweenNode *s, *c;
  if (Pair(_id, t.id(), "insert", s, c)) TweenManager::Instance()->Insert(*s, time, *c);
  return *this;
}

TweenSequence TweenSequence::Prepend(const Tween& t) {
  TweenNode *s, *c;
  if (Pair(_id, t.id(), "prepend", s, c)) TweenManager::Instance()->Prepend(*s, *c);
  return *this;
}

TweenSequence TweenSequence::AppendInterval(float seconds) {
  if (TweenNode* s = LiveSequence(_id, "interval"))
    TweenManager::Instance()->AddInterval(*s, seconds, false);
  return *this;
}

TweenSequence TweenSequence::PrependInterval(float seconds) {
  if (TweenNode* s = LiveSequence(_id, "interval"))
    TweenManager::Instance()->AddInterval(*s, seconds, true);
  return *this;
}

TweenSequence TweenSequence::AppendCallback(TweenCallback cb) {
  // The callback's time is the duration read now, so it falls after what has been appended so far.
  if (TweenNode* s = LiveSequence(_id, "callback"))
    TweenManager::Instance()->InsertCallback(*s, s->duration, std::move(cb));
  return *this;
}

TweenSequence TweenSequence::InsertCallback(float time, TweenCallback cb) {
  if (TweenNode* s = LiveSequence(_id, "callback"))
    TweenManager::Instance()->InsertCallback(*s, time, std::move(cb));
  return *this;
}
