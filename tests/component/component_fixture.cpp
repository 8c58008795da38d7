#include "component_fixture.h"

#include <stdlib.h>

namespace component_test {

TmpDirEnv::TmpDirEnv(const std::optional<std::string>& value) {
  if (const char* old = std::getenv("TMPDIR")) previous_ = old;
  if (value)
    ::setenv("TMPDIR", value->c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

TmpDirEnv::~TmpDirEnv() {
  if (previous_)
    ::setenv("TMPDIR", previous_->c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

PrivateTempDir::PrivateTempDir() {
  std::string name = (std::filesystem::temp_directory_path() / "twirlix-component-XXXXXX").string();
  if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name;
  env_.emplace(path_.string());
}

PrivateTempDir::~PrivateTempDir() {
  env_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string utf8(const char8_t* text) {
  return reinterpret_cast<const char*>(text);
}

ComponentTest::ComponentTest(int form_width, int form_height) {
  form_.SetBounds(12, 34, form_width, form_height);
}

}  // namespace component_test
