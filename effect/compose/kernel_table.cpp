#include "effect/compose/kernel_table.h"

#include <array>
#include <cstddef>

#include "effect/compose/kernels.h"
#include "platform/machine/cpu.h"
#include "platform/machine/runnable.h"

namespace effect::compose {
namespace {

using platform::machine::cpu;

bool always() {
  return true;
}

[[maybe_unused]] bool has_avx2_and_fma() {
  return cpu().avx2 && cpu().fma;
}

// The processor's word and byte permutations and masks, besides what the AVX2 kernel needs.
// Both probes go unused where the x86-64 kernels are not built (32-bit Windows).
[[maybe_unused]] bool has_avx512() {
  return has_avx2_and_fma() && cpu().avx512f && cpu().avx512bw && cpu().avx512vl &&
         cpu().avx512vbmi;
}

// A row of a kernel built only for x86-64: elsewhere it is named but never available.
#ifdef TWIRLIX_COMPOSE_X86_64
#define TWIRLIX_X86_64_ONLY(available, place) available, place
#else
#define TWIRLIX_X86_64_ONLY(available, place) [] { return false; }, nullptr
#endif

constexpr std::array table{
    KernelRow{Kernel::reference, "reference", always, nullptr},
    KernelRow{Kernel::portable, "portable", always, place_frame_portable},
    KernelRow{Kernel::avx2, "avx2", TWIRLIX_X86_64_ONLY(has_avx2_and_fma, place_frame_avx2)},
    KernelRow{Kernel::avx512, "avx512", TWIRLIX_X86_64_ONLY(has_avx512, place_frame_avx512)},
};

constexpr bool rows_follow_the_values() {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (static_cast<std::size_t>(table[i].kernel) != i) return false;
  }
  return true;
}
static_assert(rows_follow_the_values(), "kernel_table's rows follow Kernel's values");

constexpr std::array<Kernel, table.size()> every_kernel = [] {
  std::array<Kernel, table.size()> kernels{};
  for (std::size_t i = 0; i < table.size(); ++i) kernels[i] = table[i].kernel;
  return kernels;
}();

bool in_table(Kernel kernel) {
  return static_cast<std::size_t>(kernel) < table.size();
}

// Every kernel but the reference that this machine runs, in the table's order.
const platform::machine::Runnable<Kernel, table.size()>& runnable() {
  static const platform::machine::Runnable<Kernel, table.size()> found(
      every_kernel,
      [](Kernel kernel) { return kernel != Kernel::reference && kernel_row(kernel).available(); });
  return found;
}

}  // namespace

std::span<const KernelRow> kernel_table() {
  return table;
}

const KernelRow& kernel_row(Kernel kernel) {
  return table[static_cast<std::size_t>(kernel)];
}

std::string_view kernel_name(Kernel kernel) {
  return in_table(kernel) ? kernel_row(kernel).name : "unknown";
}

std::span<const Kernel> all_kernels() {
  return every_kernel;
}

std::optional<Kernel> kernel_named(std::string_view name) {
  for (const KernelRow& row : table) {
    if (row.name == name) return row.kernel;
  }
  return std::nullopt;
}

bool kernel_available(Kernel kernel) {
  return in_table(kernel) && kernel_row(kernel).available();
}

std::span<const Kernel> available_kernels() {
  return runnable().ways();
}

Kernel best_kernel() {
  return available_kernels().back();
}

}  // namespace effect::compose
