// Display lists: each list is the array of the calls glNewList .. glEndList
// recorded, replayed in order by glCallList. Entry points that GL compiles into
// lists start with FGL_RECORD_OR_RUN: while a list is being compiled they append
// themselves (arguments copied, pointers' data included) and return. Calls GL
// executes at once even then (glGen*, glGet*, client state and arrays, pixel
// store, glFinish) do not have it.
#pragma once
#include <functional>

#include "fixedgl/state.h"

// True between glNewList and glEndList.
[[nodiscard]] bool fgl_compiling();
// True while glCallList replays a list (at any depth).
[[nodiscard]] bool fgl_replaying();
// Appends call to the list being compiled (and runs it too under GL_COMPILE_AND_EXECUTE).
void fgl_record(std::function<void()> call);
// The first n of params (n <= 4) in a Vec4, the rest zero: a pointer argument's data for a recorded call.
[[nodiscard]] Vec4 fgl_copy_params(const GLfloat* params, int n);

#define FGL_RECORD_OR_RUN(call)                            \
    do {                                                   \
        if (fgl_compiling()) return fgl_record([=] { call; }); \
    } while (0)
// Drops every list and any compile in progress (fgl_reset: a fresh context has none).
void fgl_forget_lists();
