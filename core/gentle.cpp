// The gentle-show switch.
#include "core/gentle.h"

namespace {

bool gentle = false;

}  // namespace

void set_gentle_mode(bool on) { gentle = on; }

bool gentle_mode() { return gentle; }
