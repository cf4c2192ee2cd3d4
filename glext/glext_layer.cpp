// The extension entry points when the demo draws through the GL layer (fixedgl):
// the layer's <GL/gl.h> maps every name glext.h declares onto the layer's own
// function, so the calls link straight to it and no driver is ever asked.
#include "glext/glext.h"

int gl_entry_point_lookups() { return 0; }
