#include <gtest/gtest.h>
#include <webp/demux.h>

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
  int milliseconds = 0;
};

struct DecoderDeleter {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

std::vector<ShownFrame> play_webp(const std::string& path) {
  const std::vector<std::uint8_t> bytes =
      test_support::read_file(path).value_or(std::vector<std::uint8_t>{});
  const WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return {};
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
        const std::uint8_t* bgra =
            pixels +
            (static_cast<std::size_t>(y) * info.canvas_width + static_cast<std::size_t>(x)) * 4;
        EXPECT_EQ(bgra[3], 255) << "a transparent pixel at " << x << "," << y;
        screen.set_pixel(x, y, platform::Color{bgra[0], bgra[1], bgra[2]});
      }
    }
    shown.push_back({std::move(screen), timestamp - previous});
    previous = timestamp;
  }
  return shown;
}

platform::Surface read(const ScratchDir& scratch, const std::string& name) {
  return tools::common::read_png(scratch.file(name), name);
}

// Thousands of colours, which a GIF could not hold: the WebP gives back every pixel.
TEST(WebpAnimation, DecodesToExactlyTheFramesGivenWithTheirDelays) {
  ScratchDir scratch;
  const platform::Surface desktop = tools_test::coded_desktop(150, 100);
  platform::Surface covered = desktop;
  platform::copy_clipped(covered, 30, 20, 64, 48, tools_test::coded_form(64, 48), 0, 0);
  platform::Surface corner = desktop;
  corner.set_pixel(149, 99, platform::Color{1, 2, 3});  // one pixel changed

  tools::twirlix::WebpAnimation animation(150, 100);
  animation.add_frame(desktop, 50);
  animation.add_frame(covered, 4);
  animation.add_frame(covered, 3);  // the same screen again only lengthens it
  animation.add_frame(corner, 2);
  animation.add_frame(desktop, 150);
  EXPECT_EQ(animation.write(scratch.file("x.webp")), 4);

  const std::vector<ShownFrame> expected = {
      {desktop, 500}, {covered, 70}, {corner, 20}, {desktop, 1500}};
  const std::vector<ShownFrame> shown = play_webp(scratch.file("x.webp"));
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].screen, expected[i].screen) << "frame " << i;
    EXPECT_EQ(shown[i].milliseconds, expected[i].milliseconds) << "frame " << i;
  }
}

TEST(WebpAnimation, RefusesASizeAWebpCannotHoldAndWritesNothingOfNoFrame) {
  EXPECT_THROW(tools::twirlix::WebpAnimation(tools::twirlix::kMaxWebpSide + 1, 10),
               tools::common::ToolError);
  ScratchDir scratch;
  tools::twirlix::WebpAnimation empty(10, 10);
  EXPECT_THROW(empty.write(scratch.file("x.webp")), tools::common::ToolError);
  tools::twirlix::WebpAnimation one(10, 10);
  one.add_frame(platform::Surface(10, 10), 2);
  EXPECT_THROW(one.write(scratch.file("no/such/dir/x.webp")), tools::common::ToolError);
}

// `render --out x.webp`: the same frames as the GIF holds (the desktop, the four opening frames,
// the form, the desktop while the hidden form waits, the four closing frames, the desktop after
// the end), each exactly the screen the PNG frames show, for its pause in milliseconds.
TEST(RenderWebp, HoldsTheSecondShowingScreenByScreenExactly) {
  ScratchDir scratch;
  const platform::Surface form = tools_test::coded_form(64, 48);
  tools::common::write_png(scratch.file("form.png"), form);
  tools::common::write_png(scratch.file("desktop.png"), tools_test::coded_desktop(160, 120));
  const tools_test::ToolRun run = tools_test::run_tool({"render",
                                                        "--form",
                                                        scratch.file("form.png"),
                                                        "--desktop",
                                                        scratch.file("desktop.png"),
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
  EXPECT_NE(run.out.find("wrote " + scratch.file("demo.WebP") + " (12 frames, "), std::string::npos)
      << run.out;

  const platform::Surface desktop = read(scratch, "f/closed.png");
  platform::Surface shown_form = desktop;
  platform::copy_clipped(shown_form, 48, 36, 64, 48, form, 0, 0);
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
}

}  // namespace
