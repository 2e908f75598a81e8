// Who may read and write a library file: its permission bits and, where the
// file system keeps one, its access ACL (further users and groups, and the
// mask that bounds them, which the group bits of the mode then show). A save
// makes a new file, which is given the access of the file it replaces, so
// that no one may read or write it who could not before.
#pragma once

#include <string>
#include <vector>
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

// Who a file belongs to: its owner and its group.
struct FileOwner {
  uid_t uid = static_cast<uid_t>(-1);
  gid_t gid = static_cast<gid_t>(-1);
};

// The access for a new file that takes the place of one whose owner or
// group (was) the saver could not give it: the saver owns it (now), in the
// group a new file there gets (now.gid). No one but the saver gains a right:
// each class of the new file (the others, the owning group, a named entry)
// grants no more than every class of the old file whose people may now fall
// into it, so that
//   - the old owner, where no named entry of theirs takes them, keeps at
//     most the owner's rights, in whichever class they now fall;
//   - where the group is not kept, the new group gets nothing (its entry
//     cleared) and the others no more than the old group's members had;
//   - a named entry for the old owner grants no more than the owner had.
// The saver, the new owner, keeps every right they had (their user,
// saver_groups being the groups they are in) and gains the old owner's.
// The mask then bounds no more than its entries need, yet never nothing
// where it granted something: with a mask of nothing the kernel passes over
// the named entries, and the people they shut out fall among the others.
// No entry is added, so a plain file stays plain.
FileAccess access_for_new_owner(const FileAccess &a, const FileOwner &was, const FileOwner &now,
                                const std::vector<gid_t> &saver_groups);

// The groups the calling process is in: its effective group and the
// supplementary ones.
std::vector<gid_t> groups_of_process();

// Gives the open file fd the access: its ACL, or none beyond the mode (so
// that one the directory's default handed the new file goes), then the mode.
// Where the file system keeps no ACL, the mode alone, its group bits then
// those of the owning group's own entry. Given last, after every write: a
// write by anyone but root takes the set-ID bits away. false when the mode
// or the ACL cannot be given.
bool give_access(int fd, const FileAccess &a);
