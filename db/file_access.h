// Who may read and write a library file: its permission bits and, where the
// file system keeps one, its access ACL (further users and groups, and the
// mask that bounds them, which the group bits of the mode then show). A save
// makes a new file, which is given the access of the file it replaces, so
// that no one may read or write it who could not before.
#pragma once

#include <string>
#include <sys/types.h>

struct stat;

struct FileAccess {
  mode_t mode = 0;  // permission, set-ID and sticky bits; with an ACL its group bits are the mask
  std::string acl;  // the access ACL as text, numeric ids; "" when there is none beyond the mode
};

// The access of the open file fd, whose mode is mode. Where an ACL is there
// but cannot be read, the access has none and no group rights either: the
// group bits may be a mask over entries that are not known.
FileAccess access_of_open_file(int fd, mode_t mode);

// The access of the regular file name in the directory dir, which st
// describes (looked at without following a link), also where the caller
// may not read it; as access_of_open_file where its ACL cannot be read.
FileAccess access_of_entry(int dir, const std::string &name, const struct stat &st);

// The access for a new file whose group is not the old one's: the rights of
// the owning group are not handed on to the new group (its group bits, or
// the ACL's owning-group entry, cleared; the mask bounds no more than the
// named entries need).
FileAccess without_group_rights(const FileAccess &a);

// Gives the open file fd the access: its ACL, or none beyond the mode (so
// that one the directory's default handed the new file goes), then the mode.
// Where the file system keeps no ACL, the mode alone, its group bits then
// those of the owning group's own entry. Given last, after every write: a
// write by anyone but root takes the set-ID bits away. false when the mode
// or the ACL cannot be given.
bool give_access(int fd, const FileAccess &a);
