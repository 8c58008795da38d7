// in_extended_precision and X87PrecisionScope: the 80-bit extended arithmetic of the effects needs
// the x87 unit to round to its full 64-bit significand, to nearest with ties to even. That is the
// unit's state after reset and in the main thread of every program here, but not everywhere: on
// 32-bit Windows a thread made with CreateThread starts at 53-bit precision, and a host application
// may set 53 bits (or another rounding) itself. At 53 bits the extended arithmetic silently becomes
// double arithmetic and frames change. So the numeric core runs its work through
// in_extended_precision, which sets the precision and rounding it needs on entry and restores the
// caller's control word on exit; exception masks are left as the caller had them.
//
// Where there is no x87 (or long double is not the extended format) the scope does nothing.
#pragma once

#include <cstdint>
#include <type_traits>

namespace platform::machine {

#if (defined(__i386__) || defined(__x86_64__)) && (defined(__GNUC__) || defined(__clang__))
#define TWIRLIX_HAS_X87 1

inline std::uint16_t x87_control_word() {
  std::uint16_t word = 0;
  __asm__ __volatile__("fnstcw %0" : "=m"(word) : : "memory");
  return word;
}

inline void set_x87_control_word(std::uint16_t word) {
  __asm__ __volatile__("fldcw %0" : : "m"(word) : "memory");
}

#else
#define TWIRLIX_HAS_X87 0

inline std::uint16_t x87_control_word() {
  return 0;
}
inline void set_x87_control_word(std::uint16_t) {}

#endif

// Precision control (bits 8-9) 11: 64-bit significand; rounding control (bits 10-11) 00: nearest.
constexpr std::uint16_t x87_precision_and_rounding_bits = 0x0F00;
constexpr std::uint16_t x87_extended_to_nearest = 0x0300;

constexpr std::uint16_t x87_extended_word(std::uint16_t caller) {
  return static_cast<std::uint16_t>((caller & ~x87_precision_and_rounding_bits) |
                                    x87_extended_to_nearest);
}

class X87PrecisionScope {
 public:
  X87PrecisionScope() : caller_(x87_control_word()) {
    const std::uint16_t wanted = x87_extended_word(caller_);
    changed_ = TWIRLIX_HAS_X87 && wanted != caller_;
    if (changed_) set_x87_control_word(wanted);
  }
  ~X87PrecisionScope() {
    if (changed_) set_x87_control_word(caller_);
  }
  X87PrecisionScope(const X87PrecisionScope&) = delete;
  X87PrecisionScope& operator=(const X87PrecisionScope&) = delete;

 private:
  std::uint16_t caller_;
  bool changed_ = false;
};

// The compiler does not know that the control word governs the arithmetic: it may move extended
// arithmetic on values in registers to before the scope's start or after its end, and does so
// once the work is inlined or seen to touch no memory. A fence makes a value look rewritten in
// memory at that point, and volatile statements keep their order, so work fenced in this way
// stays inside the scope.
template <class T>
inline void x87_fence(T& value) {
#if TWIRLIX_HAS_X87
  __asm__ __volatile__("" : "+m"(value) : : "memory");
#else
  (void)value;
#endif
}

// `work(args...)` with the x87 at extended precision and rounding to nearest, the caller's
// control word restored afterwards. The arguments are taken after the precision is set and the
// result is complete before it is restored. Whatever `work` reaches through references or
// pointers is memory, which the fences' memory clobbers keep in place too.
template <class Work, class... Args>
decltype(auto) in_extended_precision(Work&& work, Args... args) {
  const X87PrecisionScope extended;
  (x87_fence(args), ...);
  if constexpr (std::is_void_v<decltype(work(args...))>) {
    work(args...);
    int done = 0;
    x87_fence(done);
  } else {
    auto result = work(args...);
    x87_fence(result);
    return result;
  }
}

}  // namespace platform::machine
