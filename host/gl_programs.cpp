// How many shader programs the GL layer has made (its build only).
#include "host/show.h"
#if XMASDEMO_GL_FIXEDGL
#include "fixedgl/fixedgl.h"
#endif

int shader_program_count() {
#if XMASDEMO_GL_FIXEDGL
    return fgl_program_count();
#else
    return -1;
#endif
}
