// Device contexts: the selection rules, deleting selected bitmaps, saved levels, and handles of
// the wrong kind or none at all.
#include <ostream>
#include <vector>

#include "tests/platform/layer/test_support.h"
#include "tests/support/test_names.h"

namespace platform::layer_test {
namespace {

class DeviceContextTest : public LayerTest {};

// The steps run in order on the same contexts, each starting from the state the one before left
// behind, so they cannot be reordered or removed singly.
TEST_F(DeviceContextTest, FollowsTheSelectionRules) {
  ScreenDc screen;
  MemoryDc a(screen.get());
  MemoryDc b(screen.get());
  Section x(a.get(), 2, 2);
  Section y(a.get(), 2, 2);
  // There is no direct way to ask for the stock bitmap here, so its handle is learnt as the object
  // that the first selection replaces. Putting it back leaves both contexts fresh for the table,
  // which also relies on a and b giving the same stock handle.
  const HGDIOBJ stock = SelectObject(b.get(), x.get());
  ASSERT_NE(stock, nullptr);
  ASSERT_EQ(SelectObject(b.get(), stock), x.get());

  // These values index dcs, so both lists must keep the same order.
  enum Target { dc_a, dc_b, dc_screen, dc_null };
  const HDC dcs[] = {a.get(), b.get(), screen.get(), nullptr};
  const HGDIOBJ none = nullptr;
  // SelectObject gives the object that was selected before, or null when it refuses.
  struct Step {
    const char* what;
    Target dc;
    HGDIOBJ object;
    HGDIOBJ gives;
  };
  // Context a goes from the stock bitmap to x, y and back to stock, while b takes x once a has
  // dropped it and then returns to stock. The last four steps are refused.
  const Step steps[] = {
      {"a fresh context gives its stock bitmap", dc_a, x.get(), stock},
      {"a bitmap held by another context is refused", dc_b, x.get(), none},
      {"the holder can select it again", dc_a, x.get(), x.get()},
      {"selecting another frees the first", dc_a, y.get(), x.get()},
      {"so another context may take it", dc_b, x.get(), stock},
      {"selecting the stock bitmap gives back the one held", dc_a, stock, y.get()},
      {"the stock bitmap may sit in two contexts", dc_b, stock, x.get()},
      {"a screen context holds no bitmap", dc_screen, x.get(), none},
      {"a null context", dc_null, x.get(), none},
      {"a null object", dc_a, none, none},
      {"a context is no bitmap", dc_a, b.get(), none},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(SelectObject(dcs[step.dc], step.object), step.gives);
  }
  // Context a has held the stock bitmap since the sixth step, and the refusals after it must not
  // have disturbed that. Both contexts end on the stock bitmap, so neither section is still
  // selected when it is destroyed.
  EXPECT_EQ(SelectObject(a.get(), stock), stock) << "a refused call changed nothing";
}

TEST_F(DeviceContextTest, RefusesToDeleteASelectedBitmap) {
  ScreenDc screen;
  // Counted before the block and compared after it, so the refused deletions must neither leak a
  // handle nor free one too many.
  const LiveHandles before = live_handles();
  {
    MemoryDc dc(screen.get());
    Section section(dc.get(), 3, 2);
    const HGDIOBJ stock = SelectObject(dc.get(), section.get());

    EXPECT_EQ(DeleteObject(section.get()), bool_false);
    EXPECT_EQ(live_handles().bitmaps, before.bitmaps + 1) << "the bitmap stays alive";
    EXPECT_EQ(BitBlt(screen.get(), 0, 0, 3, 2, dc.get(), 0, 0, srccopy), bool_true) << "and usable";

    // Deselecting the section lets it be deleted at the end of the block; otherwise the final
    // count would still include it.
    SelectObject(dc.get(), stock);
    EXPECT_EQ(DeleteObject(stock), bool_false) << "the stock bitmap is no live bitmap";
  }
  EXPECT_EQ(live_handles(), before);
}

// Uses plain handles instead of the scope helpers, because the test deletes both objects itself
// and then tries each a second time.
TEST_F(DeviceContextTest, DeleteDcLetsGoOfItsBitmap) {
  ScreenDc screen;
  const HDC dc = CreateCompatibleDC(screen.get());
  const BITMAPINFO info = header(2, 2);
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(dc, &info, dib_rgb_colors, &bits, nullptr, 0);
  SelectObject(dc, bitmap);

  // The bitmap is still selected here. Deleting it would be refused while the context lives, so
  // the success two lines below shows that DeleteDC ended the selection.
  EXPECT_EQ(DeleteDC(dc), bool_true);
  EXPECT_EQ(DeleteDC(dc), bool_false) << "gone already";
  EXPECT_EQ(DeleteObject(bitmap), bool_true);
  EXPECT_EQ(DeleteObject(bitmap), bool_false);
}

TEST_F(DeviceContextTest, HandlesOfTheWrongKindFail) {
  ScreenDc screen;
  MemoryDc memory(screen.get());
  Section section(memory.get(), 2, 2);
  // The cast gets past the C++ types, so the layer has to notice the wrong kind from the handle
  // itself at run time.
  const HDC bitmap_as_dc = reinterpret_cast<HDC>(section.get());
  // Taken once all objects exist, so any later difference comes from the calls under test.
  const LiveHandles before = live_handles();

  EXPECT_EQ(DeleteDC(bitmap_as_dc), bool_false);
  EXPECT_EQ(DeleteDC(screen.get()), bool_false) << "a screen context is released, not deleted";
  EXPECT_EQ(ReleaseDC(nullptr, memory.get()), 0) << "a memory context is deleted, not released";
  EXPECT_EQ(DeleteObject(memory.get()), bool_false);
  EXPECT_EQ(CloseHandle(memory.get()), bool_false);
  EXPECT_EQ(SaveDC(bitmap_as_dc), 0);
  EXPECT_EQ(CreateCompatibleDC(bitmap_as_dc), nullptr);
  EXPECT_EQ(CreateCompatibleDC(nullptr), nullptr);
  EXPECT_EQ(BitBlt(bitmap_as_dc, 0, 0, 1, 1, screen.get(), 0, 0, srccopy), bool_false);
  EXPECT_EQ(live_handles(), before) << "nothing was freed or made";
}

TEST_F(DeviceContextTest, GetDcGivesANewScreenContextEachTimeAndOnlyForTheScreen) {
  const LiveHandles before = live_handles();
  const HDC first = GetDC(nullptr);
  const HDC second = GetDC(nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(live_handles().device_contexts, before.device_contexts + 2);
  // A real window is needed to show that GetDC refuses a non-null window, rather than an unknown
  // handle.
  const HWND window = display().create_window({0, 0, 2, 2});
  EXPECT_EQ(GetDC(window), nullptr);
  display().destroy_window(window);
  // A refused release must leave the context alive, which the next line confirms by releasing it
  // successfully. The third attempt then gives 0 because it is gone.
  EXPECT_EQ(ReleaseDC(window, first), 0) << "not the window it came from";
  EXPECT_EQ(ReleaseDC(nullptr, first), 1);
  EXPECT_EQ(ReleaseDC(nullptr, first), 0);
  EXPECT_EQ(ReleaseDC(nullptr, second), 1);
}

// Levels 1, 2 and 3 hold bitmaps x, y and z; w is selected when RestoreDC is called.
struct RestoreCase {
  // A positive level is absolute and a negative one counts back from the latest: with three levels
  // saved, -1 means 3 and -3 means 1. Zero, 4 and -4 name no level.
  int level;
  BOOL result;
  char selected;   // x, y, z or w after the call
  // Restoring level n drops n and all later ones, so the next save is n again. After a refusal the
  // three levels remain and the next save is 4.
  int next_level;  // what the next SaveDC gives
};

void PrintTo(const RestoreCase& c, std::ostream* os) {
  *os << "level " << c.level;
}

class RestoreDcTest : public LayerTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreDcTest, RestoresTheBitmapOfTheLevelAndDropsLaterLevels) {
  const RestoreCase& c = GetParam();
  ScreenDc screen;
  MemoryDc dc(screen.get());
  // w is selected but never saved, so finding it afterwards proves that a refused restore left the
  // selection alone.
  Section x(dc.get(), 1, 1), y(dc.get(), 1, 1), z(dc.get(), 1, 1), w(dc.get(), 1, 1);
  const HGDIOBJ stock = SelectObject(dc.get(), x.get());
  EXPECT_EQ(SaveDC(dc.get()), 1);
  SelectObject(dc.get(), y.get());
  EXPECT_EQ(SaveDC(dc.get()), 2);
  SelectObject(dc.get(), z.get());
  EXPECT_EQ(SaveDC(dc.get()), 3);
  SelectObject(dc.get(), w.get());

