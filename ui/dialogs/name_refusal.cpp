// A typed name refused.
#include "ui/dialogs/name_refusal.h"

#include "edit/typed_names.h"
#include "ui/xm/dialogs.h"

#include <Xm/MessageB.h>

// An empty refusal text means the name is accepted; any other text is shown in an error box and
// makes this true.
bool refuse_typed_name(Widget w, const std::string &name, int kind) {
  std::string why = typed_name_refusal(name, kind);
  if (!why.empty()) show_msg_dialog(w, XmDIALOG_ERROR, why.c_str());
  return !why.empty();
}
