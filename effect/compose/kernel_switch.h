// The switch that forces a compose kernel from outside: TWIRLIX_COMPOSE_KERNEL=NAME, a name of
// effect/compose/kernel_table.cpp (reference, portable, avx2, avx512), in the environment of a
// benchmark or a tool. For programs only: the library and the component never read it (a
// component reads no environment), so only a program's main calls apply_kernel_switch, once,
// before it composes anything.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "effect/compose/kernel.h"

namespace effect::compose {

inline constexpr const char* kernel_switch_variable = "TWIRLIX_COMPOSE_KERNEL";

// What the switch asks for: nothing when the variable is unset or empty, else the kernel it
// names; `error` says why not when it names none or one this machine cannot run.
struct KernelSwitch {
  std::optional<Kernel> kernel;
  std::string error;
};

inline KernelSwitch read_kernel_switch(const char* value) {
  KernelSwitch result;
  if (value == nullptr || *value == '\0') return result;
  const std::optional<Kernel> kernel = kernel_named(value);
  if (!kernel) {
    std::string names;
    for (const Kernel each : all_kernels()) {
      if (!names.empty()) names += ", ";
      names += kernel_name(each);
    }
    result.error = std::string(kernel_switch_variable) + "=" + value +
                   ": no such compose kernel (one of: " + names + ")";
  } else if (!kernel_available(*kernel)) {
    result.error = std::string(kernel_switch_variable) + "=" + value +
                   ": this machine cannot run that compose kernel";
  } else {
    result.kernel = kernel;
  }
  return result;
}

// Forces the kernel the environment names; with a value that names none this machine runs, says
// so on standard error, prefixed by `program`, and ends the program with status 2.
inline void apply_kernel_switch(const char* program) {
  const KernelSwitch wanted = read_kernel_switch(std::getenv(kernel_switch_variable));
  if (!wanted.error.empty()) {
    std::fprintf(stderr, "%s: %s\n", program, wanted.error.c_str());
    std::exit(2);
  }
  if (wanted.kernel) force_kernel(*wanted.kernel);
}

}  // namespace effect::compose
