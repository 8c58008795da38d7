#include "tools/common/png_fast_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "tools/common/replacing_file.h"
#include "tools/common/tool_error.h"

namespace tools::common {
namespace {

// Fewer rows than this in a band cost more in thread start-up than they save.
constexpr int kMinBandRows = 32;
constexpr int kMaxBands = 8;

// One band's share of the zlib stream: its rows, each a filter byte 0 and the pixels in red,
// green, blue order, raw-deflated; and their Adler-32. Everything it needs is allocated by the
// thread that makes it: memory a worker thread allocates goes to an arena of that thread's own,
// which the C library keeps after the thread ends.
struct Band {
  Band() {
    ready = deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Band() {
    if (ready) deflateEnd(&stream);
  }
  Band(const Band&) = delete;  // zlib's state points back at its stream
  Band& operator=(const Band&) = delete;

  z_stream stream{};
  bool ready = false;
  int first_row = 0;
  int rows = 0;
  bool last = false;
  std::vector<std::uint8_t> row;
  std::vector<std::uint8_t> deflated;
  uLong adler = 1;
  uLong length = 0;  // bytes before compression
  bool failed = false;
};

void fill_row(std::uint8_t* out, const std::uint8_t* pixels, int width) {
  out[0] = 0;  // no filter
  for (int x = 0; x < width; ++x) {
    out[1 + 3 * x] = pixels[3 * x + 2];
    out[2 + 3 * x] = pixels[3 * x + 1];
    out[3 + 3 * x] = pixels[3 * x];
  }
}

// Feeds `size` bytes to the stream with `flush`, growing the output as it fills. False when zlib
// reports an error.
bool feed(z_stream& stream, std::vector<std::uint8_t>& out, const std::uint8_t* bytes,
          std::size_t size, int flush) {
  stream.next_in = const_cast<Bytef*>(bytes);  // zlib does not write through it
  stream.avail_in = static_cast<uInt>(size);
  while (true) {
    if (stream.avail_out == 0) {
      const std::size_t used = out.size();
      out.resize(used + used / 2 + 64);
      stream.next_out = out.data() + used;
      stream.avail_out = static_cast<uInt>(out.size() - used);
    }
    const int result = deflate(&stream, flush);
    if (result == Z_STREAM_ERROR) return false;
    if (flush == Z_FINISH ? result == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out != 0)
      return true;
  }
}

void deflate_band(const platform::Surface& picture, Band& band) {
  if (!band.ready) {
    band.failed = true;
    return;
  }
  z_stream& stream = band.stream;
  stream.next_out = band.deflated.data();
  stream.avail_out = static_cast<uInt>(band.deflated.size());
  for (int r = 0; r < band.rows && !band.failed; ++r) {
    fill_row(band.row.data(), picture.row(band.first_row + r), picture.width());
    band.adler = adler32_z(band.adler, band.row.data(), band.row.size());
    const bool end = r + 1 == band.rows;
    const int flush = !end ? Z_NO_FLUSH : band.last ? Z_FINISH : Z_SYNC_FLUSH;
    band.failed = !feed(stream, band.deflated, band.row.data(), band.row.size(), flush);
  }
  band.deflated.resize(static_cast<std::size_t>(stream.next_out - band.deflated.data()));
}

// The bands, compressed. A vector made once at its size: a band never moves.
std::vector<Band> compress(const platform::Surface& picture) {
  const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int count = std::clamp(picture.height() / kMinBandRows, 1, std::min(kMaxBands, hardware));
  std::vector<Band> bands(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    Band& band = bands[static_cast<std::size_t>(i)];
    band.first_row = static_cast<int>(static_cast<long long>(picture.height()) * i / count);
    band.rows = static_cast<int>(static_cast<long long>(picture.height()) * (i + 1) / count) -
                band.first_row;
    band.last = i + 1 == count;
    band.row.resize(1 + 3 * static_cast<std::size_t>(picture.width()));
    band.length = static_cast<uLong>(band.row.size()) * static_cast<uLong>(band.rows);
    // Room for what screens usually come to; noisier pictures grow it as they need.
    band.deflated.resize(band.length / 16 + 64);
  }
  // A band whose thread cannot start (too many threads, too little address space for a stack)
  // is compressed here after the first: the same bands in the same order, so the same bytes,
  // only later. The threads that did start are joined whatever happens.
  std::size_t started = 1;
  {
    std::vector<std::jthread> workers;
    workers.reserve(bands.size() - 1);
    try {
      for (; started < bands.size(); ++started)
        workers.emplace_back([&picture, &band = bands[started]] { deflate_band(picture, band); });
    } catch (const std::system_error&) {
      // `started` is the first band no thread took.
    }
    deflate_band(picture, bands.front());
  }
  for (std::size_t i = started; i < bands.size(); ++i) deflate_band(picture, bands[i]);
  return bands;
}

void put_u32(std::uint8_t* out, std::uint32_t value) {
  out[0] = static_cast<std::uint8_t>(value >> 24);
  out[1] = static_cast<std::uint8_t>(value >> 16);
  out[2] = static_cast<std::uint8_t>(value >> 8);
  out[3] = static_cast<std::uint8_t>(value);
}

// The PNG's chunks, written through a ReplacingFile: nothing is in the target's place until the
// whole file is.
class PngChunks {
 public:
  explicit PngChunks(const std::string& path) : file_(path) {}

