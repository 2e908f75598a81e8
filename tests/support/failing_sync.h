// A test program that links this has its own fsync in front of the
// system's, so that the sync of a directory, or of a regular file, can be
// made to fail.
#pragma once

// The error the sync of a directory fails with; 0 (at start): it does not
// fail, and every sync is the system's.
extern int directory_sync_error;
// The same for the sync of a regular file.
extern int file_sync_error;
