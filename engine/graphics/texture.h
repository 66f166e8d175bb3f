#pragma once
// A texture: 8-bit RGBA pixels kept in memory, the first row at the bottom
// (the screen's convention). What draws it notices a change by `version`,
// which every edit advances.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/maths.h"
#include "engine/reflect/class.h"
#include "engine/reflect/values.h"

namespace Engine {

class Texture2D : public Object {
 public:
  // A side of more than this many pixels is an argument error: a script's
  // numbers size the pixels.
  static constexpr int kMaxSide = 16384;

  Texture2D() = default;
  Texture2D(int width, int height);
  static void Describe(Class<Texture2D, Object>& type);
  static Ref<Texture2D> Make(int width, int height) { return New<Texture2D>(width, height); }

  // Decodes a PNG (or another common image format); a damaged or empty image
  // leaves the texture as it was, logs a warning and answers false.
  bool LoadImage(const std::string& bytes);
  // A texture read from an image file; none (and a warning) when it cannot be read.
  static Ref<Texture2D> FromFile(const std::string& path);
  std::string EncodeToPNG() const;

  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, const Color& c);
  void Fill(const Color& c);
  // Keeps pixels with the new size; added ones are clear.
  void Resize(int width, int height);
  // Marks the pixels changed for the drawing.
  void Apply() { ++version_; }

  const uint8_t* Pixels() const { return pixels_.data(); }
  uint8_t* MutablePixels() { return pixels_.data(); }
  uint64_t version() const { return version_; }

 private:
  std::string name_;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

}  // namespace Engine
