// Write_Rastr: stores the form as the screen shows it in the raster and size files, once per
// form size (only while EffectDone is false).
#include "component/TTwirlix.h"
#include "effect/store/pair_writer.h"
#include "host/objects/TForm.h"
#include "platform/why_report.h"

void TTwirlix::Write_Rastr() {
  if (EffectDone) return;
  if (const std::string lost = form().AdoptedWindowLost(); !lost.empty()) {
    platform::report_why("the closing stores nothing (the old pair stays): " + lost);
    return;
  }
  effect::store::write_pair(pair_names(), form_rect());
  EffectDone = true;
}
