// A test program that links this has its own acl_get_fd and acl_get_file in
// front of the ACL library's, so that reading an ACL that a file says it
// has can be made to fail (as it may for want of memory, or on a faulty
// disk).
#pragma once

// The error a read of an ACL fails with; 0 (at start): it does not fail,
// and every read is the ACL library's.
extern int acl_read_error;
