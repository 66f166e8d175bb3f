#pragma once
// Numbers that count towards each new value in a few visible steps, 1/`FPS`
// seconds of real time apart, instead of jumping. A value is a 32-bit
// integer or a script big integer (a table with arithmetic and "ToString"),
// which a small chunk steps in the script environment. The first value of a
// kind, and a value that arrives while the object is inactive, are shown at
// once; disabling the watcher shows the integer target.
//
// `NumberDanceWatcher` shows the number with group separators;
// `LocalizedNumberDanceWatcher` abbreviates it from `Kilo` and `Mega` on with
// the string table's suffixes, and drops integers that arrive while it is
// not active and enabled.

#include <cstdint>
#include <string>

#include "engine/reflect/class.h"
#include "engine/scene/routine.h"
#include "runtime/mvvm/text_sink.h"
#include "runtime/mvvm/view_watcher.h"

namespace Fenwrit::MVVM::Watcher {

// The counting both watchers share.
class CountingNumberWatcher : public ViewWatcher, public INotifyValueChanged {
 public:
  enum class NumberKind { None = 0, Int = 1, BigInt = 2 };
  static void Describe(Engine::Class<CountingNumberWatcher, ViewWatcher>& type);

  void ShowInt(int value);
  void ShowBig(const Engine::Ref<Engine::ScriptTable>& value);

  int FPS() const { return fps_; }
  void SetFPS(int fps);
  int MaxFadeCount = 10;

 protected:
  CountingNumberWatcher(std::string_view word, bool localized)
      : sink_(word, TextSink::Kinds::UiAndSdf), localized_(localized) {}
  void OnDisable() override;
  // The text of an integer.
  virtual std::string Text(int value) const = 0;

 private:
  Engine::Routine CountInt();
  Engine::Routine CountBig();
  void Write(const std::string& text) { sink_.Write(sceneObject(), text); }
  void WriteBig(const Engine::Ref<Engine::ScriptTable>& value);
  void Switch(NumberKind kind);

  int fps_ = 20;
  NumberKind kind_ = NumberKind::None;
  bool initialised_ = false;
  int intTarget_ = 0;
  int intCurrent_ = 0;
  Engine::Ref<Engine::ScriptTable> bigTarget_;
  Engine::Ref<Engine::ScriptTable> bigCurrent_;
  TextSink sink_;
  bool localized_;
};

class NumberDanceWatcher : public CountingNumberWatcher {
 public:
  static void Describe(Engine::Class<NumberDanceWatcher, CountingNumberWatcher>& type);
  NumberDanceWatcher() : CountingNumberWatcher("NumberDanceWatcher", false) {}

 protected:
  std::string Text(int value) const override;
};

class LocalizedNumberDanceWatcher : public CountingNumberWatcher {
 public:
  static void Describe(Engine::Class<LocalizedNumberDanceWatcher, CountingNumberWatcher>& type);
  LocalizedNumberDanceWatcher() : CountingNumberWatcher("NumberDanceWatcher1", true) {}

  int Kilo() const { return kilo_; }
  void SetKilo(int kilo);
  int Mega() const { return mega_; }
  void SetMega(int mega);
  std::string kiloKey = "K";
  std::string megaKey = "M";

 protected:
  std::string Text(int value) const override;

 private:
  int kilo_ = 10000;
  int mega_ = 1000000;
};

}  // namespace Fenwrit::MVVM::Watcher
