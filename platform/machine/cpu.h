// What this processor can do, asked once: the instruction sets the SIMD paths of the compose
// kernels, the pixel rows and the row sampler are built for. Every answer is false where those
// paths are not built (any processor but x86-64, or a compiler without the GNU builtins), so
// callers ask the same questions on every machine.
#pragma once

namespace platform::machine {

struct CpuFeatures {
  bool ssse3 = false;
  bool avx2 = false;
  bool fma = false;
  // With VL the 128- and 256-bit forms of the AVX-512 instructions too; the operating system
  // must keep the mask and the upper halves of the wide registers, which the probe checks as well.
  bool avx512f = false;
  bool avx512bw = false;
  bool avx512vl = false;
  bool avx512vbmi = false;
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TWIRLIX_MACHINE_X86_64 1
#endif

inline CpuFeatures probe_cpu() {
  CpuFeatures found;
#ifdef TWIRLIX_MACHINE_X86_64
  __builtin_cpu_init();
  found.ssse3 = __builtin_cpu_supports("ssse3");
  found.avx2 = __builtin_cpu_supports("avx2");
  found.fma = __builtin_cpu_supports("fma");
  found.avx512f = __builtin_cpu_supports("avx512f");
  found.avx512bw = __builtin_cpu_supports("avx512bw");
  found.avx512vl = __builtin_cpu_supports("avx512vl");
  found.avx512vbmi = __builtin_cpu_supports("avx512vbmi");
#endif
  return found;
}

// The answers cannot change while the program runs.
inline const CpuFeatures& cpu() {
  static const CpuFeatures features = probe_cpu();
  return features;
}

}  // namespace platform::machine
