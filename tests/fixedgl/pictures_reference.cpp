// The pictures through the platform's OpenGL.
#include <GL/gl.h>
#include <GL/glu.h>

#include "tests/fixedgl/pictures.h"
#define PICTURES_NAMESPACE reference
#include "tests/fixedgl/pictures.inc"
