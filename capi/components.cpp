// The component: a TTwirlix on a form, its methods, its state and its frame listener.
#include <memory>

#include "capi/boundary.h"
#include "capi/handles.h"
#include "capi/live_display.h"
#include "capi/refusals.h"
#include "component/TTwirlix.h"
#include "component/twirlix_class.h"
#include "effect/frame_event.h"

namespace capi {
namespace {

// Starts from a zeroed struct, so a field not set here reaches C as zero. Every kind other than
// Opening is reported as closing.
twirlix_frame frame_of(const effect::FrameEvent& event) {
  twirlix_frame frame{};
  frame.angle = event.angle;
  frame.effect = event.effect == effect::EffectKind::Opening ? TWIRLIX_OPENING : TWIRLIX_CLOSING;
  frame.index = event.index;
  frame.width = event.w;
  frame.height = event.q;
  frame.drawn = event.drawn ? 1 : 0;
  frame.pause = event.pause;
  return frame;
}

// Runs one of the component's methods, with the component and its form busy meanwhile, and
// whatever it would show taken as its error.
template <class Method>
twirlix_status play(twirlix_component* component, Method method) {
  return guarded([&] {
    ComponentEntry& entry = handles().component(component);
    if (entry.busy > 0) throw Failure(TWIRLIX_BUSY, "the component is playing an effect already");
    const BusyScope busy(entry, handles().form_of(entry));
    on_live_display([&] { refusing([&] { ((*entry.twirlix).*method)(); }); });
  });
}

}  // namespace
}  // namespace capi

extern "C" {

twirlix_status TWIRLIX_CALL twirlix_component_create(twirlix_form* form,
                                                     twirlix_component** component) {
  return capi::guarded([&] {
    twirlix_component*& made = capi::required(component, "component");
    made = nullptr;
    host::TForm& owner = *capi::handles().form(form).form;
    capi::require_live_display();
    register_twirlix_class();  // so that form files and the host's registry know it too
    made = capi::handles().add_component(form, std::make_unique<TTwirlix>(&owner));
  });
}

twirlix_status TWIRLIX_CALL twirlix_component_free(twirlix_component* component) {
  return capi::guarded([&] { capi::handles().free_component(component); });
}

twirlix_status TWIRLIX_CALL twirlix_rotate_create(twirlix_component* component) {
  return capi::play(component, &TTwirlix::Rotate_Create);
}

twirlix_status TWIRLIX_CALL twirlix_rotate_resize(twirlix_component* component) {
  return capi::play(component, &TTwirlix::Rotate_Resize);
}

twirlix_status TWIRLIX_CALL twirlix_write_rastr(twirlix_component* component) {
  return capi::play(component, &TTwirlix::Write_Rastr);
}

twirlix_status TWIRLIX_CALL twirlix_rotate_close(twirlix_component* component) {
  return capi::play(component, &TTwirlix::Rotate_Close);
}

twirlix_status TWIRLIX_CALL twirlix_rotate_closes(twirlix_component* component) {
  return capi::play(component, &TTwirlix::Rotate_Closes);
}

twirlix_status TWIRLIX_CALL twirlix_effect_done(twirlix_component* component, int* done) {
  return capi::guarded([&] {
    // Checked before the handle: with both wrong, the caller hears about the NULL pointer.
    int& out = capi::required(done, "done");
    out = capi::handles().component(component).twirlix->effect_done() ? 1 : 0;
  });
}

twirlix_status TWIRLIX_CALL twirlix_image_held(twirlix_component* component, int* held) {
  return capi::guarded([&] {
    int& out = capi::required(held, "held");
    out = capi::handles().component(component).twirlix->image_held() ? 1 : 0;
  });
}

twirlix_status TWIRLIX_CALL twirlix_set_frame_listener(twirlix_component* component,
                                                       twirlix_frame_listener listener,
                                                       void* user_data) {
  return capi::guarded([&] {
    TTwirlix& twirlix = *capi::handles().component(component).twirlix;
    if (listener == nullptr) {
      twirlix.set_frame_listener(nullptr);
      return;
    }
    // Both pointers are captured by value; what user_data points to must outlive the listener's
    // use, until it is replaced or the component is freed.
    twirlix.set_frame_listener([listener, user_data](const effect::FrameEvent& event) {
      // The struct lives on this stack frame, so the listener must copy what it wants to keep
      // after it returns.
      const twirlix_frame frame = capi::frame_of(event);
      listener(&frame, user_data);
    });
  });
}

}  // extern "C"
