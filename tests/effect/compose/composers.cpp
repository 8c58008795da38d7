#include "composers.h"

#include <cstring>

#include "effect/compose/compose_frame.h"
#include "effect/compose/compose_frame_kernels.h"

namespace twirlix_test {
namespace {

using effect::Bitmap24;

// A buffer of the background's size full of stale bytes, as a loop of frames leaves it.
Bitmap24 stale_buffer(const Bitmap24& background) {
  Bitmap24 buffer(background.width(), background.height());
  if (!buffer.empty()) std::memset(buffer.data(), 0x5A, buffer.size_bytes());
  return buffer;
}

const char* kernel_name(effect::compose::Kernel kernel) {
  switch (kernel) {
    case effect::compose::Kernel::portable:
      return "kernel_portable";
    case effect::compose::Kernel::avx2:
      return "kernel_avx2";
  }
  return "kernel_unknown";
}

}  // namespace

std::vector<Composer> fast_composers() {
  std::vector<Composer> composers{
      {"Compose_Frame",
       [](const Bitmap24& background, const Bitmap24& frame, std::uint32_t w, std::int32_t q,
          double angle, std::int32_t cx, std::int32_t cy) {
         return effect::Compose_Frame(background, frame, w, q, angle, cx, cy);
       }},
      {"compose_frame_into",
       [](const Bitmap24& background, const Bitmap24& frame, std::uint32_t w, std::int32_t q,
          double angle, std::int32_t cx, std::int32_t cy) {
         Bitmap24 output = stale_buffer(background);
         effect::compose_frame_into(output, background, frame, w, q, angle, cx, cy);
         return output;
       }},
  };
  for (const effect::compose::Kernel kernel : effect::compose::available_kernels()) {
    composers.push_back(
        {kernel_name(kernel),
         [kernel](const Bitmap24& background, const Bitmap24& frame, std::uint32_t w,
                  std::int32_t q, double angle, std::int32_t cx, std::int32_t cy) {
           Bitmap24 output = stale_buffer(background);
           effect::compose::compose_frame_with(kernel, output, background, frame, w, q, angle, cx,
                                               cy);
           return output;
         }});
  }
  return composers;
}

std::vector<Composer> all_composers() {
  std::vector<Composer> composers{{"reference", effect::reference::Compose_Frame}};
  for (Composer& composer : fast_composers()) composers.push_back(std::move(composer));
  return composers;
}

}  // namespace twirlix_test
