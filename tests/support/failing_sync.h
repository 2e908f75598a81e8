// A test program that links this has its own fsync in front of the
// system's, so that the sync of a directory, or of a regular file, can be
// made to fail, or can wait while another program changes the library.
#pragma once

#include <functional>

// The error the sync of a directory fails with; 0 (at start): it does not
// fail, and every sync is the system's.
extern int directory_sync_error;
// The same for the sync of a regular file.
extern int file_sync_error;
// Run once, by the next sync of a regular file, before that file is
// synced: what another program does while a save waits for its sync.
extern std::function<void()> while_a_file_syncs;
