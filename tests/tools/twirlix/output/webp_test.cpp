#include <gtest/gtest.h>
#include <webp/demux.h>
#include <webp/mux_types.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/file_contents.h"
#include "tests/tools/twirlix/fixtures/test_pictures.h"
#include "tests/tools/twirlix/fixtures/tool_process.h"
#include "tools/common/png_io.h"
#include "tools/common/tool_error.h"
#include "tools/twirlix/output/webp_writer.h"

namespace {

using test_support::ScratchDir;

// A WebP as a viewer shows it: the canvas after each frame, with how long it stays.
struct ShownFrame {
  platform::Surface screen;
  // Ten times the delay given to add_frame, which counts in hundredths of a second: 50 comes back
  // as 500.
  int milliseconds = 0;
};

// Frees the decoder on every return of play_webp, together with the canvas it lends out.
struct DecoderDeleter {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

struct DemuxerDeleter {
  void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};

// Decodes the file frame by frame into full canvases. A file that cannot be read fails the test
// and gives an empty list; a frame that cannot be decoded fails it and ends the list there.
std::vector<ShownFrame> play_webp(const std::string& path) {
  // WebPData holds just a pointer and a size, so these bytes must outlive the decoder; declared
  // before it, they are destroyed after it. A file that cannot be read becomes empty bytes, which
  // are then refused below.
  const std::vector<std::uint8_t> bytes =
      test_support::read_file(path).value_or(std::vector<std::uint8_t>{});
  const WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return {};
  // The same channel order as platform::Color, so the first three bytes of a pixel pass over as
  // they are.
  options.color_mode = MODE_BGRA;
  std::unique_ptr<WebPAnimDecoder, DecoderDeleter> decoder(WebPAnimDecoderNew(&data, &options));
  WebPAnimInfo info;
  if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info)) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  EXPECT_EQ(info.loop_count, 0u);  // for ever
  std::vector<ShownFrame> shown;
  int previous = 0;
  while (WebPAnimDecoderHasMoreFrames(decoder.get())) {
    // Will point into a buffer that the decoder owns and uses again for the next frame, hence the
    // copy into a Surface.
    std::uint8_t* pixels = nullptr;
    int timestamp = 0;  // where the frame ends
    if (!WebPAnimDecoderGetNext(decoder.get(), &pixels, &timestamp)) {
      ADD_FAILURE() << "cannot decode frame " << shown.size() << " of " << path;
      break;
    }
    const int width = static_cast<int>(info.canvas_width);
    const int height = static_cast<int>(info.canvas_height);
    platform::Surface screen(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Rows follow each other without gaps, four bytes a pixel: on a canvas 150 wide, the pixel
        // at 2,1 starts at byte (150 + 2) * 4 = 608.
        const std::uint8_t* bgra =
            pixels +
            (static_cast<std::size_t>(y) * info.canvas_width + static_cast<std::size_t>(x)) * 4;
        EXPECT_EQ(bgra[3], 255) << "a transparent pixel at " << x << "," << y;
        screen.set_pixel(x, y, platform::Color{bgra[0], bgra[1], bgra[2]});
      }
    }
    // Timestamps count from the start of the animation, so a frame's own time is the difference:
    // ends at 500 and 570 give 500 and 70.
    shown.push_back({std::move(screen), timestamp - previous});
    previous = timestamp;
  }
  return shown;
}

// Where each frame of a WebP lies on its canvas, as its own chunk says. Every frame must be
// drawn without blending and left in place, so that the canvas after it is exactly its screen.
std::vector<platform::Rect> frame_areas(const std::string& path) {
  const std::vector<std::uint8_t> bytes =
      test_support::read_file(path).value_or(std::vector<std::uint8_t>{});
  const WebPData data{bytes.data(), bytes.size()};
  // The demuxer reads from bytes without taking a copy, so they have to stay alive until it is
  // deleted.
  std::unique_ptr<WebPDemuxer, DemuxerDeleter> demuxer(WebPDemux(&data));
  if (!demuxer) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  std::vector<platform::Rect> areas;
  WebPIterator frame;
  // Frames are numbered from 1; 0 would ask for the last one.
  if (WebPDemuxGetFrame(demuxer.get(), 1, &frame)) {
    do {
      areas.push_back({frame.x_offset, frame.y_offset, frame.width, frame.height});
      // The area is already in the list, so the number in the message counts from 1 as well.
      EXPECT_EQ(frame.blend_method, WEBP_MUX_NO_BLEND) << "frame " << areas.size();
      EXPECT_EQ(frame.dispose_method, WEBP_MUX_DISPOSE_NONE) << "frame " << areas.size();
    } while (WebPDemuxNextFrame(&frame));
    // Released while the demuxer still lives, and only when WebPDemuxGetFrame has filled the
    // iterator.
    WebPDemuxReleaseIterator(&frame);
  }
  return areas;
}

