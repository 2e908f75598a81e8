// Callback registry.
#include "ui/xm/callbacks.h"

#include "base/out_of_memory.h"

#include <cstdlib>
#include <iostream>
#include <new>

// Allocated by vorna_cb_init with new[]; each head starts a doubly linked list of heap nodes, and
// vorna_cb_free releases the nodes and the array.
CallbackNode **vorna_cb_list = nullptr;

namespace {

// Every public entry checks this first, so a call before vorna_cb_init, after vorna_cb_free, or
// with a list number outside 0 to VORNA_CB_LISTS-1 (for example -1 or 6) does nothing.
bool valid_list(int list) { return vorna_cb_list != nullptr && list >= 0 && list < VORNA_CB_LISTS; }

// The editor cannot run without its notifications: the program's
// out-of-memory end, with this registry's own message on the stream.
[[noreturn]] void registry_out_of_memory(const char *where) {
  std::cerr << "\n" << where << " : create vorna_cb_list failed!";
  std::cerr.flush();
  std::exit(OUT_OF_MEMORY_STATUS);
}

void free_list(int list) {
  // Each node's next is read before the node is deleted. The head is then set to NULL, so the list
  // reads as empty and is not freed twice.
  CallbackNode *node = vorna_cb_list[list];
  while (node != nullptr) {
    CallbackNode *next = node->next;
    delete node;
    node = next;
  }
  vorna_cb_list[list] = nullptr;
}

}  // namespace

void vorna_cb_init() {
  // Frees whatever an earlier init made, so a second init starts with six empty lists and does not
  // leave the old nodes behind.
  vorna_cb_free();
  vorna_cb_list = new (std::nothrow) CallbackNode *[VORNA_CB_LISTS];
  if (vorna_cb_list == nullptr) registry_out_of_memory("vorna_cb_init");
  for (int i = 0; i < VORNA_CB_LISTS; i++) vorna_cb_list[i] = nullptr;
}

void vorna_cb_AddCallback(int list, VornaCallbackProc fn, void *client) {
  if (!valid_list(list) || fn == nullptr) return;
  CallbackNode *node = new (std::nothrow) CallbackNode{fn, client, nullptr, nullptr};
  if (node == nullptr) registry_out_of_memory("vorna_cb_AddCallback");
  // The new node goes at the tail, so callbacks run in the order they were added. The same fn and
  // client added twice make two nodes, and both run.
  CallbackNode *tail = vorna_cb_list[list];
  while (tail != nullptr && tail->next != nullptr) tail = tail->next;
  if (tail == nullptr) {
    vorna_cb_list[list] = node;
  } else {
    tail->next = node;
    node->prev = tail;
  }
}

void vorna_cb_RemoveCallback(int list, VornaCallbackProc fn, void *client) {
  if (!valid_list(list)) return;
  for (CallbackNode *node = vorna_cb_list[list]; node != nullptr; node = node->next) {
    // Only the first node that matches both fn and client is removed, so a pair added twice needs
    // two removals. With no match the list stays as it was, and a message goes to stderr.
    if (node->fn != fn || node->client != client) continue;
    if (node->prev != nullptr) {
      node->prev->next = node->next;
    } else {
      vorna_cb_list[list] = node->next;
    }
    if (node->next != nullptr) node->next->prev = node->prev;
    delete node;
    return;
  }
  std::cerr << "\nvorna_cb_RemoveCallback : callback " << reinterpret_cast<void *>(fn)
            << " not found!";
  std::cerr.flush();
}

void vorna_cb_RemoveAllCallbacks(int list) {
  if (!valid_list(list)) return;
  free_list(list);
}

void vorna_cb_CallCallbacks(int list) {
  if (!valid_list(list)) return;
  // The next node is taken first, so that a function may remove itself.
  CallbackNode *node = vorna_cb_list[list];
  // Because next is read before the call, a node that the running callback appends is reached in
  // this pass only when the running node was not already the tail.
  while (node != nullptr) {
    CallbackNode *next = node->next;
    node->fn(list, node->client);
    node = next;
  }
}

void vorna_cb_free() {
  // With no registry made, or one already freed, this does nothing.
  if (vorna_cb_list == nullptr) return;
  for (int i = 0; i < VORNA_CB_LISTS; i++) free_list(i);
  delete[] vorna_cb_list;
  vorna_cb_list = nullptr;
}
