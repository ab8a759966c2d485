// TweenManager: the runtime module that owns and advances every tween.
//
// Once a frame, after the coroutine phase (AfterUpdate), each top-level tween advances by the
// frame's scaled step, or by the real step when it runs in real time. A tween made before the
// pass (in OnUpdate, say) advances in that same pass; one made inside a tween callback waits for
// the next frame. Records come from a pool of fixed blocks that never move, so callbacks may make
// and kill tweens freely; ended records are recycled at the end of each pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/core/Runtime.h"
#include "runtime/tween/Tween.h"

struct TweenNode;
enum class TweenNodeKind : uint8_t;

class TweenManager : public RuntimeModule {
 public:
  TweenManager();
  ~TweenManager() override;

  /// The manager of the current runtime, or nullptr when no runtime runs.
  static TweenManager* Instance();

  /// Advances every tween by this frame's step (the frame loop calls it).
  void AfterUpdate() override;

  /// The ease of tweens that were given none.
  Ease defaultEase = Ease::OutQuad;

  /// Live top-level tweens and sequences (tweens inside sequences not counted).
  int ActiveCount() const;
  /// Pooled records made so far; it stops growing once the pool is warm.
  size_t Capacity() const { return _blocks.size() * BLOCK_SIZE; }

  // ---- Used by the handles (Tween.cpp) and the helpers (Tweens.cpp) ----
  /// A fresh record of `kind`, queued to start on the next pass.
  TweenNode& Create(TweenNodeKind kind);
  /// The live record behind `id`, or nullptr once it ended.
  TweenNode* Find(TweenId id);
  /// The record in slot `index` (live or free).
  TweenNode& At(uint32_t index);
  /// Ends `n`, at its end first when `complete`; OnKill runs once.
  void Kill(TweenNode& n, bool complete);
  /// Jumps `n` to its end and ends it (not for endless tweens).
  void Complete(TweenNode& n);
  /// Reads the start value now and shows it (the From mode jumps there before the first pass).
  void StartNow(TweenNode& n);
  /// Puts `child` on `seq`'s timeline at `time`; false (with a warning) if either is unfit.
  bool Insert(TweenNode& seq, double time, TweenNode& child);
  /// Moves everything on `seq` later by `child`'s length and puts `child` at the start.
  bool Prepend(TweenNode& seq, TweenNode& child);
  /// Puts a callback on `seq`'s timeline at `time`.
  bool InsertCallback(TweenNode& seq, double time, TweenCallback cb);
  /// Adds a wait of `seconds` at the end of `seq`, or at its start (moving everything later).
  bool AddInterval(TweenNode& seq, double seconds, bool atStart);
  /// Kills every top-level tween of `target`; returns how many.
  int KillTarget(const Object* target, bool complete);
  /// Completes every top-level tween of `target`; returns how many.
  int CompleteTarget(const Object* target);
  /// True while a top-level tween of `target` is alive.
  bool IsTweening(const Object* target) const;
  /// Kills everything; returns how many top-level tweens ended.
  int KillAll(bool complete);

 private:
  static constexpr uint32_t BLOCK_SIZE = 64;
  enum class Mode { Play, Rewind };  // Rewind: silent jump, no callbacks

  bool CanInsert(const TweenNode& seq, const TweenNode& child, const char* what) const;
  void Link(TweenNode& seq, TweenNode& child);
  void Startup(TweenNode& n);
  void MarkKilled(TweenNode& n);
  void Advance(TweenNode& n, float dt);
  void GotoTop(TweenNode& n, double from, double to);
  void ApplyValue(TweenNode& n, double time);
  void SequenceGoto(TweenNode& s, double from, double to, Mode mode);
  void Pass(TweenNode& s, double from, double to, Mode mode);
  void PassChild(TweenNode& c, double to, bool forward, Mode mode);
  void FinishCompleted(TweenNode& n);
  void Fire(TweenNode& n, TweenCallback TweenNode::*which);
  void Free(TweenNode& n);
  void Compact();

  std::vector<std::unique_ptr<TweenNode[]>> _blocks;
  std::vector<uint32_t> _free;
  std::vector<uint32_t> _active;  // top-level records, in creation order
  bool _updating = false;
  bool _tearingDown = false;
};
