/*
 * Wraps the differing call shapes of the composition entry points in one signature, background,
 * frame and geometry in and a new bitmap out, so that tests can swap them freely. Entry points
 * that write into a caller's buffer get one already filled with junk, so a result cannot lean on a
 * fresh buffer's contents.
 */
#include "tests/effect/compose/composers.h"

#include <cstring>

#include "effect/compose/frame.h"
#include "effect/compose/kernels.h"

namespace twirlix_test {
namespace {

using effect::Bitmap24;
using effect::compose::FrameGeometry;

// A buffer of the background's size full of stale bytes, as a loop of frames leaves it.
Bitmap24 stale_buffer(const Bitmap24& background) {
  Bitmap24 buffer(background.width(), background.height());
  // A pixel the composition fails to write reads 5A 5A 5A, and a skipped pad byte 5A, instead of
  // the background's bytes. An empty bitmap is passed over because memset needs a valid pointer
  // even for zero bytes.
  if (!buffer.empty()) std::memset(buffer.data(), 0x5A, buffer.size_bytes());
  return buffer;
}

}  // namespace

std::vector<Composer> fast_composers() {
  std::vector<Composer> composers{
      {"Compose_Frame",
       [](const Bitmap24& background, const Bitmap24& frame, const FrameGeometry& geometry) {
         return effect::compose::Compose_Frame(background, frame, geometry);
       }},
      {"compose_frame_into",
       [](const Bitmap24& background, const Bitmap24& frame, const FrameGeometry& geometry) {
         Bitmap24 output = stale_buffer(background);
         effect::compose::compose_frame_into(output, background, frame, geometry);
         return output;
       }},
  };
  for (const effect::compose::Kernel kernel : effect::compose::available_kernels()) {
    // The kernel is captured by value, since the composer runs after this loop variable is gone.
    composers.push_back({"kernel_" + std::string(effect::compose::kernel_name(kernel)),
                         [kernel](const Bitmap24& background, const Bitmap24& frame,
                                  const FrameGeometry& geometry) {
                           Bitmap24 output = stale_buffer(background);
                           effect::compose::compose_frame_with(kernel, output, background, frame,
                                                               geometry);
                           return output;
                         }});
  }
  return composers;
}

std::vector<Composer> all_composers() {
  std::vector<Composer> composers{{"reference", effect::compose::reference_compose_frame}};
  // The temporary vector lives until the loop ends, so its elements can be moved from.
  for (Composer& composer : fast_composers()) composers.push_back(std::move(composer));
  return composers;
}

}  // namespace twirlix_test
