// SoundManager: the services kit's player of named sound effects and one music track. Clips come
// from its SoundResourcesManager ("Sounds/Effects", "Sounds/Musics"). Effects are throttled per
// clip name + key in game time, so a burst of requests plays at most once per short interval;
// each name + key has one source, made on first use and reused, which can loop, follow an object
// with a distance fade, and be paused, resumed or stopped by name. Music plays on one looping
// source. Both obey the configuration's switches and the player's stored ones.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/SoundCue.h"
#include "runtime/core/Fields.h"
#include "runtime/core/Random.h"
#include "services/BaseManager.h"
#include "services/SoundResourcesManager.h"

class AudioClip;
class AudioVoice;

class SoundManager : public BaseManager {
  COMPONENT(SoundManager)

 public:
  /// Folder of the music clips, under the assets folder.
  static constexpr const char* MUSICS_FOLDER = "Sounds/Musics";
  /// Errors written for unknown names.
  static inline const std::string EFFECT_NOT_FOUND = "[SOUNDMANAGER] EFFECT NOT FOUND ";
  static inline const std::string MUSIC_NOT_FOUND = "[SOUNDMANAGER] MUSIC NOT FOUND ";
  static inline const std::string NOT_LOOPING = "[SOUNDMANAGER] EFFECT NOT FOUND OR NOT LOOPING ";

  /// The options of one play request.
  struct SoundEffectSetup {
    /// Seconds of game time before the same name + key may play again.
    float delta = 0.03f;
    /// Separates independent players of the same clip.
    std::string key;
    float volume = 1;
    float pitch = 1;
    /// Loop the clip on the source instead of playing it once.
    bool loop = false;
    /// The object the source follows; set, the sound is positional.
    GameObject* spacialParent = nullptr;
    /// Distance at which the positional sound has faded out.
    float spacialMaxDistance = 10;
  };
  /// One effect source and its throttle.
  struct SoundElement {
    /// The effect's own source; null once the object it followed was destroyed.
    std::unique_ptr<AudioVoice> audioSource;
    /// Game time before which the effect may not play again.
    float time = 0;
    /// The object the source follows, if any.
    Ref<GameObject> parent;
    bool positional = false;
  };

  /// Where the listener stands (authored; the player): positional sounds fade with the distance
  /// from it. Without one the listener stays at the origin.
  Ref<Transform> listener;

  SoundManager();
  ~SoundManager() override;
  void Describe(Fields& f) override;
  /// Entries made ready per effect clip at creation: the first play of a clip (or of a clip
  /// with another key) takes one instead of fresh storage.
  static constexpr size_t SPARE_ENTRIES_PER_CLIP = 3;
  /// Characters of clip name + key a spare entry holds without growing.
  static constexpr size_t SPARE_KEY_CHARS = 48;

  /// Creation step: makes the child "SoundResourcesManager", which loads the clip tables, and
  /// makes the spare entries ready.
  void OnCreate() override;
  /// Moves the listener and the positional sources after the frame's movement.
  void OnLateUpdate() override;

  /// Plays effect `song` once at `volume`, throttled `delta` seconds per `song` + `key`.
  void PlayEffect(const std::string& song, float volume = 1, const std::string& key = "",
                  float delta = 0.03f);
  /// The same at `pitch`.
  void PlayEffect(const std::string& song, float volume, float pitch, const std::string& key,
                  float delta = 0.03f);
  /// The same, looping the clip when `loop`.
  void PlayEffect(const std::string& song, float volume, float pitch, bool loop,
                  const std::string& key, float delta = 0.03f);
  /// The same from a source that follows `spacialParent`, silent from `spacialMaxDistance` on.
  void PlayEffect(const std::string& song, float volume, float pitch, GameObject* spacialParent,
                  float spacialMaxDistance, bool loop, const std::string& key, float delta = 0.03f);
  /// Plays `song` with every option of `setup`.
  void PlayEffect(const std::string& song, const SoundEffectSetup& setup);

  /// Pauses the looping effect entry `song` (clip name + key).
  void PauseEffect(const std::string& song);
  /// Resumes the looping effect entry `song`.
  void UnPauseEffect(const std::string& song);
  /// Stops the effect entry `song`.
  void StopEffect(const std::string& song);
  /// The source of effect entry `song`, or null (with an error when there is no entry).
  AudioVoice* GetEffectAudioSource(const std::string& song);
  /// Entries made so far (one per clip name + key that has played).
  int EffectCount() const { return static_cast<int>(_effects.size()); }
  /// Spare entries still ready for a first play.
  int SpareEntryCount() const { return static_cast<int>(_spareEntries.size()); }
  /// Effects played so far by clip name (throttled requests not counted); the run summary's
  /// "sounds".
  const std::map<std::string, int>& playCounts() const { return _playCounts; }

  /// Whether effects may play: the configuration's SoundEffect and the stored switch are on.
  bool CanEffect() const;
  /// Whether music may play: the configuration's SoundMusic and the stored music switch are on.
  bool CanMusic() const;
  /// Plays the music clip `song` in a loop at `volume`; nothing when music may not play, and
  /// "[SOUNDMANAGER] MUSIC NOT FOUND <song>" when there is no such clip.
  void PlayMusic(const std::string& song, float volume);
  /// Holds the music where it is.
  void PauseMusic();
  /// Resumes held music, only when music may play.
  void UnPauseMusic();
  /// Takes the clip off the music source.
  void StopMusic();
  /// Resumes the music when the stored switch is on and holds it otherwise. Music asked for
  /// while it was switched off starts now.
  void CheckStartStopMusic();

  /// The music source (null before the first music request).
  const AudioVoice* musicSource() const { return _audioSourceMusics.get(); }
  /// Whether music is playing now.
  bool isMusicPlaying() const;
  /// Name of the music clip on the source (empty when none).
  const std::string& musicName() const { return _musicName; }
  /// The clip tables.
  SoundResourcesManager* resources() const { return _rc.Get(); }
  /// The generator of pitch variations: apart from the game's, so sound never changes a run.
  RandomState& soundRandom() { return _random; }
  /// Plays `cue` (its pitch varied within its jitter) with `extraKey` after its own key.
  void PlayCue(const SoundCue& cue, const std::string& extraKey);

 private:
  using Effects = std::unordered_map<std::string, SoundElement>;

  void _PlayEffect(const std::string& song, const SoundEffectSetup& setup);
  void PrepareSpares();
  SoundElement& TakeEntry(const std::string& entryKey);
  void CountPlay(const std::string& song);
  std::shared_ptr<const AudioClip> FindEffect(const std::string& song) const;
  std::shared_ptr<const AudioClip> FindMusic(const std::string& song) const;

  std::unique_ptr<AudioVoice> _audioSourceMusics;
  Effects _effects;
  // Entries never played, each with its voice and room for a long key, taken by first plays.
  std::vector<Effects::node_type> _spareEntries;
  // A zero count per clip not played yet: its first play moves it into _playCounts.
  std::map<std::string, int> _unplayed;
  Ref<SoundResourcesManager> _rc;
  std::string _entryKey;  // reused so steady plays allocate nothing
  std::string _musicName;
  std::string _wantedMusic;
  float _wantedVolume = 1;
  RandomState _random;
  std::map<std::string, int> _playCounts;
};
