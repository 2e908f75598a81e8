// A typed name refused: the message box that says why.
#pragma once

#include <X11/Intrinsic.h>

#include <string>

// Whether the name is refused as a name of the parse kind
// (typed_name_refusal); if so, an error message box shows why first.
bool refuse_typed_name(Widget w, const std::string &name, int kind);
