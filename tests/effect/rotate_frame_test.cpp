// One frame on the headless screen: the calls it makes in the order that matters, what the screen
// shows after it, and that it leaves nothing alive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect/compose/frame.h"
#include "effect/rotate_frame.h"
#include "effect/section_transfer.h"
#include "platform/display.h"
#include "platform/layer.h"

namespace {

using effect::Bitmap24;
using platform::Color;
using platform::Surface;

constexpr int kL = 30, kT = 20, kW = 40, kH = 30;  // the form's rectangle
constexpr int kSourceW = 24, kSourceH = 18;        // the picture that is scaled

Surface pattern(int width, int height, int seed) {
  Surface s(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      s.set_pixel(
          x, y,
          Color{static_cast<std::uint8_t>(x * 9 + seed), static_cast<std::uint8_t>(y * 13 + seed),
                static_cast<std::uint8_t>(x * y + 3 * seed)});
  return s;
}

Surface crop(const Surface& s, int left, int top, int width, int height) {
  Surface out(width, height);
  platform::copy_clipped(out, 0, 0, width, height, s, left, top);
  return out;
}

// The source scaled to w × q by nearest neighbour at pixel centres, as the screen services scale
// it, with the bottom row left black because the rows are read back from scan line 1.
Bitmap24 expected_frame_pixels(const Surface& source, int w, int q) {
  Bitmap24 out(w, q);
  for (int y = 0; y + 1 < q; ++y)
    for (int x = 0; x < w; ++x)
      out.set_pixel(x, y,
                    source.pixel(static_cast<int>((2 * x + 1) * source.width() / (2 * w)),
                                 static_cast<int>((2 * y + 1) * source.height() / (2 * q))));
  return out;
}

class RecordingSteps : public effect::FrameSteps {
 public:
  explicit RecordingSteps(bool show_frames) : show_frames_(show_frames) {}
  bool show(int scan_lines) override {
    log.push_back("show " + std::to_string(scan_lines));
    return show_frames_;
  }
  void advance(bool shown) override { log.push_back(shown ? "advance shown" : "advance skipped"); }
  void pause(bool) override { log.push_back("pause"); }
  std::vector<std::string> log;

 private:
  bool show_frames_;
};

class RotateFrameTest : public ::testing::Test {
 protected:
  RotateFrameTest()
      : desktop_(pattern(160, 120, 1)), display_(platform::make_headless_display(desktop_)) {
    const platform::LiveHandles none{};
    EXPECT_EQ(platform::live_handles(), none);
    screen_ = platform::GetDC(nullptr);
    source_work_ = platform::CreateCompatibleDC(screen_);
    source_ = effect::make_section(source_work_, kSourceW, kSourceH);
    effect::write_rows(source_work_, source_, source_picture_);
    // Row transfers skip one edge row; fill it through a block copy so the source is whole.
    background_section_ = effect::make_section(source_work_, kW, kH);
    platform::SelectObject(source_work_, background_section_);
    platform::BitBlt(source_work_, 0, 0, kW, kH, screen_, kL, kT, platform::srccopy);
    strip_ = effect::make_section(source_work_, kW, 4);
    platform::SelectObject(source_work_, strip_);
    platform::BitBlt(source_work_, 0, 0, kW, 4, screen_, kL, kT + kH - 2, platform::srccopy);
    platform::SelectObject(source_work_, source_);
    background_ = Bitmap24(kW, kH);
    platform::copy_clipped(background_, 0, 0, kW, kH, desktop_, kL, kT);
    frame_work_ = platform::CreateCompatibleDC(screen_);
    output_ = effect::make_section(frame_work_, kW, kH);
    setup_ = effect::FrameSetup{screen_,     source_work_, kSourceW,     kSourceH, strip_,
                                frame_work_, output_,      &background_, kL,       kT,
                                kW,          kH,           kW / 2,       kH / 2};
  }

  ~RotateFrameTest() override {
    platform::ReleaseDC(nullptr, screen_);
    platform::DeleteDC(source_work_);
    platform::DeleteDC(frame_work_);
    for (platform::HBITMAP b : {source_, background_section_, strip_, output_})
      platform::DeleteObject(b);
    EXPECT_EQ(platform::live_handles(), platform::LiveHandles{});
  }

  Surface screen() const { return platform::current_display().snapshot(); }

  Surface desktop_;
  platform::DisplayScope display_;
  Surface source_picture_ = pattern(kSourceW, kSourceH, 5);
  platform::HDC screen_{}, source_work_{}, frame_work_{};
  platform::HBITMAP source_{}, background_section_{}, strip_{}, output_{};
  Bitmap24 background_;
  effect::FrameSetup setup_;
};

TEST_F(RotateFrameTest, MakesItsCallsInTheOrderTheSelectionRulesNeed) {
  RecordingSteps steps(true);
  const platform::LiveHandles before = platform::live_handles();
  platform::start_trace();
  const int scan_lines = effect::Rotate_Frame(setup_, effect::FrameShape{16, 12, 0.3}, steps);
  const std::vector<platform::TraceEntry> trace = platform::stop_trace();

  EXPECT_EQ(scan_lines, 11);
  EXPECT_EQ(platform::live_handles(), before);
  EXPECT_EQ(steps.log, (std::vector<std::string>{"show 11", "advance shown", "pause"}));

  std::vector<std::string> calls;
  for (const platform::TraceEntry& e : trace) calls.push_back(e.call);
  EXPECT_EQ(calls,
            (std::vector<std::string>{"SaveDC", "SaveDC", "CreateDIBSection", "SelectObject",
                                      "StretchBlt", "SelectObject", "GetDIBits", "SelectObject",
                                      "SetDIBits", "SelectObject", "BitBlt", "SelectObject",
                                      "BitBlt", "DeleteObject", "RestoreDC", "RestoreDC"}));
  const std::int64_t frame = trace[2].result;
  const std::int64_t output = platform::handle_id(output_);
  // Made from the frame size's header: rows top first, so a negative height.
  EXPECT_EQ(trace[2].args,
            (std::vector<std::int64_t>{platform::handle_id(frame_work_), 16, -12, 0}));
  EXPECT_EQ(trace[5].args[1], output);  // the output goes in, taking the frame section out
  EXPECT_EQ(trace[5].result, frame);
  EXPECT_EQ(trace[6].args[1], frame);  // so its rows can be read
  EXPECT_EQ(trace[6].result, 11);
  EXPECT_EQ(trace[7].args[1], frame);  // and the output out again before its rows are written
  EXPECT_EQ(trace[8].args[1], output);
  EXPECT_EQ(trace[8].args[2], 0);  // every row of the output, from scan line 0
  EXPECT_EQ(trace[8].result, kH);
  EXPECT_EQ(trace[10].args,
            (std::vector<std::int64_t>{platform::handle_id(screen_), kL, kT, kW, kH,
                                       platform::handle_id(frame_work_), 0, 0, platform::srccopy}));
  EXPECT_EQ(trace[11].args[1], platform::handle_id(strip_));
  EXPECT_EQ(trace[12].args, (std::vector<std::int64_t>{
                                platform::handle_id(screen_), kL, kT + kH - 2, kW, 4,
                                platform::handle_id(source_work_), 0, 0, platform::srccopy}));
  EXPECT_EQ(trace[13].args[0], frame);
  EXPECT_EQ(trace[13].result, 1);  // deleted for real: no context holds it any more
}

TEST_F(RotateFrameTest, ShowsTheComposedFrameWithTheStripOverTheBottomEdge) {
  RecordingSteps steps(true);
  for (const effect::FrameShape shape :
       {effect::FrameShape{16, 12, 0.3}, effect::FrameShape{30, 22, -2.0}}) {
    effect::Rotate_Frame(setup_, shape, steps);
    const Bitmap24 expected = effect::compose::reference_compose_frame(
        background_, expected_frame_pixels(source_picture_, static_cast<int>(shape.w), shape.q),
        {shape.w, shape.q, shape.angle, kW / 2, kH / 2});
    const Surface now = screen();
    EXPECT_EQ(crop(now, kL, kT, kW, kH - 2), crop(expected, 0, 0, kW, kH - 2));
    EXPECT_EQ(crop(now, kL, kT + kH - 2, kW, 4), crop(desktop_, kL, kT + kH - 2, kW, 4));
    // Nothing outside the rectangle and the two rows below it changes.
    EXPECT_EQ(crop(now, 0, 0, 160, kT), crop(desktop_, 0, 0, 160, kT));
    EXPECT_EQ(crop(now, 0, kT + kH + 2, 160, 120), crop(desktop_, 0, kT + kH + 2, 160, 120));
  }
}

// The block goes to the screen before the strip paints the bottom edge over: a capture between
// the two sees the block's bottom row, which is the background there, never a black line.
TEST_F(RotateFrameTest, TheBlocksBottomRowIsTheBackgroundNotBlack) {
  RecordingSteps steps(true);
  effect::Rotate_Frame(setup_, effect::FrameShape{16, 12, 0.3}, steps);
  Bitmap24 block(kW, kH);
  ASSERT_EQ(effect::read_whole_rows(frame_work_, output_, block), kH);
  EXPECT_EQ(crop(block, 0, kH - 1, kW, 1), crop(background_, 0, kH - 1, kW, 1));
}

// The effects lend every frame the same output and frame pixels. Whatever an earlier frame left
// in their memory, larger or of another shape, a frame shows what it would show with new ones:
// the rows its read does not deliver are black.
TEST_F(RotateFrameTest, PixelsKeptFromFrameToFrameShowWhatNewOnesWould) {
  effect::FramePixels kept;
  setup_.pixels = &kept;
  RecordingSteps steps(true);
  for (const effect::FrameShape shape :
       {effect::FrameShape{30, 22, -2.0}, effect::FrameShape{16, 12, 0.3},
        effect::FrameShape{24, 1, 0}, effect::FrameShape{7, 20, 1.0}, effect::FrameShape{0, 5, 0},
        effect::FrameShape{33, 25, 0}}) {
    effect::Rotate_Frame(setup_, shape, steps);
    const Bitmap24 expected = effect::compose::reference_compose_frame(
        background_, expected_frame_pixels(source_picture_, static_cast<int>(shape.w), shape.q),
        {shape.w, shape.q, shape.angle, kW / 2, kH / 2});
    EXPECT_EQ(crop(screen(), kL, kT, kW, kH - 2), crop(expected, 0, 0, kW, kH - 2))
        << shape.w << " x " << shape.q;
  }
}

TEST_F(RotateFrameTest, AFrameWithoutWidthOrHeightShowsTheBackgroundAlone) {
  // Paint something else into the area first, as an earlier frame would have.
  RecordingSteps steps(true);
  effect::Rotate_Frame(setup_, effect::FrameShape{16, 12, 0.3}, steps);
  for (const effect::FrameShape shape :
       {effect::FrameShape{0, 12, 0.3}, effect::FrameShape{16, 0, 0.3}}) {
    const platform::LiveHandles before = platform::live_handles();
    RecordingSteps empty(true);
    EXPECT_EQ(effect::Rotate_Frame(setup_, shape, empty), 0);
    EXPECT_EQ(empty.log.front(), "show 0");
    EXPECT_EQ(crop(screen(), kL, kT, kW, kH + 2), crop(desktop_, kL, kT, kW, kH + 2));
    EXPECT_EQ(platform::live_handles(), before);
  }
}

TEST_F(RotateFrameTest, AFrameOneRowHighReadsNoRowsAndPlacesBlackPixels) {
  RecordingSteps steps(true);
  EXPECT_EQ(effect::Rotate_Frame(setup_, effect::FrameShape{10, 1, 0}, steps), 0);
  // At angle 0 the one row (y = 1, hq = 0) lands on row cy, columns cx − 5 … cx + 5 (each pixel
  // and its right neighbour).
  const Surface now = screen();
  const int row = kT + kH / 2;
  for (int x = kW / 2 - 5; x <= kW / 2 + 5; ++x)
    EXPECT_EQ(now.pixel(kL + x, row), Color{}) << "column " << x;
  EXPECT_EQ(now.pixel(kL + kW / 2 - 6, row), desktop_.pixel(kL + kW / 2 - 6, row));
  EXPECT_EQ(now.pixel(kL + kW / 2 + 6, row), desktop_.pixel(kL + kW / 2 + 6, row));
}

TEST_F(RotateFrameTest, ASkippedFrameLeavesTheScreenAndTakesNoPause) {
  RecordingSteps steps(false);
  const Surface before = screen();
  effect::Rotate_Frame(setup_, effect::FrameShape{16, 12, 0.3}, steps);
  EXPECT_EQ(screen(), before);
  EXPECT_EQ(steps.log, (std::vector<std::string>{"show 11", "advance skipped"}));
}

}  // namespace
