// PairReader: finds the stored pair written when a form of the given size last closed, and
// expands it into a pixel buffer for the opening effect.
//
// open() tests that both files exist (raster file first), opens both for reading (raster file
// first), reads the stored width and height from the size file and the run count from the raster
// file. It finds no stored pair when a path cannot be made, a file is missing or cannot be opened,
// the stored size is not the form's, or a file is too short to give its fields: a short size file
// or a raster file without its whole count counts as no stored pair, never as values taken from
// unread memory. Either way both files are closed before it returns. Otherwise the reader holds
// both files open until it is closed or destroyed (raster file, then size file).
//
// decode() expands the records into the form's W × H buffer (effect/raster_expander.h), and what
// they give is the picture: records missing or runs short of the buffer leave the rest black, runs
// past its end are cut there, and a count of 0 gives a black picture. Reading ends once N records
// are taken, a read returns less than a whole block, or the buffer is full: however long a file
// and however large its count, nothing is read past the end of what its picture can use. Damaged
// content never leads to a read or write out of bounds.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "effect/Bitmap24.h"
#include "effect/store/pair_file.h"
#include "platform/stored_pair.h"

namespace effect::store {

class PairReader {
 public:
  static std::optional<PairReader> open(const std::string& temp_dir, const std::string& raster_name,
                                        const std::string& size_name, std::int32_t width,
                                        std::int32_t height);

  ~PairReader() { close(); }
  PairReader(PairReader&&) noexcept = default;
  PairReader& operator=(PairReader&&) noexcept = default;

  std::uint32_t run_count() const { return run_count_; }

  // Expands the records into `pixels`, a Bitmap24 of the form's size whose bytes may hold
  // anything: the bytes after the last run are cleared, as a zero buffer would leave them, and no
  // other byte is written twice. Reads on in the raster file, so it is called once.
  void decode(Bitmap24& pixels);

  // Closes the raster file, then the size file; later calls do nothing.
  void close();

 private:
  PairReader(PairFile raster, PairFile size) : raster_(std::move(raster)), size_(std::move(size)) {}

  // Where a change replaces a file a reader holds open in place, the store's read lock lasts
  // until both files are closed (see open()).
  std::unique_ptr<platform::PairRead> lock_;
  PairFile raster_;
  PairFile size_;
  std::uint32_t run_count_ = 0;
};

}  // namespace effect::store
