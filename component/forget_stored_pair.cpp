#include "component/forget_stored_pair.h"

#include <optional>
#include <string>

#include "component/TTwirlix.h"
#include "effect/store/file_path.h"
#include "platform/file_removal.h"
#include "platform/stored_pair.h"

ForgetResult forget_stored_pair(const TTwirlix& twirlix) {
  const std::optional<std::string> raster =
      effect::store::pair_file_path(twirlix.temp_dir(), twirlix.FileNamerastr());
  const std::optional<std::string> size =
      effect::store::pair_file_path(twirlix.temp_dir(), twirlix.FileNamesize());
  if (!raster || !size) return ForgetResult::no_store;
  // As a change of the pair: no reader is between its two files meanwhile, and no change of
  // another process is half in place (its files have a second name for a moment then).
  platform::PairChange change(twirlix.temp_dir());
  if (!change.lock()) return ForgetResult::refused;
  // The size file first: without it the raster file alone is no stored picture to anyone who
  // looks while the raster file goes.
  const platform::Removal size_gone = platform::remove_own_file(*size);
  const platform::Removal raster_gone = platform::remove_own_file(*raster);
  if (size_gone == platform::Removal::refused || raster_gone == platform::Removal::refused)
    return ForgetResult::refused;
  return ForgetResult::forgotten;
}
