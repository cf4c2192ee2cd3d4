// The fixed-function layer's <GL/glu.h>: the GLU names the demo uses, mapped onto
// the layer (see <GL/gl.h> beside it). Values from the GLU 1.3 reference.
#pragma once
#include "GL/gl.h"

#define GLU_SMOOTH 100000
#define GLU_FILL 100012
#define GLU_OUTSIDE 100020
#define GLU_INSIDE 100021

#define gluPerspective fglu_perspective
#define gluLookAt fglu_look_at
