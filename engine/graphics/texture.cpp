/*
 * Stores an image as RGBA bytes with the bottom row first, and flips the rows when it decodes or
 * encodes, since image files start at the top. Pixel (x, y) begins at byte (y * width + x) * 4, so
 * the two sides and the pixel buffer must change together. LoadImage, Fill and Resize end with
 * Apply, which advances the version; SetPixel does not, so its caller calls Apply once after a
 * batch of edits.
 */
#include "engine/graphics/texture.h"

#include "engine/base/error.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/files.h"
#include "engine/base/log.h"

namespace Engine {

namespace {

// Clamping first makes an out-of-range channel saturate instead of wrapping; 0.5 gives 127.5,
// which lround stores as 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

namespace {

// A negative side becomes 0, so the later casts to size_t cannot wrap. With both sides at the
// limit the pixels take 16384 * 16384 * 4 bytes, 1 GiB.
int CheckedSide(const char* member, int side) {
  if (side > Texture2D::kMaxSide)
    throw ArgumentError(std::string("Texture2D.") + member + ": a side of " + std::to_string(side) +
                        " pixels is beyond " + std::to_string(Texture2D::kMaxSide));
  return std::max(side, 0);
}

}  // namespace

Texture2D::Texture2D(int width, int height)
    : width_(CheckedSide("Texture2D", width)),
      height_(CheckedSide("Texture2D", height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {}

void Texture2D::Describe(Class<Texture2D, Object>& type) {
  type.Factory<&Texture2D::Make>();
  type.Property<&Texture2D::width>("width");
  type.Property<&Texture2D::height>("height");
  type.Property<&Texture2D::name, &Texture2D::SetName>("name");
  type.Method<&Texture2D::LoadImage>("LoadImage");
  type.Method<&Texture2D::EncodeToPNG>("EncodeToPNG");
  type.Method<&Texture2D::GetPixel>("GetPixel");
  type.Method<&Texture2D::SetPixel>("SetPixel");
  type.Method<&Texture2D::Apply>("Apply");
}

bool Texture2D::LoadImage(const std::string& bytes) {
  int w = 0, h = 0, n = 0;
  // The final 4 asks for RGBA whatever the source holds, so its own channel count in n goes
  // unused. No member changes until the decode has succeeded.
  stbi_uc* data = bytes.empty() ? nullptr
                                : stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                        static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!data) {
    Log::Warningf("Texture2D.LoadImage: not an image ({} bytes)", bytes.size());
    return false;
  }
  width_ = w;
  height_ = h;
  pixels_.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  // Images store the top row first; textures the bottom row.
  const size_t row = static_cast<size_t>(w) * 4;
  // With h = 3, decoded row 0 lands in row 2 and decoded row 2 in row 0.
  for (int y = 0; y < h; ++y)
    std::memcpy(pixels_.data() + static_cast<size_t>(h - 1 - y) * row, data + static_cast<size_t>(y) * row, row);
  stbi_image_free(data);
  Apply();
  return true;
}

Ref<Texture2D> Texture2D::FromFile(const std::string& path) {
  std::optional<std::string> bytes = ReadFile(path);
  if (!bytes) {
    Log::Warningf("Texture2D: cannot read {}", path);
    return nullptr;
  }
  Ref<Texture2D> t = New<Texture2D>();
  if (!t->LoadImage(*bytes)) return nullptr;
  t->SetName(path);
  return t;
}

std::string Texture2D::EncodeToPNG() const {
  // The start of the last row is found from height_ - 1, which needs at least one row.
  if (width_ == 0 || height_ == 0) return {};
  std::string out;
  const int stride = width_ * 4;
  // Hand the rows over top first: negative stride from the last row.
  const uint8_t* top = pixels_.data() + static_cast<size_t>(height_ - 1) * static_cast<size_t>(stride);
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
      &out, width_, height_, 4, top, -stride);
  return out;
}

Color Texture2D::GetPixel(int x, int y) const {
  if (width_ == 0 || height_ == 0) return {};
  // Reads outside the texture take the nearest edge pixel: (-3, 9) on a 4 x 4 texture reads (0,
  // 3). Writes through SetPixel are dropped instead.
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const uint8_t* p =
      pixels_.data() + (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  return Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

void Texture2D::Fill(const Color& c) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) SetPixel(x, y, c);
  Apply();
}

void Texture2D::Resize(int width, int height) {
  // Both sides are checked before anything changes, so a throw leaves the texture intact.
  width = CheckedSide("Resize", width);
  height = CheckedSide("Resize", height);
  std::vector<uint8_t> next(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  // Rows are copied one by one because the old and new strides differ; the bottom left corner
  // stays in place. From 4 x 4 to 2 x 6, four rows keep their first two pixels and rows 4 and 5
  // stay zero.
  for (int y = 0; y < std::min(height, height_); ++y)
    std::memcpy(next.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4,
                pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_) * 4,
                static_cast<size_t>(std::min(width, width_)) * 4);
  pixels_ = std::move(next);
  width_ = width;
  height_ = height;
  Apply();
}

}  // namespace Engine
