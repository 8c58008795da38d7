// What putting the stored pair in place costs, now that the staged files and the directory reach
// the disk before the record of the change goes (a power cut then finds the old pair or the new
// one), at 1920 × 1080 and 3840 × 2160, for a flat form (one run) and a detailed one (noise,
// nearly one run per byte, the largest raster file a picture of that size gives):
//   PairChange    both files written and put in place as one change: lock, record, syncs, renames
//   Replacement   the same two files each written and renamed alone, with no change and no sync
// The difference is what the change costs; most of it is the syncs, which depend on the disk
// under the store ($TMPDIR; a tmpfs syncs for nothing). file_bytes is the raster file's size.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "effect/store/raster_encoder.h"
#include "effect/store/size_file.h"
#include "platform/stored_pair.h"
#include "platform/win32.h"

namespace {

struct Shape {
  int width;
  int height;
};
constexpr Shape shapes[] = {{1920, 1080}, {3840, 2160}};

std::vector<std::uint8_t> raster_file(const Shape& shape, bool detailed) {
  const std::size_t stride = (static_cast<std::size_t>(shape.width) * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> stream(stride * static_cast<std::size_t>(shape.height), 0xF0);
  if (detailed) {
    std::mt19937 random(1920);
    for (std::uint8_t& byte : stream) byte = static_cast<std::uint8_t>(random());
  }
  return effect::store::encode_raster_file(stream);
}

class Store {
 public:
  Store() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "twirlix-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern + "/";
  }
  ~Store() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

bool write_file(const std::string& path, const std::uint8_t* bytes, std::size_t count) {
  platform::OFSTRUCT info{};
  const platform::HFILE file =
      platform::OpenFile(path.c_str(), &info, platform::of_create | platform::of_write);
  if (file == platform::hfile_error) return false;
  platform::DWORD done = 0;
  const bool written =
      platform::WriteFile(platform::file_handle(file), bytes, static_cast<platform::DWORD>(count),
                          &done, nullptr) != 0;
  return platform::CloseHandle(platform::file_handle(file)) != 0 && written;
}

bool write_both(const Store& store, const std::vector<std::uint8_t>& raster, const Shape& shape) {
  const auto size = effect::store::size_file_bytes(shape.width, shape.height);
  return write_file(store.dir() + "Rastr.rrr", raster.data(), raster.size()) &&
         write_file(store.dir() + "Size.sss", size.data(), size.size());
}

void run(benchmark::State& state, bool as_change) {
  const Shape& shape = shapes[state.range(0)];
  const std::vector<std::uint8_t> raster = raster_file(shape, state.range(1) != 0);
  const Store store;
  for (auto _ : state) {
    if (as_change) {
      platform::PairChange change(store.dir());
      if (!write_both(store, raster, shape) || !change.commit()) state.SkipWithError("not stored");
    } else if (!write_both(store, raster, shape)) {
      state.SkipWithError("not written");
    }
  }
  state.counters["file_bytes"] = static_cast<double>(raster.size());
  state.SetLabel(std::to_string(shape.width) + "x" + std::to_string(shape.height) +
                 (state.range(1) != 0 ? " detailed" : " flat"));
}

void BM_PairChange(benchmark::State& state) {
  run(state, true);
}
void BM_Replacement(benchmark::State& state) {
  run(state, false);
}

void shapes_and_details(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"shape", "detailed"})->Unit(benchmark::kMillisecond);
  for (int shape = 0; shape < 2; ++shape)
    for (int detailed = 0; detailed < 2; ++detailed) bench->Args({shape, detailed});
}

}  // namespace

BENCHMARK(BM_PairChange)->Apply(shapes_and_details);
BENCHMARK(BM_Replacement)->Apply(shapes_and_details);
