// Fixture: the GL layer leaning on a folder of its own floor, which it may not.
#include "fixedgl/fixedgl.h"
#include "platform/platform.h"
