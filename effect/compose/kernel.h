// The compose kernels by name, and the choice of the one Compose_Frame uses. All of them give the
// same bytes: the reference (the plain transcription in 80-bit extended reals), the portable fast
// kernel for every machine, an AVX2 one for x86-64 processors that have AVX2 and FMA, and an
// AVX-512 one for those that also have AVX-512 F, BW, VL and VBMI.
// Compose_Frame uses the best this machine runs, unless a program forces another (for benchmarks
// and to rule a kernel in or out of a bug report). The library never forces one itself and reads
// no environment: programs do, through effect/compose/kernel_switch.h.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace effect::compose {

enum class Kernel { reference, portable, avx2, avx512 };

// Its row's name: "reference", "portable", "avx2", "avx512".
std::string_view kernel_name(Kernel kernel);
// The kernel of that name, or nullopt for any other text.
std::optional<Kernel> kernel_named(std::string_view name);
// Every kernel by name, in the order above (the order of effect/compose/kernel_table.cpp).
std::span<const Kernel> all_kernels();

bool kernel_available(Kernel kernel);
// The fast kernels this machine can run, in the table's order, the portable one first (the
// reference is always there); the best is the last.
std::span<const Kernel> available_kernels();
Kernel best_kernel();

// Makes Compose_Frame and compose_frame_into use `kernel` from now on, in every thread; false,
// changing nothing, when this machine cannot run it.
bool force_kernel(Kernel kernel);
// Back to the best kernel.
void unforce_kernel();
// The kernel Compose_Frame uses now.
Kernel chosen_kernel();

}  // namespace effect::compose
