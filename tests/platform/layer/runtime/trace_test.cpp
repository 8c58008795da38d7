// The trace: calls in order with their key arguments, handles by their stable numbers, results.
#include "tests/platform/layer/test_support.h"

namespace platform::layer_test {
namespace {

// Runs layer calls between start_trace and stop_trace and compares the entries handed back with
// the expected name, arguments, result and, for a file call, text. Handles are compared through
// handle_id, which makes the expectations independent of the handle values of a run. Calls made
// outside the two must leave nothing behind.
class TraceTest : public LayerTest {};

TEST_F(TraceTest, RecordsCallsInOrderWithHandlesByNumber) {
  // Takes the pause of Sleep(25), so the test does not wait while the call is still traced.
  RecordingClock clock;
  SleepClockScope sleep_scope(clock);
  start_trace();
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  const BITMAPINFO info = header(4, 2);
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(memory, &info, dib_rgb_colors, &bits, nullptr, 0);
  const HGDIOBJ stock = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, 4, 2, screen, 3, 1, srccopy);
  DeleteObject(bitmap);  // refused: still selected
  SelectObject(memory, stock);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  Sleep(25);
  const std::vector<TraceEntry> trace = stop_trace();

  // Asked only after the handles were released or deleted: a number has to outlast its handle to
  // match the entries.
  const std::int64_t s = handle_id(screen), m = handle_id(memory), b = handle_id(bitmap),
                     k = handle_id(stock);
  EXPECT_GT(s, 0);
  EXPECT_NE(s, m);
  struct Expected {
    const char* call;
    std::vector<std::int64_t> args;
    std::int64_t result;
  };
  // The height is -2 because header(4, 2) stores it negated for top-down rows, and the null window
  // of GetDC and ReleaseDC appears as 0.
  const Expected expected[] = {
      {"GetDC", {0}, s},
      {"CreateCompatibleDC", {s}, m},
      {"CreateDIBSection", {m, 4, -2, dib_rgb_colors}, b},
      {"SelectObject", {m, b}, k},
      {"BitBlt", {m, 0, 0, 4, 2, s, 3, 1, srccopy}, bool_true},
      {"DeleteObject", {b}, bool_false},
      {"SelectObject", {m, k}, b},
      {"DeleteObject", {b}, bool_true},
      {"DeleteDC", {m}, bool_true},
      {"ReleaseDC", {0, s}, 1},
      {"Sleep", {25}, 0},
  };
  // ASSERT, since the loop indexes expected by the trace's length.
  ASSERT_EQ(trace.size(), std::size(expected));
  for (std::size_t i = 0; i < trace.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(trace[i].call, expected[i].call);
    EXPECT_EQ(trace[i].args, expected[i].args);
    EXPECT_EQ(trace[i].result, expected[i].result);
  }
}

TEST_F(TraceTest, RecordsNothingOutsideAndANewStartClears) {
  start_trace();
  // Makes an entry that the second start_trace has to drop; the same call after stop_trace must
  // not be recorded at all.
  SaveDC(nullptr);
  stop_trace();
  SaveDC(nullptr);
  start_trace();
  EXPECT_TRUE(stop_trace().empty());
  EXPECT_EQ(handle_id(nullptr), 0);
}

TEST_F(TraceTest, FileCallsCarryThePath) {
  start_trace();
  OFSTRUCT info{};
  OpenFile("/nonexistent-dir\\Rastr.rrr", &info, of_exist);
  const std::vector<TraceEntry> trace = stop_trace();
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_EQ(trace[0].call, "OpenFile");
  EXPECT_EQ(trace[0].args, (std::vector<std::int64_t>{of_exist}));
  EXPECT_EQ(trace[0].result, hfile_error);
  EXPECT_EQ(trace[0].text, "/nonexistent-dir\\Rastr.rrr");
}

}  // namespace
}  // namespace platform::layer_test
