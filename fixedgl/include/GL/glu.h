// The fixed-function layer's <GL/glu.h>: the GLU names the demo uses, mapped onto
// the layer (see <GL/gl.h> beside it). Values from the GLU 1.3 reference.
#pragma once
#include "GL/gl.h"

// (GLU_* values and GLUquadric are in fixedgl/fixedgl.h.)

#define gluPerspective fglu_perspective
#define gluLookAt fglu_look_at
#define gluNewQuadric fglu_new_quadric
#define gluDeleteQuadric fglu_delete_quadric
#define gluQuadricOrientation fglu_quadric_orientation
#define gluQuadricDrawStyle fglu_quadric_draw_style
#define gluQuadricNormals fglu_quadric_normals
#define gluQuadricTexture fglu_quadric_texture
#define gluSphere fglu_sphere
#define gluCylinder fglu_cylinder
#define gluDisk fglu_disk
#define gluBuild2DMipmaps fglu_build2d_mipmaps
