// Write_Rastr: stores the form as the screen shows it in the raster and size files, once per
// form size (only while EffectDone is false).
#include "component/TTwirlix.h"
#include "effect/store/store_picture.h"

void TTwirlix::Write_Rastr() {
  if (EffectDone) return;
  effect::store_picture(stored_names(), form_rect());
  EffectDone = true;
}