  EXPECT_EQ(RestoreDC(dc.get(), c.level), c.result);
  // Selecting the stock bitmap reveals what RestoreDC had selected and also frees the sections for
  // deletion.
  const HGDIOBJ selected = SelectObject(dc.get(), stock);
  const HGDIOBJ expected = c.selected == 'x'   ? x.get()
                           : c.selected == 'y' ? y.get()
                           : c.selected == 'z' ? z.get()
                                               : w.get();
  EXPECT_EQ(selected, expected);
  EXPECT_EQ(SaveDC(dc.get()), c.next_level);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, RestoreDcTest,
    ::testing::Values(RestoreCase{1, bool_true, 'x', 1}, RestoreCase{2, bool_true, 'y', 2},
                      RestoreCase{3, bool_true, 'z', 3}, RestoreCase{-1, bool_true, 'z', 3},
                      RestoreCase{-3, bool_true, 'x', 1}, RestoreCase{0, bool_false, 'w', 4},
                      RestoreCase{4, bool_false, 'w', 4}, RestoreCase{-4, bool_false, 'w', 4}),
    twirlix_test::NameFromPrintTo());

// A saved level remembers its bitmap without holding it: once deselected, the bitmap may be taken
// by another context, and the restore then has to respect that.
TEST_F(DeviceContextTest, RestoreObeysTheSelectionRule) {
  ScreenDc screen;
  MemoryDc dc(screen.get());
  MemoryDc other(screen.get());
  Section saved(dc.get(), 1, 1);
  const HGDIOBJ stock = SelectObject(dc.get(), saved.get());
  const int level = SaveDC(dc.get());
  SelectObject(dc.get(), stock);
  SelectObject(other.get(), saved.get());

  EXPECT_EQ(RestoreDC(dc.get(), level), bool_false)
      << "the saved bitmap is held by another context";
  // The refused restore must also keep the saved level, because the same level number is used
  // again below and has to succeed.
  EXPECT_EQ(SelectObject(dc.get(), stock), stock) << "nothing changed";

  SelectObject(other.get(), stock);
  EXPECT_EQ(RestoreDC(dc.get(), level), bool_true);
  EXPECT_EQ(SelectObject(dc.get(), stock), saved.get());
}

// A saved level does not keep its bitmap alive either. The deletion succeeds, and the later
// restore fails and leaves the stock bitmap selected.
TEST_F(DeviceContextTest, RestoreFailsWhenTheSavedBitmapIsGone) {
  ScreenDc screen;
  MemoryDc dc(screen.get());
  const BITMAPINFO info = header(1, 1);
  void* bits = nullptr;
  const HBITMAP gone = CreateDIBSection(dc.get(), &info, dib_rgb_colors, &bits, nullptr, 0);
  const HGDIOBJ stock = SelectObject(dc.get(), gone);
  const int level = SaveDC(dc.get());
  SelectObject(dc.get(), stock);
  ASSERT_EQ(DeleteObject(gone), bool_true);

  EXPECT_EQ(RestoreDC(dc.get(), level), bool_false);
  EXPECT_EQ(SelectObject(dc.get(), stock), stock);
}

}  // namespace
}  // namespace platform::layer_test
