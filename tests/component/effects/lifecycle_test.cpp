// A form's whole life on the headless screen: what the screen shows, what the files hold and which
// handles stay alive after every public method.
#include <gtest/gtest.h>

#include "effect/section_transfer.h"
#include "effect/store/raster_expander.h"
#include "tests/component/effects/effect_fixture.h"
#include "tests/support/file_contents.h"

namespace effects_test {
namespace {

constexpr platform::LiveHandles kNone{0, 0, 0};
constexpr platform::LiveHandles kHeldImage{1, 1, 0};

using test_support::read_file;

// The picture a component holds for its closing, copied out through a context of our own (the
// held section stays selected into its context).
effect::Bitmap24 held_picture(const TTwirlix& t) {
  effect::Bitmap24 rows(t.image_width(), t.image_height());
  const platform::HDC screen = platform::GetDC(nullptr);
  const platform::HDC dc = platform::CreateCompatibleDC(screen);
  const platform::HBITMAP section = effect::make_section(dc, t.image_width(), t.image_height());
  const platform::HGDIOBJ stock = platform::SelectObject(dc, section);
  platform::BitBlt(dc, 0, 0, t.image_width(), t.image_height(), t.image_dc(), 0, 0,
                   platform::srccopy);
  platform::SelectObject(dc, stock);
  // Rows 0 to H - 2 move through the scan-line window, as they did into the held picture.
  effect::read_rows(dc, section, rows);
  platform::DeleteDC(dc);
  platform::DeleteObject(section);
  platform::ReleaseDC(nullptr, screen);
  return rows;
}

platform::Surface crop(const platform::Surface& s, int left, int top, int width, int height) {
  platform::Surface out(width, height);
  platform::copy_clipped(out, 0, 0, width, height, s, left, top);
  return out;
}

class Lifecycle : public EffectTest {
 protected:
  static constexpr int L = 100, T = 60, W = 160, H = 120;

  void SetUp() override {
    form_.SetBounds(L, T, W, H);
    form_.SetPicture(picture_);
    TTwirlix& t = twirlix();
    t.SetWdminCreate(8);
    t.SetDobwdCreate(8);
    t.SetDobygCreate(0.2);
    t.SetWdminClose(8);
    t.SetDobwdClose(8);
    t.SetDobygClose(0.2);
    t.set_frame_listener([this](const effect::FrameEvent& e) {
      (e.effect == effect::EffectKind::Opening ? opening_ : closing_).push_back(screen());
    });
  }

  std::string raster() const { return temp_.file("Rastr.rrr"); }
  std::string size() const { return temp_.file("Size.sss"); }

