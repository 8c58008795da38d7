#include "effect/opening.h"

#include <optional>
#include <utility>

#include "effect/effect_schedule.h"
#include "effect/form_edges.h"
#include "effect/frame_sizes.h"
#include "effect/rotate_frame.h"
#include "effect/section_transfer.h"
#include "effect/stage.h"
#include "effect/store/pair_reader.h"
#include "platform/kept_memory.h"

namespace {

using platform::HBITMAP;
using platform::HDC;

// The opening schedule: widths WdminCreate, + step, + 2 step, ... while the diagonal stays below
// the shorter side. A width that leaves the range a frame inside the form can have (a negative
// step shrinking past zero wraps to a huge unsigned width, and 32-bit squares can wrap) ends the
// effect too, so every schedule is bounded.
class OpeningSteps : public effect::EffectSchedule {
 public:
  OpeningSteps(const effect::ScheduleSettings& settings, std::uint16_t first_width,
               const effect::FrameListener& listener)
      : EffectSchedule(effect::EffectKind::Opening, settings, listener),
        m_(effect::shorter_side(settings.width, settings.height)) {
    resize(first_width);
  }

  bool more() const { return has_area() && d_ < static_cast<std::int64_t>(m_) && shape_.w < m_; }

  bool show(int) override { return true; }
  void advance(bool) override {
    report(true);
    shape_.angle = effect::turn(shape_.angle, settings_.angle_step);
    resize(shape_.w + static_cast<std::uint32_t>(settings_.width_step));
  }

 private:
  void resize(std::uint32_t w) {
    if (!has_area()) return;  // no proportions to keep: more() is false
    set_width(w);
    d_ = effect::frame_diagonal(shape_.w, shape_.q);
  }

  const std::uint32_t m_;
  std::int32_t d_ = 0;
};

// The copy of the decoded picture that the closing effect will play from: a context of its own
// with its section selected. It goes to the caller only once the opening has run to its end; an
// exception before that releases it with everything else.
class ImageForClosing {
 public:
  ImageForClosing() = default;
  ~ImageForClosing() {
    // The context goes first, which lets its section go.
    dc_.reset();
    bitmap_.reset();
  }
  ImageForClosing(const ImageForClosing&) = delete;
  ImageForClosing& operator=(const ImageForClosing&) = delete;

  void copy_from(HDC screen, HDC source, std::int32_t width, std::int32_t height) {
    dc_.reset(platform::CreateCompatibleDC(screen));
    bitmap_.reset(effect::make_section(dc_.get(), width, height));
    platform::SelectObject(dc_.get(), bitmap_.get());
    platform::BitBlt(dc_.get(), 0, 0, width, height, source, 0, 0, platform::srccopy);
    // A context without its picture holds nothing.
    if (!bitmap_) platform::DeleteDC(dc_.release());
  }
  void hand_over(effect::OwnedDC& dc, effect::OwnedBitmap& bitmap) {
    dc.reset(dc_.release());
    bitmap.reset(bitmap_.release());
  }

 private:
  effect::OwnedDC dc_;
  effect::OwnedBitmap bitmap_;
};

}  // namespace

namespace effect {

bool play_opening(const PairNames& names, const FormRect& form, const EffectSettings& settings,
                  const FrameListener& listener, OwnedDC& image_dc, OwnedBitmap& image_bitmap) {
  const std::int32_t W = form.width;
  const std::int32_t H = form.height;
  if (!edges_fit_or_report(form, "the opening")) return false;
  std::optional<store::PairReader> stored =
      store::PairReader::open(names.temp_dir, names.raster_name, names.size_name, W, H);
  if (!stored) return false;

  EffectStage stage(form.left, form.top, W, H);
  const HDC source_work = stage.source_work();

  const HBITMAP decoded = stage.make_source_image(W, H);
  {
    // The decode writes every byte, so the buffer comes from the kept memory as it was left.
    Bitmap24 pixels = platform::kept_surface(W, H);
    stored->decode(pixels);
    write_rows(source_work, decoded, pixels);
    platform::give_kept_surface(pixels);
  }
  platform::SelectObject(source_work, decoded);

  ImageForClosing image;
  image.copy_from(stage.screen(), source_work, W, H);

  stage.prepare_frames();
  const FrameSetup setup = stage.frame_setup(W, H);
  OpeningSteps steps({W, H, settings.width_step, settings.angle_step, settings.pause},
                     settings.edge_width, listener);
  while (steps.more()) Rotate_Frame(setup, steps.shape(), steps);

  stage.release();
  stored->close();
  image.hand_over(image_dc, image_bitmap);
  return true;
}

}  // namespace effect
