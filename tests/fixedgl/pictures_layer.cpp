// The same pictures through the fixed-function layer's own GL headers.
#include "fixedgl/include/GL/gl.h"
#include "fixedgl/include/GL/glu.h"

#include "tests/fixedgl/pictures.h"
#define PICTURES_NAMESPACE layer
#include "tests/fixedgl/pictures.inc"