  platform::Surface picture_ = pattern(W, H, 9);
  std::vector<platform::Surface> opening_, closing_;
};

TEST_F(Lifecycle, TwoShowingsOfAForm) {
  TTwirlix& t = twirlix();

  // First showing: nothing stored yet, nothing drawn.
  t.Rotate_Create();
  EXPECT_FALSE(t.effect_done());
  EXPECT_FALSE(t.image_held());
  EXPECT_EQ(screen(), desktop_);
  EXPECT_EQ(platform::live_handles(), kNone);
  form_.Show();
  EXPECT_EQ(crop(screen(), L, T, W, H), picture_);

  // Its close stores the picture and hides the form; no picture is held, so no closing frames.
  t.Rotate_Closes();
  EXPECT_FALSE(t.effect_done());
  EXPECT_FALSE(form_.Visible());
  EXPECT_TRUE(closing_.empty());
  EXPECT_EQ(screen(), desktop_);
  EXPECT_EQ(platform::live_handles(), kNone);
  EXPECT_EQ(read_file(size()), (std::vector<std::uint8_t>{W, 0, H, 0}));
  const std::vector<std::uint8_t> stored =
      read_file(raster()).value_or(std::vector<std::uint8_t>{});
  ASSERT_GE(stored.size(), 9u);

  // Second showing: the picture grows over what the screen shows in the form's rectangle.
  t.Rotate_Create();
  EXPECT_TRUE(t.effect_done());
  EXPECT_TRUE(t.image_held());
  EXPECT_EQ(t.image_width(), W);
  EXPECT_EQ(t.image_height(), H);
  EXPECT_EQ(platform::live_handles(), kHeldImage);
  ASSERT_FALSE(opening_.empty());
  for (const platform::Surface& frame : opening_) {
    // Outside the form's rectangle and the two rows below it the desktop is untouched, and the
    // picture's centre is at the rectangle's centre.
    EXPECT_EQ(crop(frame, 0, 0, kScreenWidth, T), crop(desktop_, 0, 0, kScreenWidth, T));
    EXPECT_EQ(crop(frame, 0, T + H + 2, kScreenWidth, kScreenHeight - T - H - 2),
              crop(desktop_, 0, T + H + 2, kScreenWidth, kScreenHeight - T - H - 2));
    EXPECT_EQ(crop(frame, L, T + H - 2, W, 4), crop(desktop_, L, T + H - 2, W, 4));
  }
  // The first frame, 8 × 6 at angle 0, lies unturned about the centre: its pixel (3, 2) lands at
  // (cx − 1, cy − 1) and was sampled from the picture at pixel centres, (7 · 160 / 16, 5 · 120 /
  // 12).
  EXPECT_EQ(opening_.front().pixel(L + W / 2 - 1, T + H / 2 - 1), picture_.pixel(70, 50));
  EXPECT_EQ(crop(opening_.front(), L, T, 4, 4), crop(desktop_, L, T, 4, 4));

  form_.Show();
  EXPECT_EQ(crop(screen(), L, T, W, H), picture_);

  // Its close leaves the stored files alone, plays the closing frames and puts the desktop back.
  t.Rotate_Closes();
  EXPECT_EQ(read_file(raster()), stored);
  EXPECT_TRUE(t.effect_done());
  EXPECT_FALSE(t.image_held());
  ASSERT_FALSE(closing_.empty());
  EXPECT_NE(closing_.front(), desktop_);
  EXPECT_EQ(screen(), desktop_);
  EXPECT_EQ(platform::live_handles(), kNone);
}

TEST_F(Lifecycle, AStoredPictureOpensAnotherFormOfTheSameSize) {
  store_pair(L, T, solid(W, H, platform::Color{0, 0, 255}));  // form A: red
  form_.Hide();
  host::TForm other(nullptr);
  other.SetBounds(L + 20, T + 10, W, H);
  other.SetPicture(solid(W, H, platform::Color{255, 0, 0}));  // form B: blue
  TTwirlix& b = host::make_owned<TTwirlix>(other);
  b.SetWdminCreate(8);
  b.SetDobwdCreate(8);
  std::vector<platform::Surface> frames;
  b.set_frame_listener([&](const effect::FrameEvent&) { frames.push_back(screen()); });
  b.Rotate_Create();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().pixel(L + 20 + W / 2, T + 10 + H / 2), (platform::Color{0, 0, 255}));
}

TEST_F(Lifecycle, AFormResizedWhileThePictureIsHeldClosesOverItsNewArea) {
  store_pair(L, T, picture_);
  form_.Hide();
  TTwirlix& t = twirlix();
  t.Rotate_Create();
  ASSERT_TRUE(t.image_held());
  form_.Show();
  form_.SetBounds(L, T, 300, 200);
  t.SetWdminClose(100);
  const std::vector<TracedFrame> frames = run_traced(&TTwirlix::Rotate_Closes);
  ASSERT_FALSE(frames.empty());
  // m = 200, H / W = 2/3: the first frame is 166 × 111, scaled from the 160 × 120 picture.
  EXPECT_EQ(frames.front().w, 166);
  EXPECT_EQ(frames.front().q, 111);
  EXPECT_EQ(frames.front().source_width, W);
  EXPECT_EQ(frames.front().source_height, H);
  EXPECT_EQ(screen(), desktop_);
  EXPECT_EQ(platform::live_handles(), kNone);
}

TEST_F(Lifecycle, AStoredSizeOtherThanTheFormsPlaysNothingAndKeepsTheFiles) {
  store_pair(L, T, picture_);
  form_.Hide();
  const std::optional<std::vector<std::uint8_t>> raster_before = read_file(raster());
  ASSERT_TRUE(raster_before.has_value());
  form_.SetBounds(L, T, W, H + 1);
  TTwirlix& t = twirlix();
  t.Rotate_Create();
  EXPECT_FALSE(t.effect_done());
  EXPECT_FALSE(t.image_held());
  EXPECT_EQ(t.image_height(), H + 1);
  EXPECT_TRUE(opening_.empty());
  EXPECT_EQ(read_file(raster()), raster_before);
  EXPECT_EQ(read_file(size()), (std::vector<std::uint8_t>{W, 0, H, 0}));
  EXPECT_EQ(platform::live_handles(), kNone);
}

// A raster whose records do not fill the picture is played as it reads: what the records give,
// black where they give nothing. It is the pair the store holds, so it is kept, not written again.
TEST_F(Lifecycle, ARasterThatFillsPartOfThePicturePlaysWhatItHoldsAndIsKept) {
  store_pair(L, T, picture_);
  const std::optional<std::vector<std::uint8_t>> whole = read_file(raster());
  ASSERT_TRUE(whole.has_value());
  ASSERT_GT(whole->size(), 1000u);
  struct Case {
    std::string what;
    std::vector<std::uint8_t> raster;
  };
  const Case cases[] = {
      {"records cut at half the file",
       std::vector<std::uint8_t>(whole->begin(),
                                 whole->begin() + static_cast<std::ptrdiff_t>(whole->size() / 2))},
      {"a count of 0 and nothing more", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::write_file(raster(), c.raster);
    form_.Hide();
    opening_.clear();
    closing_.clear();

    TTwirlix& t = twirlix();
    t.Rotate_Create();
    EXPECT_TRUE(t.effect_done());
    EXPECT_TRUE(t.image_held());
    ASSERT_FALSE(opening_.empty());
    // The held picture is what the records give, black where they give nothing.
    effect::Bitmap24 expected(W, H);
    ASSERT_TRUE(
        effect::store::decode_raster_file(c.raster, {expected.data(), expected.size_bytes()}));
    EXPECT_EQ(held_picture(t), expected);
    form_.Show();
    t.Rotate_Closes();
    EXPECT_EQ(read_file(raster()), c.raster);
    EXPECT_EQ(platform::live_handles(), kNone);
  }
}

TEST_F(Lifecycle, ASecondCloseWithoutAnOpeningDrawsNothing) {
  store_pair(L, T, picture_);
  form_.Hide();
  TTwirlix& t = twirlix();
  t.Rotate_Create();
  t.Rotate_Close();
  ASSERT_TRUE(t.effect_done());
  const std::size_t drawn = closing_.size();
  t.Rotate_Close();
  EXPECT_FALSE(t.effect_done());
  EXPECT_EQ(closing_.size(), drawn);
}

}  // namespace
}  // namespace effects_test
