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
// decode() expands the records into the form's W × H buffer (effect/raster_expander.h) and says
// whether they were the picture the writer stores: all N records there, their runs filling the
// buffer exactly. A raster cut short (a full disk, a file size limit) or otherwise damaged is no
// stored pair, so that the next close stores a fresh pair instead of every showing playing the
// damage. Reading ends once the picture is full or the N records are taken, and a count above the
// picture's byte count (every run the writer stores covers at least one byte) is refused before a
// record is read, so no file, however long, is read further than its picture needs. Damaged
// content never leads to a read or write out of bounds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "effect/Bitmap24.h"
#include "effect/store/pair_file.h"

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

  // Expands the records into `pixels`, which should be a zero Bitmap24 of the form's size; true
  // when they filled it exactly. Reads on in the raster file, so it is called once.
  bool decode(Bitmap24& pixels);

  // Closes the raster file, then the size file; later calls do nothing.
  void close();

 private:
  PairReader(PairFile raster, PairFile size) : raster_(std::move(raster)), size_(std::move(size)) {}

  PairFile raster_;
  PairFile size_;
  std::uint32_t run_count_ = 0;
};

}  // namespace effect::store
