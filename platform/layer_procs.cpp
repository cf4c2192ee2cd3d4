// Extension look-ups of programs drawing through the GL layer (native ES and web).
#include "platform/layer_procs.h"

#include <GL/gl.h>

#include <cstring>

// The layer stands in for the driver: <GL/gl.h> maps these GL names onto its own
// functions, so a look-up by name finds the layer's and never the ES driver's.
void* platform_layer_proc_address(const char* name) {
    static const struct {
        const char* name;
        void* function;
    } layer_functions[] = {
        {"glActiveTextureARB", reinterpret_cast<void*>(&glActiveTextureARB)},
        {"glLockArraysEXT", reinterpret_cast<void*>(&glLockArraysEXT)},
        {"glUnlockArraysEXT", reinterpret_cast<void*>(&glUnlockArraysEXT)},
        {"glGenFramebuffersEXT", reinterpret_cast<void*>(&glGenFramebuffersEXT)},
        {"glDeleteFramebuffersEXT", reinterpret_cast<void*>(&glDeleteFramebuffersEXT)},
        {"glBindFramebufferEXT", reinterpret_cast<void*>(&glBindFramebufferEXT)},
        {"glFramebufferRenderbufferEXT", reinterpret_cast<void*>(&glFramebufferRenderbufferEXT)},
        {"glCheckFramebufferStatusEXT", reinterpret_cast<void*>(&glCheckFramebufferStatusEXT)},
        {"glGenRenderbuffersEXT", reinterpret_cast<void*>(&glGenRenderbuffersEXT)},
        {"glDeleteRenderbuffersEXT", reinterpret_cast<void*>(&glDeleteRenderbuffersEXT)},
        {"glBindRenderbufferEXT", reinterpret_cast<void*>(&glBindRenderbufferEXT)},
        {"glRenderbufferStorageEXT", reinterpret_cast<void*>(&glRenderbufferStorageEXT)},
        {"glBlendFuncSeparateEXT", reinterpret_cast<void*>(&glBlendFuncSeparateEXT)},
    };
    for (const auto& f : layer_functions)
        if (!strcmp(f.name, name)) return f.function;
    return nullptr;
}
