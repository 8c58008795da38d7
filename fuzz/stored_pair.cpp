// Fuzzes the reading steps of Rotate_Create through real files: any raster file content, a size
// file that matches or not, and a raster file that is a regular file, a symbolic link, a file with
// a second name, or missing. Rotate_Create must take the pair as a stored picture exactly when
// the files are the user's own plain files, the size matches and the raster file holds its count,
// whatever its records give; it must leave both files as they were, and every handle must be gone
// after Rotate_Close.
//
// Input: a 5-byte header, then the raster file's bytes.
//   byte 0    bits 0-1: the size file: 0 matches the form, 1 is one row off, 2 is cut short (to
//             bytes 1-2 modulo 4), 3 is missing; bits 2-3: the raster file: 0 a regular file,
//             1 a symbolic link to one, 2 a regular file with a second name, 3 missing
//   bytes 1-4 form width and height, each a little-endian 16-bit value modulo 65
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "component/TTwirlix.h"
#include "effect/store/size_file.h"
#include "host/objects/TForm.h"
#include "platform/display.h"
#include "platform/layer.h"
#include "platform/machine/little_endian.h"

namespace {

namespace fs = std::filesystem;

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "stored pair fuzz: %s\n", what);
  std::abort();
}

// The private directory that is TMPDIR for every component, and a directory beside it for the
// targets of links; both removed when the fuzzer exits.
class Dirs {
 public:
  Dirs() {
    std::string pattern = (fs::temp_directory_path() / "twirlix-fuzz-XXXXXX").string();
    check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp failed");
    root_ = pattern;
    fs::create_directory(store());
    fs::create_directory(elsewhere());
    ::setenv("TMPDIR", store().c_str(), 1);
  }
  ~Dirs() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path store() const { return root_ / "store"; }
  fs::path elsewhere() const { return root_ / "elsewhere"; }

 private:
  fs::path root_;
};

const Dirs& dirs() {
  static const Dirs the_dirs;
  return the_dirs;
}

void write_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

enum class RasterKind { regular, symbolic_link, second_name, missing };

// Puts the pair in the store as the header says; true when the size file matches the form.
bool place_pair(std::uint8_t flags, std::uint8_t cut, int width, int height,
                std::span<const std::uint8_t> raster) {
  const fs::path store = dirs().store();
  for (const char* name : {"Rastr.rrr", "Size.sss"}) fs::remove(store / name);
  fs::remove(dirs().elsewhere() / "picture");

  const int size_mode = flags & 3;
  const auto size = effect::store::size_file_bytes(width, size_mode == 1 ? height + 1 : height);
  if (size_mode != 3)
    write_file(store / "Size.sss", std::span(size).first(size_mode == 2 ? cut % 4 : size.size()));

  switch (static_cast<RasterKind>((flags >> 2) & 3)) {
    case RasterKind::regular:
      write_file(store / "Rastr.rrr", raster);
      break;
    case RasterKind::symbolic_link:
      write_file(dirs().elsewhere() / "picture", raster);
      fs::create_symlink(dirs().elsewhere() / "picture", store / "Rastr.rrr");
      break;
    case RasterKind::second_name:
      write_file(dirs().elsewhere() / "picture", raster);
      fs::create_hard_link(dirs().elsewhere() / "picture", store / "Rastr.rrr");
      break;
    case RasterKind::missing:
      break;
  }
  return size_mode == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length) {
  if (length < 5) return 0;
  const std::uint8_t flags = data[0];
  const int width = platform::machine::load_le16(data + 1) % 65;
  const int height = platform::machine::load_le16(data + 3) % 65;
  const std::span<const std::uint8_t> raster(data + 5, length - 5);
  const bool size_matches = place_pair(flags, data[1], width, height, raster);
  const bool plain_raster = ((flags >> 2) & 3) == 0;
  const bool picture = size_matches && plain_raster && raster.size() >= 4;
  const std::vector<std::uint8_t> raster_before = read_file(dirs().store() / "Rastr.rrr");

  {
    platform::RecordingClock clock;
    const platform::SleepClockScope clock_scope(clock);
    const platform::DisplayScope display(platform::make_headless_display(80, 80));
    host::TForm form(nullptr);
    form.SetBounds(3, 2, width, height);
    TTwirlix t(&form);
    const auto step = static_cast<std::uint16_t>(std::max(1, width / 4));
    t.SetWdminCreate(step);
    t.SetDobwdCreate(step);
    t.SetWdminClose(step);
    t.SetDobwdClose(step);
    t.Rotate_Create();
    check(t.effect_done() == picture, "a pair taken or refused wrongly");
    check(!t.image_held() || picture, "a picture held from no stored picture");
    t.Rotate_Close();
    check(!t.image_held(), "a picture held after the closing");
  }
  check(platform::live_handles() == platform::LiveHandles{}, "handles left open");
  check(read_file(dirs().store() / "Rastr.rrr") == raster_before, "the raster file changed");
  return 0;
}
