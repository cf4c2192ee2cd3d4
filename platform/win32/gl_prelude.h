// Included first in every C++ file of the Windows build. Mesa's GL/gl.h brings
// the extension constants and entry-point types of GL 1.2 and later with it, and
// declares the multitexture entry point; the Windows one stops at GL 1.1. With
// GL/glext.h and that one declaration, every file sees the same names on both
// systems (the function itself is bound at run time by glext/).
#pragma once
#include <GL/gl.h>
#include <GL/glext.h>

extern "C" void APIENTRY glActiveTextureARB(GLenum texture);