// The smallest rectangle holding every pixel in which the two differ, started one pixel further
// left or up where it would start on an odd column or row (a WebP frame's place is even).
platform::Rect even_changed_area(const platform::Surface& before, const platform::Surface& after) {
  // Starts with the edges turned inside out, so the first differing pixel sets all four. Both
  // screens must have the same size and differ somewhere; for equal ones the width and height
  // would come out negative.
  int left = after.width(), top = after.height(), right = -1, bottom = -1;
  for (int y = 0; y < after.height(); ++y) {
    for (int x = 0; x < after.width(); ++x) {
      if (before.pixel(x, y) == after.pixel(x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // Only the start moves; the far edge stays. A change over columns 47 to 110 starts at 46 and is
  // 110 + 1 - 46 = 65 wide.
  return {left - left % 2, top - top % 2, right + 1 - (left - left % 2),
          bottom + 1 - (top - top % 2)};
}

platform::Surface read(const ScratchDir& scratch, const std::string& name) {
  return tools::common::read_png(scratch.file(name), name);
}

// One call of add_frame: the screen as it stands, the rectangle that changed, the delay.
struct Step {
  platform::Surface screen;
  // Nothing on the first step, where the whole screen is stored, and on a step that repeats the
  // screen before it.
  std::optional<platform::Rect> changed;
  int delay = 0;
};

// Takes the screen by value and returns the changed copy, so the caller's own screen stays as it
// was for an earlier step. The area must lie within the screen.
platform::Surface painted(platform::Surface screen, platform::Rect area, platform::Color color) {
  for (int y = area.top; y < area.top + area.height; ++y)
    for (int x = area.left; x < area.left + area.width; ++x) screen.set_pixel(x, y, color);
  return screen;
}

// Thousands of colours, which a GIF could not hold, and changes on odd columns and rows and at
// the canvas's edges.
std::vector<Step> odd_changes() {
  const platform::Surface desktop = tools_test::coded_desktop(150, 100);
  platform::Surface covered = desktop;
  platform::copy_clipped(covered, 30, 20, 64, 48, tools_test::coded_form(64, 48), 0, 0);
  const platform::Color mark{1, 2, 3};
  // The last pixel of the canvas. Its stored rectangle starts at 148,98 and is 2 × 2, which just
  // reaches the edges at 150 and 100.
  const platform::Surface corner = painted(covered, {149, 99, 1, 1}, mark);
  platform::Surface origin = painted(corner, {0, 0, 1, 1}, mark);
  // Two single pixels, at 0,0 and 7,3, change in one step, so one rectangle of 8 × 4 has to hold
  // both.
  origin = painted(origin, {7, 3, 1, 1}, mark);
  const platform::Surface block = painted(origin, {33, 41, 5, 7}, mark);
  // Each rectangle must cover all that differs from the screen before it. The last step takes the
  // block away again, so it has the same rectangle as the step that painted it.
  return {{desktop, std::nullopt, 50},
          {covered, platform::Rect{30, 20, 64, 48}, 4},
          {covered, std::nullopt, 3},  // the same screen again only lengthens it
          {corner, platform::Rect{149, 99, 1, 1}, 2},
          {origin, platform::Rect{0, 0, 8, 4}, 2},
          {block, platform::Rect{33, 41, 5, 7}, 2},
          {origin, platform::Rect{33, 41, 5, 7}, 150}};
}

// Plays the steps into a new animation without writing it. The list must not be empty, since its
// first screen sets the size of the canvas.
std::unique_ptr<tools::twirlix::WebpAnimation> recorded(const std::vector<Step>& steps,
                                                        const std::string& path) {
  auto animation = std::make_unique<tools::twirlix::WebpAnimation>(
      steps.front().screen.width(), steps.front().screen.height(), path);
  for (const Step& step : steps) animation->add_frame(step.screen, step.changed, step.delay);
  return animation;
}

TEST(WebpAnimation, DecodesToExactlyTheFramesGivenWithTheirDelaysFromTheirRectanglesAlone) {
  ScratchDir scratch;
  const std::vector<Step> steps = odd_changes();
  // Seven steps give six frames, and write returns the number of frames it wrote.
  EXPECT_EQ(recorded(steps, scratch.file("x.webp"))->write(scratch.file("x.webp")), 6);

  // Step 2 has no frame of its own: its delay of 3 is added to the 4 of step 1, giving 70 ms. The
  // later entries therefore skip from step 1 to step 3.
  const std::vector<ShownFrame> expected = {{steps[0].screen, 500}, {steps[1].screen, 70},
                                            {steps[3].screen, 20},  {steps[4].screen, 20},
                                            {steps[5].screen, 20},  {steps[6].screen, 1500}};
  const std::vector<ShownFrame> shown = play_webp(scratch.file("x.webp"));
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].screen, expected[i].screen) << "frame " << i;
    EXPECT_EQ(shown[i].milliseconds, expected[i].milliseconds) << "frame " << i;
  }
  // Places are moved to even columns and rows: 33,41 with 5 × 7 becomes 32,40 with 6 × 8. The form
  // at 30,20 already lies on even ones and stays as it is.
  const std::vector<platform::Rect> areas = {{0, 0, 150, 100}, {30, 20, 64, 48}, {148, 98, 2, 2},
                                             {0, 0, 8, 4},     {32, 40, 6, 8},   {32, 40, 6, 8}};
  EXPECT_EQ(frame_areas(scratch.file("x.webp")), areas);
}

// The frames are encoded on threads of their own, each into bytes of its own, joined in order.
TEST(WebpAnimation, WritesTheSameBytesOnAnyNumberOfThreads) {
  ScratchDir scratch;
  const std::vector<Step> steps = odd_changes();
  for (const int threads : {1, 2, 5, 16}) {
    // Appended: GCC 12 at -O3 warns falsely (-Wrestrict) about "x" + std::string.
    std::string name = "x";
    name += std::to_string(threads) + ".webp";
    EXPECT_EQ(recorded(steps, scratch.file(name))->write(scratch.file(name), threads), 6);
    EXPECT_EQ(test_support::read_file(scratch.file(name)),
              test_support::read_file(scratch.file("x1.webp")))
        << threads << " threads";
  }
}

// A WebP frame says its duration in 24 bits of milliseconds.
TEST(WebpAnimation, HoldsAFrameAtMostAsLongAsAWebpCanSay) {
  ScratchDir scratch;
  std::vector<Step> steps = odd_changes();
  // Keeps the desktop and the covered screen, so the frame being lengthened is the second and
  // last.
  steps.resize(2);
  const std::unique_ptr<tools::twirlix::WebpAnimation> animation =
      recorded(steps, scratch.file("x.webp"));
  // Either call alone asks for more than 24 bits can say, and the two together for more than an
  // int holds. The duration must stop at the limit rather than wrap round.
  animation->lengthen_last(std::numeric_limits<int>::max());
  animation->lengthen_last(std::numeric_limits<int>::max());
  animation->write(scratch.file("x.webp"));
  const std::vector<ShownFrame> shown = play_webp(scratch.file("x.webp"));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].milliseconds, tools::twirlix::kMaxWebpFrameMilliseconds);
}

