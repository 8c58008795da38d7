// The parts of a form's life beside their floors, measured in the same run, at 1920 × 1080 and
// 3840 × 2160, with the fine pattern picture (about one run per byte, so the raster file is about
// five times the picture):
//   store    TTwirlix::Write_Rastr on the headless screen: capture, encode, both files, put in
//            place (Linux). Its floor: one memcpy of the picture (the capture), one pass over it
//            (the run count), one memcpy of the raster file's bytes (building the records) and a
//            write of those bytes in 64 KiB blocks to a new file renamed over the one before,
//            which is on the disk as the pair a store replaces is.
//            Beside it, the same floor with the syncs a replacement needs to survive a power cut
//            (the file before the rename, its directory after), which the store makes too.
//   fields   the same without the capture: the pair written from the picture as the component
//            writes it (one WriteFile per field, inside one change of the pair); the same floor
//            without the capture's memcpy.
//   read     PairReader::open and decode into the form's buffer, as the opening does. Its floor: a
//            read of the raster file in 64 KiB blocks and one pass over its bytes (a memcpy).
//   decode   the expander over the raster file in memory; its floor one memcpy of the file.
//   life     a life that only reads (the opening from the stored pair, then the closing), with its
//            minor page faults (getrusage) in the first life and the later ones (Linux).
// Each part and its floor alternate, round after round; the figures are the minima. Run it on one
// core: `taskset -c 3 build/release/bench/bench_life_parts [rounds]`; the Windows build's runs
// under Wine (scripts/bench-wine-life.sh) and gives the parts that need no screen.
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

#include "effect/Bitmap24.h"
#include "effect/store/file_path.h"
#include "effect/store/pair_file.h"
#include "effect/store/pair_reader.h"
#include "effect/store/raster_encoder.h"
#include "effect/store/raster_expander.h"
#include "effect/store/size_file.h"
#include "platform/stored_pair.h"
#include "platform/win32.h"
#include "private_store.h"
#if __has_include("platform/kept_memory.h")
#include "platform/kept_memory.h"
#define LIFE_PARTS_KEPT_MEMORY 1
#endif
#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "component/TTwirlix.h"
#include "host/objects/TForm.h"
#include "platform/display.h"
#include "platform/layer.h"
#endif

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

// An unbuffered stream: each block is one system call.
std::FILE* open_unbuffered(const std::string& path, const char* mode) {
  std::FILE* file = std::fopen(path.c_str(), mode);
  if (file == nullptr) std::abort();
  std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

#ifndef _WIN32
void sync_path(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) std::abort();
  ::close(fd);
}
#endif

// Puts the file a floor wrote on the disk, untimed: the file the next floor replaces is then like
// the pair a store replaces, which its store synced, and not one still being written back, whose
// removal waits for that.
void settle([[maybe_unused]] const std::string& path) {
#ifndef _WIN32
  sync_path(path);
#endif
}

// The bytes in 64 KiB blocks to a new file that then takes the place of the one before, as any
// whole-file replacement does; `synced`, with the file synced before the rename and its directory
// after, as one that must survive a power cut does.
void write_blocks(const std::string& path, const std::vector<std::uint8_t>& bytes,
                  [[maybe_unused]] bool synced = false) {
  const std::string temp = path + ".new";
  std::FILE* file = open_unbuffered(temp, "wb");
  for (std::size_t at = 0; at < bytes.size(); at += block_bytes) {
    const std::size_t count = std::min(block_bytes, bytes.size() - at);
    if (std::fwrite(bytes.data() + at, 1, count, file) != count) std::abort();
  }
#ifndef _WIN32
  if (synced && ::fsync(::fileno(file)) != 0) std::abort();
#endif
  std::fclose(file);
  std::filesystem::rename(temp, path);
#ifndef _WIN32
  if (synced) sync_path(std::filesystem::path(path).parent_path().string());
#endif
}

void read_blocks(const std::string& path, std::vector<std::uint8_t>& into) {
  std::FILE* file = open_unbuffered(path, "rb");
  std::size_t at = 0;
  for (std::size_t got = 1; got > 0 && at < into.size(); at += got)
    got = std::fread(into.data() + at, 1, std::min(block_bytes, into.size() - at), file);
  std::fclose(file);
}

std::vector<std::uint8_t> file_bytes(const std::string& path) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::filesystem::file_size(path)));
  read_blocks(path, bytes);
  return bytes;
}

