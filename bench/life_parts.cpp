// The parts of a form's life beside their floors, measured in the same run, at 1920 × 1080 and
// 3840 × 2160 on the headless screen, with the fine pattern picture (about one run per byte, so
// the raster file is about five times the picture):
//   store    TTwirlix::Write_Rastr: capture, encode, both files, put in place. Its floor: one
//            memcpy of the picture (the capture), one pass over it (the run count), one memcpy of
//            the raster file's bytes (building the records) and a write of those bytes in 64 KiB
//            blocks to a new file of the store, synced and closed.
//   read     PairReader::open and decode into the form's buffer, as the opening does. Its floor: a
//            read of the raster file in 64 KiB blocks and one pass over its bytes (a memcpy).
//   decode   the expander over the raster file in memory; its floor one memcpy of the file.
//   life     a life that only reads (the opening from the stored pair, then the closing), with its
//            minor page faults (getrusage) in the first life and in each later one.
// Each part and its floor alternate, round after round; the figures are the minima. Run it on one
// core: `taskset -c 3 build/release/bench/bench_life_parts [rounds]`.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "component/TTwirlix.h"
#include "component_life.h"
#include "effect/Bitmap24.h"
#include "effect/store/pair_reader.h"
#include "effect/store/raster_expander.h"
#include "host/objects/TForm.h"
#include "platform/display.h"
#include "platform/layer.h"
#include "platform/win32.h"

namespace {

using Clock = std::chrono::steady_clock;
using effect::Bitmap24;

constexpr std::size_t block_bytes = 64 * 1024;

template <class Work>
double time_ms(Work&& work) {
  const Clock::time_point start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Keeps the compiler from dropping a pass whose result nobody reads.
volatile std::uint64_t sink_value = 0;

std::uint64_t one_pass(const std::uint8_t* bytes, std::size_t count) {
  std::uint64_t starts = 0;
  for (std::size_t i = 1; i < count; ++i) starts += bytes[i] != bytes[i - 1];
  return starts;
}

void write_blocks(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  ::unlink(path.c_str());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  for (std::size_t at = 0; at < bytes.size(); at += block_bytes) {
    const std::size_t count = std::min(block_bytes, bytes.size() - at);
    if (::write(fd, bytes.data() + at, count) != static_cast<ssize_t>(count)) std::abort();
  }
  ::fsync(fd);
  ::close(fd);
}

void read_blocks(const std::string& path, std::vector<std::uint8_t>& into) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) std::abort();
  std::size_t at = 0;
  for (ssize_t got = 1; got > 0 && at < into.size(); at += static_cast<std::size_t>(got))
    got = ::read(fd, into.data() + at, std::min(block_bytes, into.size() - at));
  ::close(fd);
}

std::vector<std::uint8_t> file_bytes(const std::string& path) {
  std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
  read_blocks(path, bytes);
  return bytes;
}

long minor_faults() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

struct Best {
  double ms = 1e300;
  void take(double value) { ms = std::min(ms, value); }
};

void print_row(const char* part, double ms, const char* floor_name, double floor_ms) {
  std::printf("  %-8s %9.2f ms   floor %9.2f ms (%s)   %5.2fx\n", part, ms, floor_ms, floor_name,
              ms / floor_ms);
}

