// The compose kernels' one table: each row names a kernel, says whether this machine runs it and
// gives its entry point. kernel.h's lists, the choice of the best kernel, the dispatch and the
// tests all read it, so a new kernel is its file, its value of Kernel, its entry point's
// declaration in kernels.h and its row here.
#pragma once

#include <span>
#include <string_view>

#include "effect/Bitmap24.h"
#include "effect/compose/kernel.h"
#include "effect/compose/plan.h"

namespace effect::compose {

using PlaceFrame = void (*)(Bitmap24& output, const Bitmap24& frame, const FramePlan& plan);

struct KernelRow {
  Kernel kernel;
  std::string_view name;
  // Whether this machine runs it: the processor has what it needs and it was built here.
  bool (*available)();
  // Places a planned frame; none for the reference, which composes from the geometry itself.
  PlaceFrame place;
};

// In the order of Kernel's values; after the reference, from the plainest to the one preferred
// where the machine runs it.
std::span<const KernelRow> kernel_table();
const KernelRow& kernel_row(Kernel kernel);

}  // namespace effect::compose
