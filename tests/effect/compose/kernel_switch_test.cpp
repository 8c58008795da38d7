// Forcing a compose kernel: by name, through the environment switch that programs read, and the
// frames each forced kernel gives, which must be the reference's to the byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "effect/compose/frame.h"
#include "effect/compose/kernel.h"
#include "effect/compose/kernel_switch.h"
#include "effect/compose/kernel_table.h"
#include "tests/effect/compose/pictures.h"

namespace twirlix_test {
namespace {

using effect::compose::FrameGeometry;
using effect::compose::Kernel;

// Leaves Compose_Frame with the best kernel again, whatever a test forced.
class ForcedKernelTest : public testing::Test {
 protected:
  // GoogleTest runs this even when a failed ASSERT has left the test body early, so a forced
  // kernel can't carry over into later tests in the same process.
  void TearDown() override { effect::compose::unforce_kernel(); }
};

TEST(KernelNameTest, EveryKernelIsFoundByItsNameAndNoOtherTextNamesOne) {
  for (const Kernel kernel : effect::compose::all_kernels()) {
    EXPECT_EQ(effect::compose::kernel_named(effect::compose::kernel_name(kernel)), kernel);
  }
  // Names must match whole and exactly: capitals or a trailing space are enough for the lookup to
  // give nullopt.
  for (const char* text : {"", "AVX2", "fast", "portable ", "ref"}) {
    EXPECT_EQ(effect::compose::kernel_named(text), std::nullopt) << '"' << text << '"';
  }
}

TEST(KernelSwitchTest, UnsetOrEmptyAsksForNothing) {
  // The cast gives both list elements the type const char*; a bare nullptr beside a string literal
  // would leave the loop's list without one deducible type.
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    const effect::compose::KernelSwitch wanted = effect::compose::read_kernel_switch(value);
    EXPECT_EQ(wanted.kernel, std::nullopt);
    EXPECT_EQ(wanted.error, "");
  }
}

TEST(KernelSwitchTest, AKernelNameAsksForThatKernel) {
  for (const Kernel kernel : effect::compose::all_kernels()) {
    // A kernel this machine can't run is refused with an error even though its name is known, so
    // only available ones belong here.
    if (!effect::compose::kernel_available(kernel)) continue;
    const std::string name(effect::compose::kernel_name(kernel));
    const effect::compose::KernelSwitch wanted = effect::compose::read_kernel_switch(name.c_str());
    EXPECT_EQ(wanted.kernel, kernel) << name;
    EXPECT_EQ(wanted.error, "") << name;
  }
}

TEST(KernelSwitchTest, AnUnknownNameIsRefusedNamingTheVariableAndEveryKernel) {
  const effect::compose::KernelSwitch wanted = effect::compose::read_kernel_switch("sse9");
  EXPECT_EQ(wanted.kernel, std::nullopt);
  // The expected list is built from the kernel table, in table order with ", " between names, so
  // rows named a and b would give "a, b" and a new row needs no change here.
  std::string names;
  for (const effect::compose::KernelRow& row : effect::compose::kernel_table()) {
    if (!names.empty()) names += ", ";
    names += row.name;
  }
  EXPECT_EQ(wanted.error,
            "TWIRLIX_COMPOSE_KERNEL=sse9: no such compose kernel (one of: " + names + ")");
}

TEST(KernelSwitchTest, AKernelThisMachineCannotRunIsRefused) {
  // Counts the kernels really checked, so that a machine where the loop skips every one reports a
  // skip instead of an empty pass.
  int refused = 0;
  for (const Kernel kernel : effect::compose::all_kernels()) {
    if (effect::compose::kernel_available(kernel)) continue;
    const std::string name(effect::compose::kernel_name(kernel));
    SCOPED_TRACE(name);
    const effect::compose::KernelSwitch wanted = effect::compose::read_kernel_switch(name.c_str());
    EXPECT_EQ(wanted.kernel, std::nullopt);
    EXPECT_EQ(wanted.error,
              "TWIRLIX_COMPOSE_KERNEL=" + name + ": this machine cannot run that compose kernel");
    // A refused force must also leave the choice alone. The check against the best kernel relies
    // on no earlier test having left one forced.
    EXPECT_FALSE(effect::compose::force_kernel(kernel));
    EXPECT_EQ(effect::compose::chosen_kernel(), effect::compose::best_kernel());
    ++refused;
  }
  if (refused == 0) GTEST_SKIP() << "this machine runs every compose kernel";
}

TEST(KernelSwitchTest, TheBestKernelIsTheLastThisMachineRuns) {
  const auto available = effect::compose::available_kernels();
  // Must stop the test here, since front() and back() on an empty list are undefined.
  ASSERT_FALSE(available.empty());
  EXPECT_EQ(available.front(), Kernel::portable);
  EXPECT_EQ(effect::compose::best_kernel(), available.back());
  for (const Kernel kernel : available) EXPECT_TRUE(effect::compose::kernel_available(kernel));
  // A machine with AVX-512 has AVX2 and FMA too.
  if (effect::compose::kernel_available(Kernel::avx512)) {
    EXPECT_TRUE(effect::compose::kernel_available(Kernel::avx2));
  }
}

TEST_F(ForcedKernelTest, EveryForcedKernelGivesTheReferenceFrames) {
  // Unturned, a quarter turn, a plain turn, and one partly off the background.
  const FrameGeometry cases[] = {{21, 13, 0.0, 30, 20},
                                 {21, 13, 1.5707963267948966, 30, 20},
                                 {33, 21, 0.4, 16, 10},
                                 {40, 30, -2.5, 55, 3}};
  // The fixed seed repeats the same pictures on each run. Frames are drawn from this generator
  // inside the loops, so each kernel gets different ones and the expected picture is computed anew
  // each time.
  std::mt19937_64 random(0x5EED);
  const Bitmap24 background = random_picture(61, 41, random);
  for (const Kernel kernel : effect::compose::all_kernels()) {
    if (!effect::compose::kernel_available(kernel)) continue;
    SCOPED_TRACE(std::string(effect::compose::kernel_name(kernel)));
    // Fatal, because after a failed force the comparisons below would run some other kernel under
    // this one's name.
    ASSERT_TRUE(effect::compose::force_kernel(kernel));
    EXPECT_EQ(effect::compose::chosen_kernel(), kernel);
    for (const FrameGeometry& geometry : cases) {
      const Bitmap24 frame = random_picture(static_cast<int>(geometry.w), geometry.q, random);
      const Bitmap24 expected =
          effect::compose::reference_compose_frame(background, frame, geometry);
      EXPECT_EQ(
          first_difference(expected, effect::compose::Compose_Frame(background, frame, geometry)),
          "");
      // Already the background's size, so compose_frame_into is checked here without needing a
      // resize.
      Bitmap24 reused(background.width(), background.height());
      effect::compose::compose_frame_into(reused, background, frame, geometry);
      EXPECT_EQ(first_difference(expected, reused), "");
    }
  }
  // Called in the body, ahead of TearDown, so that the return to the best kernel is itself
  // checked.
  effect::compose::unforce_kernel();
  EXPECT_EQ(effect::compose::chosen_kernel(), effect::compose::best_kernel());
}

}  // namespace
}  // namespace twirlix_test
