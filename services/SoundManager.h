// SoundManager: the services kit's sound player. This part holds the one looping music track
// and its control — play, pause around full-screen ads, resume, stop, re-apply the player's
// music switch — obeying the configuration's SoundMusic switch and the stored one. Music clips
// are read from "Sounds/Musics".
#pragma once

#include <memory>
#include <string>

#include "services/BaseManager.h"

class AudioClips;
class AudioVoice;

class SoundManager : public BaseManager {
  COMPONENT(SoundManager)

 public:
  /// Folder of the music clips, under the assets folder.
  static constexpr const char* MUSICS_FOLDER = "Sounds/Musics";

  SoundManager();
  ~SoundManager() override;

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
  /// Resumes the music when the stored switch is on and holds it otherwise.
  void CheckStartStopMusic();

  /// The music source (null before the first music request).
  const AudioVoice* musicSource() const { return _audioSourceMusics.get(); }
  /// Whether music is playing now.
  bool isMusicPlaying() const;

 private:
  std::unique_ptr<AudioVoice> _audioSourceMusics;
  std::unique_ptr<AudioClips> _clips;
};