// The decode buffer as the opening takes it: from the memory kept between effects where there is
// such memory, a zero buffer before.
#ifdef LIFE_PARTS_KEPT_MEMORY
Bitmap24 decode_buffer(int width, int height) {
  return platform::kept_surface(width, height);
}
void give_back(Bitmap24& pixels) {
  platform::give_kept_surface(pixels);
}
// Stands for the form's component, which holds the kept memory through the form's lives.
struct FormHold {
  FormHold() { platform::hold_kept_memory(); }
  ~FormHold() { platform::release_kept_memory(); }
};
#else
Bitmap24 decode_buffer(int width, int height) {
  return Bitmap24(width, height);
}
void give_back(Bitmap24&) {}
struct FormHold {};
#endif

// Each field of the raster file in a WriteFile of its own, as the component writes it.
class FieldSink
#ifndef LIFE_PARTS_KEPT_MEMORY
    : public effect::store::RasterSink
#endif
{
 public:
  explicit FieldSink(effect::store::PairFile& file) : file_(file) {}
  void write(std::span<const std::uint8_t> field)
#ifndef LIFE_PARTS_KEPT_MEMORY
      override
#endif
  {
    file_.write(field);
  }

 private:
  effect::store::PairFile& file_;
};

// The pair of `pixels` as the component stores it, from its change of the pair to its commit.
void store_fields(const std::string& dir, const Bitmap24& pixels) {
  platform::PairChange change(dir);
  constexpr platform::UINT create = platform::of_create | platform::of_write;
  effect::store::PairFile raster(effect::store::pair_file_path(dir, "Rastr.rrr"), create);
  effect::store::PairFile size(effect::store::pair_file_path(dir, "Size.sss"), create);
  size.write(effect::store::size_field(static_cast<std::uint16_t>(pixels.width())));
  size.write(effect::store::size_field(static_cast<std::uint16_t>(pixels.height())));
  FieldSink sink(raster);
#ifdef LIFE_PARTS_KEPT_MEMORY
  effect::store::encode_raster_to({pixels.data(), pixels.size_bytes()}, sink);
#else
  effect::store::encode_raster({pixels.data(), pixels.size_bytes()}, sink);
#endif
  raster.close();
  size.close();
  if (!change.commit()) std::abort();
}

struct Best {
  double ms = 1e300;
  void take(double value) { ms = std::min(ms, value); }
};

void print_row(const char* part, double ms, const char* floor_name, double floor_ms) {
  std::printf("  %-8s %9.2f ms   floor %9.2f ms (%s)   %5.2fx\n", part, ms, floor_ms, floor_name,
              ms / floor_ms);
}

#ifndef _WIN32
// The whole store through the component on a headless screen the form fills. The form's component
// stays, as through the form's lives; each store is made by a fresh one, which stores only once.
class ComponentStore {
 public:
  ComponentStore(int width, int height)
      : scope_(platform::make_headless_display(bench::pattern_picture(width, height))),
        form_(nullptr) {
    form_.SetBounds(0, 0, width, height);
    resident_.emplace(&form_);
  }
  void store() { TTwirlix(&form_).Write_Rastr(); }

 private:
  platform::DisplayScope scope_;
  host::TForm form_;
  std::optional<TTwirlix> resident_;
};
#endif