// The store and the read, through the component and the reader, on a screen the form fills.
void store_and_read(int width, int height, int rounds) {
  bench::PrivateStore store;
  const platform::DisplayScope scope(
      platform::make_headless_display(bench::pattern_picture(width, height)));
  host::TForm form(nullptr);
  form.SetBounds(0, 0, width, height);
  const std::string dir = std::filesystem::temp_directory_path().string() + "/";
  TTwirlix(&form).Write_Rastr();
  const std::vector<std::uint8_t> raster = file_bytes(dir + "Rastr.rrr");
  const Bitmap24 screen = bench::pattern_picture(width, height);
  std::vector<std::uint8_t> picture_copy(screen.size_bytes());
  std::vector<std::uint8_t> raster_copy(raster.size());
  std::vector<std::uint8_t> read_back(raster.size());
  std::vector<std::uint8_t> pass(raster.size());
  Bitmap24 decoded(width, height);

  Best store_ms, store_floor, read_ms, read_floor, decode_ms, decode_floor;
  for (int round = 0; round < rounds; ++round) {
    store_ms.take(time_ms([&] { TTwirlix(&form).Write_Rastr(); }));
    store_floor.take(time_ms([&] {
      std::memcpy(picture_copy.data(), screen.data(), screen.size_bytes());
      sink_value = one_pass(picture_copy.data(), picture_copy.size());
      std::memcpy(raster_copy.data(), raster.data(), raster.size());
      write_blocks(dir + "floor.bin", raster_copy);
    }));
    read_ms.take(time_ms([&] {
      std::optional<effect::store::PairReader> reader =
          effect::store::PairReader::open(dir, "Rastr.rrr", "Size.sss", width, height);
      if (!reader) std::abort();
      Bitmap24 pixels(width, height);
      reader->decode(pixels);
      sink_value = pixels.data()[pixels.size_bytes() / 2];
    }));
    read_floor.take(time_ms([&] {
      read_blocks(dir + "Rastr.rrr", read_back);
      std::memcpy(pass.data(), read_back.data(), read_back.size());
      sink_value = pass[pass.size() / 2];
    }));
    decode_ms.take(time_ms([&] {
      effect::store::decode_raster_file(raster, {decoded.data(), decoded.size_bytes()});
    }));
    decode_floor.take(
        time_ms([&] { std::memcpy(raster_copy.data(), raster.data(), raster.size()); }));
  }
  std::printf("%d x %d: raster file %.1f MB\n", width, height,
              static_cast<double>(raster.size()) / 1e6);
  print_row("store", store_ms.ms, "memcpy+pass+memcpy+64K write", store_floor.ms);
  print_row("read", read_ms.ms, "64K read+memcpy", read_floor.ms);
  print_row("decode", decode_ms.ms, "memcpy", decode_floor.ms);
}

// Lives that only read: the pair is stored once, then each life plays the opening from it and
// the closing.
void reading_lives(int width, int height, int lives) {
  bench::PrivateStore store;
  platform::RecordingClock clock;
  const platform::SleepClockScope no_pauses(clock);
  const platform::DisplayScope scope(
      platform::make_headless_display(bench::pattern_picture(width, height)));
  host::TForm form(nullptr);
  form.SetBounds(0, 0, width, height - 2);
  form.SetPicture(bench::pattern_picture(width, height - 2));
  TTwirlix& twirlix = host::make_owned<TTwirlix>(form);
  const std::int32_t step = width / 30;
  twirlix.SetWdminCreate(static_cast<std::uint16_t>(step));
  twirlix.SetDobwdCreate(step);
  twirlix.SetDobygCreate(0.2856);
  twirlix.SetWdminClose(static_cast<std::uint16_t>(step));
  twirlix.SetDobwdClose(step);
  twirlix.SetDobygClose(0.2856);
  twirlix.Rotate_Create();
  form.Show();
  twirlix.Rotate_Closes();  // stores the pair
  std::vector<long> faults;
  std::vector<double> times;
  for (int life = 0; life < lives; ++life) {
    const long before = minor_faults();
    times.push_back(time_ms([&] {
      twirlix.Rotate_Create();
      form.Show();
      platform::ShowWindow(form.Handle(), platform::sw_hide);
      twirlix.Rotate_Close();
    }));
    faults.push_back(minor_faults() - before);
  }
  const long first = faults.front();
  std::vector<long> later(faults.begin() + 1, faults.end());
  std::sort(later.begin(), later.end());
  std::vector<double> later_times(times.begin() + 1, times.end());
  std::printf(
      "  life     %9.2f ms min (read only)   minor faults: first %ld, later min %ld "
      "median %ld max %ld\n",
      *std::min_element(later_times.begin(), later_times.end()), first, later.front(),
      later[later.size() / 2], later.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 7;
  for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{3840, 2160}}) {
    store_and_read(width, height, rounds);
    reading_lives(width, height, rounds + 1);
  }
  return 0;
}
