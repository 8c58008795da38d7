#include "effect/form_edges.h"

#include <string>

#include "platform/why_report.h"

namespace effect {

bool edges_fit_or_report(const FormRect& form, std::string_view what) {
  if (edges_fit(form)) return true;
  platform::report_why(std::string(what) + " does nothing: the form at (" +
                       std::to_string(form.left) + ", " + std::to_string(form.top) + ") of " +
                       std::to_string(form.width) + " x " + std::to_string(form.height) +
                       " reaches past the largest screen coordinate");
  return false;
}

}  // namespace effect
