// A program written for 1.0, which named the headers without their prefix: it still builds and
// runs until 2.0, through the second include folder that the CMake targets and twirlix.pc give.
#include <cstdio>

#include "component/TTwirlix.h"
#include "host/objects/TForm.h"

int main() {
  host::TForm form(nullptr);
  form.SetBounds(10, 10, 64, 48);
  TTwirlix& twirl = host::make_owned<TTwirlix>(form);
  twirl.SetDobwdCreate(8);
  std::printf("DobwdCreate %d\n", twirl.DobwdCreate());
  return twirl.DobwdCreate() == 8 ? 0 : 1;
}
