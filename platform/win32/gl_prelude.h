// Included first in every C++ file of the Windows build. Mesa's GL/gl.h brings
// the extension constants and entry-point types of GL 1.2 and later with it;
// the Windows one stops at GL 1.1, so GL/glext.h is added here to give every
// file the same names on both systems.
#pragma once
#include <GL/gl.h>
#include <GL/glext.h>
