// Display lists as arrays of recorded calls. Names come from glGenLists in
// contiguous runs and are never reused; glNewList on a name replaces its list
// at glEndList (GL keeps the old one until then).
#include "fixedgl/lists.h"

#include <GLES3/gl3.h>

#include <map>
#include <vector>

#include "fixedgl/enums_gl1.h"

namespace {

inline constexpr int kMaxNesting = 64;  // GL_MAX_LIST_NESTING: a list that calls itself stops here

using CallList = std::vector<std::function<void()>>;

struct Lists {
    std::map<GLuint, CallList> lists;  // every name glGenLists handed out, empty until compiled
    GLuint next_name = 1;
    bool compiling = false, execute = false;
    GLuint compiling_name = 0;
    CallList recording;
    int nesting = 0;  // glCallList depth in progress
};
Lists lists;

}  // namespace

bool fgl_compiling() { return lists.compiling; }

bool fgl_replaying() { return lists.nesting > 0; }

void fgl_record(std::function<void()> call) {
    lists.recording.push_back(call);
    if (lists.execute) {
        lists.compiling = false;
        call();
        lists.compiling = true;
    }
}

Vec4 fgl_copy_params(const GLfloat* params, int n) {
    Vec4 v{0, 0, 0, 0};
    for (int i = 0; i < n && i < 4; ++i) v[size_t(i)] = params[i];
    return v;
}

GLuint fgl_gen_lists(GLsizei range) {
    if (range < 0) {
        fgl_set_error(GL_INVALID_VALUE);
        return 0;
    }
    if (range == 0) return 0;
    const GLuint first = lists.next_name;
    for (GLsizei i = 0; i < range; ++i) lists.lists[first + GLuint(i)];
    lists.next_name += GLuint(range);
    return first;
}

void fgl_new_list(GLuint list, GLenum mode) {
    if (list == 0) return fgl_set_error(GL_INVALID_VALUE);
    if (mode != GL_COMPILE && mode != GL_COMPILE_AND_EXECUTE) return fgl_set_error(GL_INVALID_ENUM);
    if (lists.compiling) return fgl_set_error(GL_INVALID_OPERATION);
    lists.compiling = true;
    lists.execute = mode == GL_COMPILE_AND_EXECUTE;
    lists.compiling_name = list;
    lists.recording.clear();
}

void fgl_end_list() {
    if (!lists.compiling) return fgl_set_error(GL_INVALID_OPERATION);
    lists.compiling = false;
    lists.lists[lists.compiling_name] = std::move(lists.recording);
    lists.recording.clear();
    if (lists.compiling_name >= lists.next_name) lists.next_name = lists.compiling_name + 1;
}

void fgl_call_list(GLuint list) {
    FGL_RECORD_OR_RUN(fgl_call_list(list));
    const auto found = lists.lists.find(list);
    if (found == lists.lists.end() || lists.nesting >= kMaxNesting) return;  // GL ignores unknown names
    ++lists.nesting;
    // A copy: a call in the list may not change the list, but glNewList on its
    // own name from inside a replay must not pull the array away under us.
    const CallList calls = found->second;
    for (const auto& call : calls) call();
    --lists.nesting;
}

void fgl_forget_lists() { lists = Lists{}; }