  void write(const std::uint8_t* bytes, std::size_t size) {
    if (size != 0) file_.write(bytes, size);
  }
  void commit() { file_.commit(); }

  // A chunk whose data is the concatenation of `parts`.
  void chunk(const char (&type)[5],
             std::initializer_list<std::pair<const std::uint8_t*, std::size_t>> parts) {
    std::size_t length = 0;
    for (const auto& part : parts) length += part.second;
    if (length > 0x7FFFFFFFu) file_.fail("a chunk is too long");
    std::array<std::uint8_t, 8> head{};
    put_u32(head.data(), static_cast<std::uint32_t>(length));
    std::memcpy(head.data() + 4, type, 4);
    write(head.data(), head.size());
    uLong crc = crc32(0, head.data() + 4, 4);
    for (const auto& [bytes, size] : parts) {
      write(bytes, size);
      crc = crc32_z(crc, bytes, size);
    }
    std::array<std::uint8_t, 4> tail{};
    put_u32(tail.data(), static_cast<std::uint32_t>(crc));
    write(tail.data(), tail.size());
  }

 private:
  ReplacingFile file_;
};

}  // namespace

void write_png_fast(const std::string& path, const platform::Surface& picture) {
  if (picture.empty()) throw failure("cannot write '" + path + "': the picture is empty");
  const std::vector<Band> bands = compress(picture);
  uLong adler = 1;
  for (const Band& band : bands) {
    if (band.failed) throw failure("cannot write '" + path + "': the compression failed");
    adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.length));
  }
  PngChunks file(path);
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  file.write(kSignature, sizeof kSignature);
  std::array<std::uint8_t, 13> header{};
  put_u32(header.data(), static_cast<std::uint32_t>(picture.width()));
  put_u32(header.data() + 4, static_cast<std::uint32_t>(picture.height()));
  header[8] = 8;  // bits per channel
  header[9] = 2;  // colour, no palette, no alpha
  file.chunk("IHDR", {{header.data(), header.size()}});
  // The zlib stream: its header (deflate, 32 KiB window, fastest level), the bands in order and
  // the Adler-32 of everything they hold.
  static const std::uint8_t kZlibHeader[2] = {0x78, 0x01};
  std::array<std::uint8_t, 4> trailer{};
  put_u32(trailer.data(), static_cast<std::uint32_t>(adler));
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const Band& band = bands[i];
    const bool first = i == 0;
    const std::size_t header_bytes = first ? sizeof kZlibHeader : 0;
    const std::size_t trailer_bytes = band.last ? trailer.size() : 0;
    file.chunk("IDAT", {{kZlibHeader, header_bytes},
                        {band.deflated.data(), band.deflated.size()},
                        {trailer.data(), trailer_bytes}});
  }
  file.chunk("IEND", {});
  file.commit();
}

}  // namespace tools::common
