/*
 * Renders small GIFs by running the tool and plays them back through giflib, so that what is
 * compared is the screens a viewer shows, not the bytes of the file. The render tests go the same
 * way: run the tool in a scratch folder, check its exit code, play the GIF, then compare it with
 * PNG frames the same run wrote through --frames. With few colours the screens must match exactly;
 * with many, the last one must come close. The remaining tests call the quantizer directly, from
 * histogram through palette to mapper.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/tools/twirlix/fixtures/test_pictures.h"
#include "tests/tools/twirlix/fixtures/tool_process.h"
#include "tools/common/png_io.h"
#include "tools/twirlix/output/quantizer.h"
#include "tools/twirlix/scene/sample_form.h"

namespace {

using test_support::ScratchDir;

// A GIF as a viewer shows it: the screen after each of its images, with that image's delay.
struct ShownFrame {
  platform::Surface screen;
  // In hundredths of a second, the unit of a GIF's delay: 4 is 40 ms.
  int delay = 0;
};

// Closes the file on every way out of play_gif. DGifCloseFile also frees the colour maps and the
// saved images, so no pointer to them may outlive the handle.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

// Draws each image over the canvas the earlier ones left and keeps a copy of the canvas after
// each. Images are taken as left in place; no disposal method is applied. A file that cannot be
// read fails the test and gives an empty list. palette_size, if given, receives the size of the
// shared colour map, or 0 if the GIF has none.
std::vector<ShownFrame> play_gif(const std::string& path, int* palette_size = nullptr) {
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(path.c_str(), &error));
  // The images and their pixels are in SavedImages only after DGifSlurp has read the whole file.
  if (!gif || DGifSlurp(gif.get()) != GIF_OK) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  if (palette_size) *palette_size = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
  platform::Surface canvas(gif->SWidth, gif->SHeight);
  std::vector<ShownFrame> shown;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    // An image's own colour map goes before the shared one.
    const ColorMapObject* map =
        image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    GraphicsControlBlock control{};
    // Left at zero, this would name colour 0 as transparent. The value set here matches no index,
    // so an image without a control extension is drawn in full.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif.get(), i, &control);
    EXPECT_FALSE(image.ImageDesc.Interlace);
    for (int y = 0; y < image.ImageDesc.Height; ++y) {
      for (int x = 0; x < image.ImageDesc.Width; ++x) {
        const int index = image.RasterBits[y * image.ImageDesc.Width + x];
        // A transparent pixel keeps what the earlier images drew there.
        if (index == control.TransparentColor) continue;
        const GifColorType c = map->Colors[index];
        // Left and Top place the image on the canvas. The channels are turned round because
        // platform::Color takes blue first.
        canvas.set_pixel(image.ImageDesc.Left + x, image.ImageDesc.Top + y,
                         platform::Color{c.Blue, c.Green, c.Red});
      }
    }
    shown.push_back(ShownFrame{canvas, control.DelayTime});
  }
  return shown;
}

platform::Surface read(const ScratchDir& scratch, const std::string& name) {
  return tools::common::read_png(scratch.file(name), name);
}

// With these settings the form opens in four frames and closes in four. The pauses of 40 and 20
// come back as GIF delays of 4 and 2.
const std::vector<std::string> kSmallRender = {"--wdmin-create", "8",   "--dobwd-create",    "8",
                                               "--dobyg-create", "0.3", "--dobsleep-create", "40",
                                               "--wdmin-close",  "8",   "--dobwd-close",     "8",
                                               "--dobyg-close",  "0.3", "--dobsleep-close",  "20"};

// The sample pictures have few colours, so the GIF holds the very frames: the desktop, the four
// opening frames, the form, the desktop while the hidden form waits, the four closing frames,
// the desktop after the end, each for its pause.
TEST(RenderGif, ShowsTheSecondShowingFrameByFrameWithThePausesAsDelays) {
  ScratchDir scratch;
  std::vector<std::string> args = {"render",
                                   "--size",
                                   "64x48",
                                   "--screen",
                                   "160x120",
                                   "--out",
                                   scratch.file("demo.gif"),
                                   "--frames",
                                   scratch.file("f")};
  args.insert(args.end(), kSmallRender.begin(), kSmallRender.end());
  const tools_test::ToolRun run = tools_test::run_tool(args, scratch);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("wrote " + scratch.file("demo.gif")), std::string::npos) << run.out;

  const platform::Surface desktop = read(scratch, "f/closed.png");
  platform::Surface shown_form = desktop;
  const platform::Surface form = tools::twirlix::draw_sample_form(64, 48);
  // The form is expected in the middle of the screen: (160 - 64) / 2 = 48 and (120 - 48) / 2 = 36.
  platform::copy_clipped(shown_form, 48, 36, 64, 48, form, 0, 0);
  // Twelve frames are built up from here: 1 + 4 + 1 + 1 + 4 + 1.
  std::vector<ShownFrame> expected = {{desktop, 50}};
  for (const char* name :
       {"f/open-0001.png", "f/open-0002.png", "f/open-0003.png", "f/open-0004.png"}) {
    expected.push_back({read(scratch, name), 4});
  }
  expected.push_back({shown_form, 150});
  expected.push_back({desktop, 6});
  for (const char* name :
       {"f/close-0001.png", "f/close-0002.png", "f/close-0003.png", "f/close-0004.png"}) {
    expected.push_back({read(scratch, name), 2});
  }
  expected.push_back({desktop, 150});

  const std::vector<ShownFrame> shown = play_gif(scratch.file("demo.gif"));
  // Stops the test on a mismatch, since the loop uses one index for both lists.
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].screen, expected[i].screen) << "frame " << i;
    EXPECT_EQ(shown[i].delay, expected[i].delay) << "frame " << i;
  }
}

// Pictures with thousands of colours share one palette of at most 256; the frames stay close.
TEST(RenderGif, PicturesWithManyColoursAreReducedToOneClosePalette) {
  ScratchDir scratch;
  tools::common::write_png(scratch.file("form.png"), tools_test::coded_form(64, 48));
  tools::common::write_png(scratch.file("desktop.png"), tools_test::coded_desktop(160, 120));
  std::vector<std::string> args = {"render",
                                   "--form",
                                   scratch.file("form.png"),
                                   "--desktop",
                                   scratch.file("desktop.png"),
                                   "--out",
                                   scratch.file("x.gif"),
                                   "--frames",
                                   scratch.file("f")};
  args.insert(args.end(), kSmallRender.begin(), kSmallRender.end());
  const tools_test::ToolRun run = tools_test::run_tool(args, scratch);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  int palette_size = 0;
  const std::vector<ShownFrame> shown = play_gif(scratch.file("x.gif"), &palette_size);
  // Also keeps back() below from being called on an empty list.
  ASSERT_EQ(shown.size(), 12u);
  EXPECT_LE(palette_size, 256);
  const platform::Surface desktop = read(scratch, "f/closed.png");
  // The largest difference in any single channel over the last screen, which should be the bare
  // desktop again. It bounds the worst pixel, not the average: one channel off by 17 fails the
  // test.
  int worst = 0;
  for (int y = 0; y < desktop.height(); ++y) {
    for (int x = 0; x < desktop.width(); ++x) {
      const platform::Color a = shown.back().screen.pixel(x, y), b = desktop.pixel(x, y);
      worst = std::max(
          {worst, std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
    }
  }
  EXPECT_LE(worst, 16);
}

TEST(Quantizer, KeepsEveryColourWhenThePaletteHoldsThem) {
  tools::twirlix::ColorHistogram histogram;
  // Channels are in the order blue, green, red, so {0, 0, 255} is red.
  const platform::Color red{0, 0, 255}, teal{128, 128, 0}, black{};
  histogram.add(red, 10);
  histogram.add(teal, 3);
  histogram.add(black, 1);
  const tools::twirlix::Palette palette = tools::twirlix::make_palette(histogram, 255);
  ASSERT_TRUE(palette.exact);
  ASSERT_EQ(palette.colors.size(), 3u);
  tools::twirlix::PaletteMapper mapper(palette);
  for (const platform::Color c : {red, teal, black}) {
    // Goes through the mapper's index, so the test does not depend on the order of the colours in
    // the palette.
    EXPECT_EQ(palette.colors[mapper.index_of(c)], c);
  }
}

// Builds the palette twice from one histogram and compares the colours in order, so a result that
// varied from call to call would fail. The limit of 64 must be used in full, not merely kept.
TEST(Quantizer, ReducesManyColoursToTheLimitTheSameWayEveryTime) {
  tools::twirlix::ColorHistogram histogram;
  histogram.add_pixels(tools_test::coded_desktop(160, 120));
  const tools::twirlix::Palette first = tools::twirlix::make_palette(histogram, 64);
  const tools::twirlix::Palette again = tools::twirlix::make_palette(histogram, 64);
  EXPECT_FALSE(first.exact);
  EXPECT_EQ(first.colors.size(), 64u);
  EXPECT_EQ(first.colors, again.colors);
  tools::twirlix::PaletteMapper mapper(first);
  const platform::Color corner{119, 159, 0};  // blue 119, green 159: a far corner of the range
  const platform::Color mapped = first.colors[mapper.index_of(corner)];
  // The two distances are added: 20 off in both green and blue just passes. Red is not part of the
  // bound.
  EXPECT_LE(std::abs(mapped.green - corner.green) + std::abs(mapped.blue - corner.blue), 40);
}

}  // namespace