TEST(WebpAnimation, RefusesASizeAWebpCannotHoldAndWritesNothingOfNoFrame) {
  ScratchDir scratch;
  // One pixel too wide is refused by the constructor, before a frame is added.
  EXPECT_THROW(
      tools::twirlix::WebpAnimation(tools::twirlix::kMaxWebpSide + 1, 10, scratch.file("x.webp")),
      tools::common::ToolError);
  tools::twirlix::WebpAnimation empty(10, 10, scratch.file("x.webp"));
  // An animation without frames is an error, not an empty file.
  EXPECT_THROW(empty.write(scratch.file("x.webp")), tools::common::ToolError);
  tools::twirlix::WebpAnimation one(10, 10, scratch.file("x.webp"));
  one.add_frame(platform::Surface(10, 10), std::nullopt, 2);
  // Has a valid frame, so the folder that does not exist is what makes write fail.
  EXPECT_THROW(one.write(scratch.file("no/such/dir/x.webp")), tools::common::ToolError);
}

// `render --out x.webp`: the same frames as the GIF holds (the desktop, the four opening frames,
// the form, the desktop while the hidden form waits, the four closing frames, the desktop after
// the end), each exactly the screen the PNG frames show, for its pause in milliseconds; each after
// the first stored as the rectangle that changed. The form stands on an odd column and row.
TEST(RenderWebp, HoldsTheSecondShowingScreenByScreenExactly) {
  ScratchDir scratch;
  const platform::Surface form = tools_test::coded_form(64, 48);
  tools::common::write_png(scratch.file("form.png"), form);
  tools::common::write_png(scratch.file("desktop.png"), tools_test::coded_desktop(160, 120));
  // The suffix in mixed case must still choose WebP. --at puts the form at 47,35, where a frame's
  // rectangle cannot start and has to be widened.
  const tools_test::ToolRun run = tools_test::run_tool({"render",
                                                        "--form",
                                                        scratch.file("form.png"),
                                                        "--desktop",
                                                        scratch.file("desktop.png"),
                                                        "--at",
                                                        "47,35",
                                                        "--out",
                                                        scratch.file("demo.WebP"),
                                                        "--frames",
                                                        scratch.file("f"),
                                                        "--wdmin-create",
                                                        "8",
                                                        "--dobwd-create",
                                                        "8",
                                                        "--dobyg-create",
                                                        "0.3",
                                                        "--dobsleep-create",
                                                        "40",
                                                        "--wdmin-close",
                                                        "8",
                                                        "--dobwd-close",
                                                        "8",
                                                        "--dobyg-close",
                                                        "0.3",
                                                        "--dobsleep-close",
                                                        "20"},
                                                       scratch);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The count in the tool's own message must agree with the frames decoded below.
  EXPECT_NE(run.out.find("wrote " + scratch.file("demo.WebP") + " (12 frames, "), std::string::npos)
      << run.out;

  const platform::Surface desktop = read(scratch, "f/closed.png");
  platform::Surface shown_form = desktop;
  platform::copy_clipped(shown_form, 47, 35, 64, 48, form, 0, 0);
  // The pauses are those of the GIF test in milliseconds: 50 is 500 here, 4 is 40, 6 is 60 and 150
  // is 1500.
  std::vector<ShownFrame> expected = {{desktop, 500}};
  for (int i = 1; i <= 4; ++i)
    expected.push_back({read(scratch, "f/open-000" + std::to_string(i) + ".png"), 40});
  expected.push_back({shown_form, 1500});
  expected.push_back({desktop, 60});
  for (int i = 1; i <= 4; ++i)
    expected.push_back({read(scratch, "f/close-000" + std::to_string(i) + ".png"), 20});
  expected.push_back({desktop, 1500});

  const std::vector<ShownFrame> shown = play_webp(scratch.file("demo.WebP"));
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].screen, expected[i].screen) << "frame " << i;
    EXPECT_EQ(shown[i].milliseconds, expected[i].milliseconds) << "frame " << i;
  }
  // The first frame covers the whole canvas. Each later rectangle is worked out from two
  // neighbouring expected screens, independently of what the writer recorded.
  std::vector<platform::Rect> areas = {{0, 0, 160, 120}};
  for (std::size_t i = 1; i < expected.size(); ++i)
    areas.push_back(even_changed_area(expected[i - 1].screen, expected[i].screen));
  EXPECT_EQ(frame_areas(scratch.file("demo.WebP")), areas);
  // A fixed value that also checks even_changed_area itself: the form ends at 47 + 64 = 111 and 35
  // + 48 = 83, so from 46,34 it measures 65 × 49.
  EXPECT_EQ(areas[5], (platform::Rect{46, 34, 65, 49}));  // the form, from its odd corner
}

}  // namespace
