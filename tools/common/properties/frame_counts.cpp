#include "tools/common/properties/frame_counts.h"

#include <numbers>

#include "component/TTwirlix.h"
#include "effect/frame_sizes.h"

namespace tools::common {
namespace {

// Both loops below are bounded: the opening's widths stay below the shorter side or wrap past
// it, the closing's stay between WdminClose and the form's width or leave that range.

bool has_area(FormSize form) {
  return form.width > 0 && form.height > 0;
}

FormSize size_of(const TTwirlix& twirlix) {
  return {twirlix.GetFormWidth(), twirlix.GetFormHeight()};
}

// A closing frame shows when its section has pixels and the read from scan line 1 gives a row.
bool closing_frame_shows(std::uint32_t w, std::int32_t q) {
  return w > 0 && q >= 2;
}

}  // namespace

FrameCount opening_frames(FormSize form, std::uint16_t wdmin_create, std::int32_t dobwd_create) {
  FrameCount count;
  if (!has_area(form)) return count;
  const std::uint32_t m = effect::shorter_side(form.width, form.height);
  for (std::uint32_t w = wdmin_create;; w += static_cast<std::uint32_t>(dobwd_create)) {
    const std::int32_t q = effect::frame_height(form.width, form.height, w);
    const std::int32_t d = effect::frame_diagonal(w, q);
    if (!(d < static_cast<std::int64_t>(m) && w < m)) break;
    ++count.tried;
    if (dobwd_create == 0) break;  // refused by the setter; the effect would not end
  }
  count.drawn = count.tried;
  return count;
}

FrameCount closing_frames(FormSize form, std::uint16_t wdmin_close, std::int32_t dobwd_close) {
  FrameCount count;
  if (!has_area(form)) return count;
  const auto widest = static_cast<std::uint32_t>(form.width);
  for (std::uint32_t w = effect::closing_start_width(form.width, form.height);
       wdmin_close < w && w <= widest; w -= static_cast<std::uint32_t>(dobwd_close)) {
    ++count.tried;
    if (closing_frame_shows(w, effect::frame_height(form.width, form.height, w))) ++count.drawn;
    if (dobwd_close == 0) break;  // refused by the setter; the effect would not end
  }
  return count;
}

double turn_per_frame(double turns, int frames) {
  return 2 * std::numbers::pi * turns / (frames - 1);
}

FrameCount opening_frames(const TTwirlix& twirlix) {
  return opening_frames(size_of(twirlix), twirlix.WdminCreate(), twirlix.DobwdCreate());
}

FrameCount closing_frames(const TTwirlix& twirlix) {
  return closing_frames(size_of(twirlix), twirlix.WdminClose(), twirlix.DobwdClose());
}

std::string why_no_opening_frame(const TTwirlix& twirlix) {
  const FormSize form = size_of(twirlix);
  if (opening_frames(twirlix).drawn > 0) return {};
  if (!has_area(form)) return "the form has no area";
  const std::uint32_t m = effect::shorter_side(form.width, form.height);
  return "WdminCreate " + std::to_string(twirlix.WdminCreate()) +
         " is already as wide as the opening grows (it stops at a frame whose diagonal reaches " +
         "the form's shorter side, " + std::to_string(m) +
         "); give a smaller --wdmin-create (its default is the form's width)";
}

std::string why_no_closing_frame(const TTwirlix& twirlix) {
  const FormSize form = size_of(twirlix);
  const FrameCount count = closing_frames(twirlix);
  if (count.drawn > 0) return {};
  if (!has_area(form)) return "the form has no area";
  if (count.tried > 0) return "every frame it tried is less than two rows high";
  const std::uint32_t first = effect::closing_start_width(form.width, form.height);
  return "WdminClose " + std::to_string(twirlix.WdminClose()) +
         " is not below the closing's first width, " + std::to_string(first) +
         " (the frame whose diagonal is the form's shorter side); give a smaller --wdmin-close " +
         "(its default is the form's width)";
}

}  // namespace tools::common
