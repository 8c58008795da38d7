#include "bench/compose/caches.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace bench::compose {
namespace {

constexpr std::size_t line_words = 64 / sizeof(std::uint64_t);

constexpr std::size_t mebibyte = std::size_t{1} << 20;

// The last-level cache this processor shares, as the kernel lists it ("32768K"): in a virtual
// machine sysconf may report the host's, summed over all its dies. 0 when it says nothing.
std::size_t last_level_cache() {
  std::ifstream listing("/sys/devices/system/cpu/cpu0/cache/index3/size");
  std::size_t kibibytes = 0;
  if (listing >> kibibytes) return kibibytes * 1024;
  const long reported = sysconf(_SC_LEVEL3_CACHE_SIZE);
  return reported > 0 ? static_cast<std::size_t>(reported) : 0;
}

// Four times the last-level cache, within 128 MiB … 1 GiB.
std::size_t eviction_bytes() {
  return std::clamp<std::size_t>(4 * last_level_cache(), 128 * mebibyte, 1024 * mebibyte);
}

}  // namespace

CacheEvictor::CacheEvictor() : buffer_(eviction_bytes() / sizeof(std::uint64_t), 1) {}

void CacheEvictor::evict() {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < buffer_.size(); i += line_words) sum += buffer_[i];
  benchmark::DoNotOptimize(sum);
}

}  // namespace bench::compose
