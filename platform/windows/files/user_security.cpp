#include "platform/windows/files/user_security.h"

#include <aclapi.h>

namespace platform::windows {
namespace {

constexpr DWORD private_access = FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE | WRITE_DAC;

std::vector<BYTE> token_information(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
  DWORD length = 0;
  ::GetTokenInformation(token, kind, nullptr, 0, &length);
  if (length == 0) return {};
  std::vector<BYTE> info(length);
  if (!::GetTokenInformation(token, kind, info.data(), length, &length)) return {};
  return info;
}

}  // namespace

std::optional<UserSecurity> UserSecurity::current() {
  HANDLE raw_token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw_token)) return std::nullopt;
  const UniqueHandle token(raw_token);
  UserSecurity security;
  security.user_ = token_information(token.get(), TokenUser);
  security.owner_ = token_information(token.get(), TokenOwner);
  if (security.user_.empty() || security.owner_.empty() || !security.build_descriptor())
    return std::nullopt;
  return security;
}

bool UserSecurity::build_descriptor() {
  const PSID user = reinterpret_cast<const TOKEN_USER*>(user_.data())->User.Sid;
  const DWORD acl_size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(user);
  acl_.assign(acl_size, 0);
  const auto acl = reinterpret_cast<PACL>(acl_.data());
  descriptor_ = std::make_unique<SECURITY_DESCRIPTOR>();
  if (!::InitializeAcl(acl, acl_size, ACL_REVISION) ||
      !::AddAccessAllowedAce(acl, ACL_REVISION, private_access, user) ||
      !::InitializeSecurityDescriptor(descriptor_.get(), SECURITY_DESCRIPTOR_REVISION) ||
      !::SetSecurityDescriptorDacl(descriptor_.get(), TRUE, acl, FALSE) ||
      !::SetSecurityDescriptorControl(descriptor_.get(), SE_DACL_PROTECTED, SE_DACL_PROTECTED))
    return false;
  attributes_.nLength = sizeof(attributes_);
  attributes_.lpSecurityDescriptor = descriptor_.get();
  attributes_.bInheritHandle = FALSE;
  return true;
}

bool UserSecurity::owns(HANDLE file) const {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  const PSID user = reinterpret_cast<const TOKEN_USER*>(user_.data())->User.Sid;
  const PSID default_owner = reinterpret_cast<const TOKEN_OWNER*>(owner_.data())->Owner;
  const bool ours =
      owner != nullptr && (::EqualSid(owner, user) || ::EqualSid(owner, default_owner));
  ::LocalFree(descriptor);
  if (!ours) ::SetLastError(ERROR_ACCESS_DENIED);
  return ours;
}

bool UserSecurity::make_private(HANDLE file) {
  const auto acl = reinterpret_cast<PACL>(acl_.data());
  return ::SetSecurityInfo(file, SE_FILE_OBJECT,
                           DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                           nullptr, acl, nullptr) == ERROR_SUCCESS;
}

}  // namespace platform::windows
