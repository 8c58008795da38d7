/*
 * Checks the progress line against a table of counts and the exact text each must give.
 */
#include "tools/twirlix/life/progress.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressText, GivesTheTotalAndTheShareWhenTheTotalIsKnown) {
  struct Case {
    long long done;
    long long total;
    const char* text;
  };
  // The share is a whole percent: 12 of 23 is 52.17, shown as 52. A total of 0, or a count past
  // the total, drops both the total and the share.
  for (const Case& c : {Case{12, 23, "rendering the opening: frame 12 of 23 (52%)"},
                        Case{1, 3, "rendering the opening: frame 1 of 3 (33%)"},
                        Case{23, 23, "rendering the opening: frame 23 of 23 (100%)"},
                        Case{7, 0, "rendering the opening: frame 7"},
                        Case{24, 23, "rendering the opening: frame 24"}}) {
    EXPECT_EQ(tools::twirlix::progress_text("rendering the opening", "frame", c.done, c.total),
              c.text);
  }
}

}  // namespace
