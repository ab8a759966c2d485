// ScreenKeyboard: the on-screen keyboard a phone platform opens for text entry. The desktop has
// none, so Open() returns nothing unless a platform (or a test) installs an opener.
#pragma once

#include <memory>
#include <string>

/// Layout asked of the on-screen keyboard.
enum class KeyboardType {
  Default,
  ASCIICapable,
  NumbersAndPunctuation,
  URL,
  NumberPad,
  PhonePad,
  NamePhonePad,
  EmailAddress,
  Social,
  Search
};

/// What to open: the starting text and how the keyboard behaves.
struct KeyboardRequest {
  std::string text;
  KeyboardType keyboardType = KeyboardType::Default;
  bool autocorrection = true;
  bool multiline = false;
  bool secure = false;
  bool alert = false;
  std::string textPlaceholder;
  int characterLimit = 0;  // 0 = no limit
};

class ScreenKeyboard {
 public:
  enum class Status { Visible, Done, Canceled, LostFocus };

  virtual ~ScreenKeyboard() = default;
  /// True while the keyboard is on screen.
  virtual bool active() const = 0;
  /// How the keyboard was closed (Visible while it is open).
  virtual Status status() const = 0;
  /// The text typed so far.
  virtual const std::string& text() const = 0;

  /// Makes a keyboard for a request, or nullptr when the platform has none.
  using Opener = std::shared_ptr<ScreenKeyboard> (*)(const KeyboardRequest&);
  /// Opens a keyboard through the installed opener; nullptr on the desktop.
  static std::shared_ptr<ScreenKeyboard> Open(const KeyboardRequest& request);
  /// Installs the platform's opener (nullptr: none); returns the previous one.
  static Opener SetOpener(Opener opener);
};