void store_and_read(int width, int height, int rounds) {
  const bench::PrivateStore store;
  const FormHold hold;
  const std::string dir = store.dir();
  const Bitmap24 screen = bench::pattern_picture(width, height);
  store_fields(dir, screen);
  const std::vector<std::uint8_t> raster = file_bytes(dir + "Rastr.rrr");
  std::vector<std::uint8_t> picture_copy(screen.size_bytes());
  std::vector<std::uint8_t> raster_copy(raster.size());
  // Every floor replaces a file on the disk, the first one too.
  write_blocks(dir + "floor.bin", raster, true);
  std::vector<std::uint8_t> read_back(raster.size());
  std::vector<std::uint8_t> pass(raster.size());
  Bitmap24 decoded(width, height);
#ifndef _WIN32
  ComponentStore component(width, height);
#endif

  [[maybe_unused]] Best store_ms, store_floor, synced_floor, fields_ms, fields_floor, read_ms,
      read_floor, decode_ms, decode_floor;
  for (int round = 0; round < rounds; ++round) {
#ifndef _WIN32
    store_ms.take(time_ms([&] { component.store(); }));
#endif
    fields_ms.take(time_ms([&] { store_fields(dir, screen); }));
    fields_floor.take(time_ms([&] {
      sink_value = one_pass(screen.data(), screen.size_bytes());
      std::memcpy(raster_copy.data(), raster.data(), raster.size());
      write_blocks(dir + "floor.bin", raster_copy);
    }));
    settle(dir + "floor.bin");
    store_floor.take(time_ms([&] {
      std::memcpy(picture_copy.data(), screen.data(), screen.size_bytes());
      sink_value = one_pass(picture_copy.data(), picture_copy.size());
      std::memcpy(raster_copy.data(), raster.data(), raster.size());
      write_blocks(dir + "floor.bin", raster_copy);
    }));
    settle(dir + "floor.bin");
#ifndef _WIN32
    synced_floor.take(time_ms([&] {
      std::memcpy(picture_copy.data(), screen.data(), screen.size_bytes());
      sink_value = one_pass(picture_copy.data(), picture_copy.size());
      std::memcpy(raster_copy.data(), raster.data(), raster.size());
      write_blocks(dir + "floor.bin", raster_copy, true);
    }));
#endif
    read_ms.take(time_ms([&] {
      std::optional<effect::store::PairReader> reader =
          effect::store::PairReader::open(dir, "Rastr.rrr", "Size.sss", width, height);
      if (!reader) std::abort();
      Bitmap24 pixels = decode_buffer(width, height);
      reader->decode(pixels);
      sink_value = pixels.data()[pixels.size_bytes() / 2];
      give_back(pixels);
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
#ifndef _WIN32
  print_row("store", store_ms.ms, "memcpy+pass+memcpy+64K write+rename", store_floor.ms);
  print_row("", store_ms.ms, "the same with the file and directory synced", synced_floor.ms);
#endif
  print_row("fields", fields_ms.ms, "pass+memcpy+64K write+rename", fields_floor.ms);
  print_row("read", read_ms.ms, "64K read+memcpy", read_floor.ms);
  print_row("decode", decode_ms.ms, "memcpy", decode_floor.ms);
}

#ifndef _WIN32
long minor_faults() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

void print_faults(const char* what, const std::vector<long>& faults) {
  std::vector<long> later(faults.begin() + 1, faults.end());
  std::sort(later.begin(), later.end());
  std::printf("           minor faults, %-10s: first life %ld, later min %ld median %ld max %ld\n",
              what, faults.front(), later.front(), later[later.size() / 2], later.back());
}

// Lives that only read: the pair is stored once, then each life plays the opening from it and
// the closing.
void reading_lives(int width, int height, int lives) {
  const bench::PrivateStore store;
  platform::RecordingClock clock;
  const platform::SleepClockScope no_pauses(clock);
  const platform::DisplayScope scope(
      platform::make_headless_display(bench::pattern_picture(width, height)));
  host::TForm form(nullptr);
  form.SetBounds(0, 0, width, height - 2);
  form.SetPicture(bench::pattern_picture(width, height - 2));
  TTwirlix& twirlix = host::make_owned<TTwirlix>(form);
  bench::set_life_steps(twirlix, width / 30);
  twirlix.Rotate_Create();
  form.Show();
  twirlix.Rotate_Closes();          // stores the pair
  std::vector<long> faults;         // the whole life's
  std::vector<long> effect_faults;  // the two effects' alone, without the form's showing
  std::vector<double> times;
  for (int life = 0; life < lives; ++life) {
    const long before = minor_faults();
    long in_effects = 0;
    times.push_back(time_ms([&] {
      long at = minor_faults();
      twirlix.Rotate_Create();
      in_effects += minor_faults() - at;
      form.Show();
      platform::ShowWindow(form.Handle(), platform::sw_hide);
      at = minor_faults();
      twirlix.Rotate_Close();
      in_effects += minor_faults() - at;
    }));
    faults.push_back(minor_faults() - before);
    effect_faults.push_back(in_effects);
  }
  const std::vector<double> later_times(times.begin() + 1, times.end());
  std::printf("  life     %9.2f ms min (read only)\n",
              *std::min_element(later_times.begin(), later_times.end()));
  print_faults("whole life", faults);
  print_faults("effects", effect_faults);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 7;
  for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{3840, 2160}}) {
    store_and_read(width, height, rounds);
#ifndef _WIN32
    reading_lives(width, height, rounds + 1);
#endif
  }
  return 0;
}
