// UserSecurity: the user this process runs as, and the security that keeps a file to that user
// alone (the stored pair holds a picture of the user's screen). A file made with
// private_attributes() has a protected DACL with one entry, for the user; it inherits nothing from
// its directory.
//
// Under Wine the DACL becomes the Unix mode: the file comes out 0640 (Wine gives the Unix group
// the owner's bits without write whatever the DACL holds), where a file made with no security of
// its own comes out 0644; the Linux layer gives 0600. Wine keeps no DACL it is given: asked, it
// makes one from the Unix mode (SYSTEM and the owner; Everyone when others may read).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/windows/files/unique_handle.h"

namespace platform::windows {

class UserSecurity {
 public:
  // nullopt when the process's token cannot be read; the last error tells why.
  static std::optional<UserSecurity> current();

  // For CreateFileW: the user alone may open the file, for reading, writing, deleting and
  // changing its security.
  SECURITY_ATTRIBUTES* private_attributes() { return &file_.attributes; }
  // For CreateDirectoryW: the same for a directory of the user's own.
  SECURITY_ATTRIBUTES* private_directory_attributes() { return &directory_.attributes; }
  // Whether the user owns the open file: its owner is the user, or the owner the token gives new
  // files (an elevated administrator's files are owned by the Administrators group).
  bool owns(HANDLE file) const;
  // Whether the open file's DACL lets anyone but the user, the owner the token gives new files
  // and the system write to it or change its security (a missing DACL lets everyone). Under Wine
  // the DACL comes from the Unix mode and shows the bits of others (an Everyone entry) but not
  // the group's: a file of mode 0660 shows as one of mode 0600.
  bool others_may_write(HANDLE file) const;
  // Gives an open file (opened with WRITE_DAC) the private DACL, for a file that took over the
  // security of the one it replaced.
  bool make_private(HANDLE file);

 private:
  // A protected DACL with one entry, for the user, and the attributes that carry it.
  struct Private {
    std::vector<BYTE> acl;
    std::unique_ptr<SECURITY_DESCRIPTOR> descriptor;
    SECURITY_ATTRIBUTES attributes{};
    bool build(PSID user, DWORD access);
  };

  UserSecurity() = default;

  std::vector<BYTE> user_;   // TOKEN_USER
  std::vector<BYTE> owner_;  // TOKEN_OWNER
  Private file_;
  Private directory_;
};

}  // namespace platform::windows
