// The fixed-function layer's <GL/glext.h>: the extension enumerants the demo uses
// are already in the layer's <GL/gl.h> (fixedgl/enums_gl1.h).
#pragma once
#include "GL/gl.h"
