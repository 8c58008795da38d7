// OpenCV turning the frame onto the background: cv::warpAffine with nearest sampling and
// BORDER_TRANSPARENT (destination pixels that map outside the frame keep the background), on
// 8UC3 Mats over our own 24-bit buffers, into the turned frame's bounding box only (a Mat over
// that part of the destination), single-threaded.

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/compose/ways.h"

namespace bench::compose {
namespace {

// OpenCV's Mats take no const data; the frame's is only read.
cv::Mat mat_over(const Bitmap24& picture) {
  return cv::Mat(picture.height(), picture.width(), CV_8UC3,
                 const_cast<std::uint8_t*>(picture.data()), picture.stride());
}

// Destination pixel (x, y) of the box → frame, with OpenCV's pixel centres at whole numbers.
cv::Mat box_to_frame(const Scene& scene, const Box& box) {
  const Turn turn = turn_of(scene);
  const double x = box.x + 0.5;
  const double y = box.y + 0.5;
  return (cv::Mat_<double>(2, 3) << turn.xx, turn.xy, turn.xx * x + turn.xy * y + turn.x0 - 0.5,
          turn.yx, turn.yy, turn.yx * x + turn.yy * y + turn.y0 - 0.5);
}

}  // namespace

void run_opencv_warp(benchmark::State& state, const Scene& scene, Timing timing) {
  cv::setNumThreads(0);
  Bitmap24 destination = *scene.background;
  const cv::Mat source = mat_over(*scene.frame);
  const Box box = bounding_box(scene);
  cv::Mat inside = mat_over(destination)(cv::Rect(box.x, box.y, box.width, box.height));
  const cv::Mat turn = box_to_frame(scene, box);
  time_frames(state, timing.caches, timing.evictor, [&] {
    cv::warpAffine(source, inside, turn, inside.size(), cv::INTER_NEAREST | cv::WARP_INVERSE_MAP,
                   cv::BORDER_TRANSPARENT);
  });
  if (inside.data != destination.row(box.y) + 3 * static_cast<std::size_t>(box.x)) {
    state.SkipWithError("OpenCV drew into a buffer of its own");
    return;
  }
  state.counters["box_pixels"] = static_cast<double>(box.width) * box.height;
  if (timing.caches == Caches::warm)
    state.counters["same_as_ours"] = share_alike(scene, destination);
  set_rate(state, scene);
}

}  // namespace bench::compose
