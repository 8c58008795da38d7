// Forms: a host TForm on the current display, made here or over another program's window.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "capi/boundary.h"
#include "capi/handles.h"
#include "capi/live_display.h"
#include "effect/inputs.h"
#include "host/objects/TForm.h"
#include "platform/surface.h"
#include "platform/why_report.h"

namespace capi {
namespace {

// Inclusive, and it bounds pictures as well as forms.
constexpr int kLargestSide = 1 << 15;

// Zero passes, unlike for a headless screen: an empty form or picture is allowed.
void check_size(int width, int height) {
  if (width < 0 || height < 0 || width > kLargestSide || height > kLargestSide)
    throw Failure(TWIRLIX_BAD_ARGUMENT, "a form is 0 to 32768 pixels a side, not " +
                                            std::to_string(width) + " x " + std::to_string(height));
}

// The effects work out a form's far edges in an int: bounds whose right or bottom edge lies
// beyond are refused, the form keeping the ones it had.
void check_bounds(int left, int top, int width, int height) {
  check_size(width, height);
  if (!effect::edges_fit(effect::FormRect{left, top, width, height}))
    throw Failure(TWIRLIX_REFUSED,
                  "a form at (" + std::to_string(left) + ", " + std::to_string(top) + ") of " +
                      std::to_string(width) + " x " + std::to_string(height) +
                      " reaches past the largest coordinate (" + std::to_string(INT32_MAX) + ")");
}

// Copies the caller's rows into a surface of its own, so the buffer is not needed after the call.
// No buffer size is passed, so the caller must supply (height - 1) * stride + width * 3 bytes: 100
// x 50 with a stride of 304 takes 49 * 304 + 300 = 15196. The pointer must not be NULL even for an
// empty picture.
platform::Surface picture_of(const unsigned char* pixels, int width, int height,
                             std::size_t stride) {
  check_size(width, height);
  required(pixels, "pixels");
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
  if (stride < row_bytes)
    throw Failure(TWIRLIX_BAD_ARGUMENT, "a row of the picture takes at least width * 3 bytes");
  platform::Surface picture(width, height);
  for (int y = 0; y < height; ++y) {
    // Widened before the multiplication, so the offset is not computed in int.
    const unsigned char* row = pixels + static_cast<std::size_t>(y) * stride;
    std::copy(row, row + row_bytes, picture.row(y));
  }
  return picture;
}

}  // namespace
}  // namespace capi

extern "C" {

twirlix_status TWIRLIX_CALL twirlix_form_create(int left, int top, int width, int height,
                                                twirlix_form** form) {
  return capi::guarded([&] {
    twirlix_form*& made = capi::required(form, "form");
    made = nullptr;
    capi::check_bounds(left, top, width, height);
    capi::require_live_display();
    auto host_form = std::make_unique<host::TForm>(nullptr);
    host_form->SetBounds(left, top, width, height);
    capi::require_live_display();  // the form it made goes with it
    made = capi::handles().add_form(std::move(host_form));
  });
}

twirlix_status TWIRLIX_CALL twirlix_form_adopt(uint64_t native_window, twirlix_form** form) {
  return capi::guarded([&] {
    twirlix_form*& made = capi::required(form, "form");
    made = nullptr;
    capi::require_live_display();
    auto host_form = std::make_unique<host::TForm>(nullptr);
    if (native_window == 0)
      throw capi::Failure(TWIRLIX_NO_WINDOW, "no window adopted: 0 is no window's id");
    platform::clear_last_why();
    if (!host_form->AdoptWindow(native_window)) {
      capi::require_live_display();
      // The display says why it refused: no such window, the root, or a display without windows
      // of other programs (the headless screen, when none was chosen).
      const std::string why = platform::last_why();
      throw capi::Failure(TWIRLIX_NO_WINDOW, why.empty()
                                                 ? "the display has no window " +
                                                       std::to_string(native_window) + " to adopt"
                                                 : why);
    }
    capi::require_live_display();
    made = capi::handles().add_form(std::move(host_form));
  });
}

twirlix_status TWIRLIX_CALL twirlix_form_free(twirlix_form* form) {
  // A NULL handle succeeds and does nothing. Otherwise the handles of the form's components stop
  // working along with its own.
  return capi::guarded([&] { capi::handles().free_form(form); });
}

twirlix_status TWIRLIX_CALL twirlix_form_show(twirlix_form* form) {
  return capi::guarded([&] {
    host::TForm& host_form = *capi::handles().form(form).form;
    capi::on_live_display([&] { host_form.Show(); });
  });
}

twirlix_status TWIRLIX_CALL twirlix_form_hide(twirlix_form* form) {
  return capi::guarded([&] {
    host::TForm& host_form = *capi::handles().form(form).form;
    capi::on_live_display([&] { host_form.Hide(); });
  });
}

twirlix_status TWIRLIX_CALL twirlix_form_set_bounds(twirlix_form* form, int left, int top,
                                                    int width, int height) {
  return capi::guarded([&] {
    host::TForm& host_form = *capi::handles().form(form).form;
    capi::check_bounds(left, top, width, height);
    capi::on_live_display([&] { host_form.SetBounds(left, top, width, height); });
  });
}

twirlix_status TWIRLIX_CALL twirlix_form_get_bounds(twirlix_form* form, int* left, int* top,
                                                    int* width, int* height) {
  return capi::guarded([&] {
    const host::TForm& host_form = *capi::handles().form(form).form;
    capi::on_live_display([&] {
      if (left != nullptr) *left = host_form.Left();
      if (top != nullptr) *top = host_form.Top();
      if (width != nullptr) *width = host_form.Width();
      if (height != nullptr) *height = host_form.Height();
    });
  });
}

twirlix_status TWIRLIX_CALL twirlix_form_set_picture(twirlix_form* form,
                                                     const unsigned char* pixels, int width,
                                                     int height, size_t stride) {
  return capi::guarded([&] {
    host::TForm& host_form = *capi::handles().form(form).form;
    platform::Surface picture = capi::picture_of(pixels, width, height, stride);
    capi::on_live_display([&] { host_form.SetPicture(std::move(picture)); });
  });
}

}  // extern "C"
