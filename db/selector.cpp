// Hierarchy path selector.
#include "db/selector.h"

#include "db/records.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

Selector *hier_path = nullptr;

namespace {

// A buffer for a text of `capacity` characters: capacity + 4 bytes, the
// bytes beyond `keep` zeroed. The old buffer's first `keep` bytes stay.
char *grow_text(char *text, int capacity, int keep) {
  size_t size = static_cast<size_t>(capacity) + 4;
  auto *grown = static_cast<char *>(realloc(text, size));
  if (grown == nullptr) out_of_memory("selector");
  std::memset(grown + keep, 0, size - static_cast<size_t>(keep));
  return grown;
}

Selector *new_selector(const char *where) {
  auto *s = static_cast<Selector *>(calloc(1, sizeof(Selector)));
  if (s == nullptr) out_of_memory(where);
  return s;
}

int text_length(const Selector *s) {
  return s != nullptr && s->text != nullptr ? static_cast<int>(std::strlen(s->text)) : 0;
}

}  // namespace

Selector *selector_create() {
  auto *s = static_cast<Selector *>(calloc(1, sizeof(Selector)));
  if (s == nullptr) std::printf("selector_create failed\n");
  return s;
}

void selector_free(Selector *s) {
  if (s == nullptr) return;
  free(s->text);
  free(s);
}

Selector *selector_set(Selector *s, const Selector *source) {
  if (s == nullptr || s == source) return s;
  int length = text_length(source);
  free(s->text);
  s->text = grow_text(nullptr, length, 0);
  if (length > 0) std::memcpy(s->text, source->text, static_cast<size_t>(length));
  s->capacity = length;
  s->length = length;
  return s;
}

Selector *selector_add(Selector *s, int number) {
  if (s == nullptr) s = new_selector("selector_add");
  if (s->capacity == 0) {
    s->capacity = 16;
    s->length = 0;
    free(s->text);
    s->text = grow_text(nullptr, s->capacity, 0);
  }
  char digits[16];
  int k = std::snprintf(digits, sizeof digits, "%d", number);
  // Doubled until the text fits: after a set or a copy the capacity is the
  // text's exact length, and one doubling may not be enough.
  if (s->length + k >= s->capacity + 1) {
    while (s->length + k >= s->capacity + 1) {
      if (s->capacity > INT_MAX / 4) out_of_memory("selector_add");
      s->capacity *= 2;
    }
    s->text = grow_text(s->text, s->capacity, s->length + 1);
  }
  s->text[s->length] = ',';
  std::memcpy(s->text + s->length + 1, digits, static_cast<size_t>(k) + 1);
  s->length += k + 1;
  return s;
}

Selector *selector_cut(Selector *s) {
  const char *last = s != nullptr && s->text != nullptr ? std::strrchr(s->text, ',') : nullptr;
  if (last == nullptr || last == s->text) {
    std::printf("warning: selector_cut failed\n");
    return nullptr;
  }
  s->length = static_cast<int>(last - s->text);
  s->text[s->length] = '\0';
  return s;
}

int selector_is_root(const Selector *s) {
  return s != nullptr && s->text != nullptr && std::strcmp(s->text, ",0") == 0 ? 1 : 0;
}

Selector *selector_copy(const Selector *source, Selector *destination) {
  if (destination == nullptr) destination = new_selector("selector_copy");
  if (source == nullptr || source->text == nullptr) {
    if (destination->text != nullptr) destination->text[0] = '\0';
    destination->length = 0;
    return destination;
  }
  int length = text_length(source);
  int capacity = source->capacity > length ? source->capacity : length;
  if (destination->text == nullptr || destination->capacity < capacity) {
    destination->text = grow_text(destination->text, capacity, 0);
    destination->capacity = capacity;
  }
  std::memmove(destination->text, source->text, static_cast<size_t>(length) + 1);
  destination->length = length;
  return destination;
}

Instance *selector_get_instance(Treenode *cell, const Selector *path) {
  if (cell == nullptr || path == nullptr || path->text == nullptr || selector_is_root(path)) return nullptr;
  Treenode *at = cell;
  Instance *found = nullptr;
  // The first number stands for the cell the walk starts from, unless that
  // cell is used somewhere: then it is an instance number in it already.
  bool first = cell->n_parents <= 0;
  for (const char *p = path->text; *p != '\0';) {
    if (*p == ',') {
      ++p;
      continue;
    }
    char *end = nullptr;
    long number = std::strtol(p, &end, 10);
    if (end == p || (*end != ',' && *end != '\0') || number < INT_MIN || number > INT_MAX) return nullptr;
    p = end;
    if (first) {
      first = false;
      continue;
    }
    if (at == nullptr) return nullptr;  // the instance before has no cell
    found = get_instance(at, static_cast<int>(number));
    if (found == nullptr) return nullptr;
    at = found->descriptor;
  }
  return found;
}
