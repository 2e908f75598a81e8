// What the editor keeps of a text the designer typed, and why it refuses a
// name: the rules every command that takes a name or a text follows,
// without a display.
#pragma once

#include <string>

// A typed text as a cell file keeps it, without leading blanks (the file's
// reader skips them); blanks alone give "". For names and texts that go
// into the design.
std::string without_leading_blanks(const std::string &text);
// A name the designer typed, as every command that takes a name keeps it:
// without the blanks and tabs at either end (no name holds one, and no cell
// file name may end in one); blanks alone give "".
std::string without_outer_blanks(const std::string &text);

// Why a name the designer typed cannot be the name of a cell or an
// instance of the parse kind (lang/parse.h), as the message that says so;
// "" when it can. A name holding a character the kind's language does not
// have (which a parse would skip) is refused with the name and that
// character written visibly; a name too long for a record (more than 79
// characters) is refused, never cut.
std::string typed_name_refusal(const std::string &name, int kind);
