/*
 * Reads the user and default-owner SIDs from the process token once, then uses them both to build
 * security for new files and to judge files that are already open. current() must succeed first,
 * as the ownership and DACL checks cast its token buffers without testing them for emptiness. The
 * private ACL made there serves twice: through the attributes at creation, and directly when
 * make_private() applies it to an existing file.
 */
#include "platform/windows/files/user_security.h"

#include <aclapi.h>

namespace platform::windows {
namespace {

constexpr DWORD file_access = FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE | WRITE_DAC;
constexpr DWORD directory_access = file_access | FILE_TRAVERSE | FILE_DELETE_CHILD;

// Asks twice: the first call fails by design but yields the size, the second fills the buffer. An
// empty result means failure. The SIDs in the returned structure point into this same buffer, so
// it must outlive them.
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
  if (security.user_.empty() || security.owner_.empty()) return std::nullopt;
  const PSID user = reinterpret_cast<const TOKEN_USER*>(security.user_.data())->User.Sid;
  if (!security.file_.build(user, file_access) ||
      !security.directory_.build(user, directory_access))
    return std::nullopt;
  return security;
}

bool UserSecurity::Private::build(PSID user, DWORD access) {
  // ACCESS_ALLOWED_ACE already counts the SID's first DWORD, so this is four bytes more than
  // needed: for a 28-byte SID, 8 + 12 + 28 = 48, where 44 would do.
  const DWORD acl_size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(user);
  acl.assign(acl_size, 0);
  const auto list = reinterpret_cast<PACL>(acl.data());
  // On the heap, like the ACL's bytes, so that the raw pointers between attributes, descriptor and
  // list still hold after the object is moved.
  descriptor = std::make_unique<SECURITY_DESCRIPTOR>();
  if (!::InitializeAcl(list, acl_size, ACL_REVISION) ||
      !::AddAccessAllowedAce(list, ACL_REVISION, access, user) ||
      !::InitializeSecurityDescriptor(descriptor.get(), SECURITY_DESCRIPTOR_REVISION) ||
      !::SetSecurityDescriptorDacl(descriptor.get(), TRUE, list, FALSE) ||
      !::SetSecurityDescriptorControl(descriptor.get(), SE_DACL_PROTECTED, SE_DACL_PROTECTED))
    return false;
  attributes.nLength = sizeof(attributes);
  attributes.lpSecurityDescriptor = descriptor.get();
  attributes.bInheritHandle = FALSE;
  return true;
}

// The owner SID points into the descriptor, which is therefore freed only after the comparisons.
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
  // Set after LocalFree, so that a caller reporting the last error sees the refusal.
  if (!ours) ::SetLastError(ERROR_ACCESS_DENIED);
  return ours;
}

namespace {

// Rights that change a file's contents, its name or who may change it.
constexpr DWORD write_rights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                               FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER |
                               GENERIC_WRITE | GENERIC_ALL;

}  // namespace

bool UserSecurity::others_may_write(HANDLE file) const {
  // Stays null when the file has no DACL, which counts below as writable by others; a failed query
  // is answered the same way.
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                        nullptr, &descriptor) != ERROR_SUCCESS)
    return true;
  const PSID user = reinterpret_cast<const TOKEN_USER*>(user_.data())->User.Sid;
  const PSID default_owner = reinterpret_cast<const TOKEN_OWNER*>(owner_.data())->Owner;
  bool others = acl == nullptr;
  for (DWORD i = 0; !others && i < acl->AceCount; ++i) {
    void* entry = nullptr;
    if (!::GetAce(acl, i, &entry)) {
      others = true;
      break;
    }
    const auto header = static_cast<const ACE_HEADER*>(entry);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    const auto allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    const PSID sid = &allowed->SidStart;
    // One shared bit is enough: an entry granting Everyone FILE_GENERIC_READ passes, one that adds
    // FILE_APPEND_DATA does not.
    others = (allowed->Mask & write_rights) != 0 && !::EqualSid(sid, user) &&
             !::EqualSid(sid, default_owner) && !::IsWellKnownSid(sid, WinLocalSystemSid);
  }
  ::LocalFree(descriptor);
  return others;
}

bool UserSecurity::make_private(HANDLE file) {
  const auto acl = reinterpret_cast<PACL>(file_.acl.data());
  // The protected flag has to be passed here, since only the ACL is handed over, not the
  // descriptor that carries SE_DACL_PROTECTED; without it the directory's inheritable entries
  // could apply again.
  return ::SetSecurityInfo(file, SE_FILE_OBJECT,
                           DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                           nullptr, acl, nullptr) == ERROR_SUCCESS;
}

}  // namespace platform::windows
