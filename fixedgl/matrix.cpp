// The matrix stacks and the GL and GLU calls that build matrices. Every call
// multiplies onto the top of the stack glMatrixMode selects, as GL does:
// M = M * T, so the last call made applies first to the vertices.
#include "fixedgl/matrix.h"

#include <GLES3/gl3.h>

#include <cmath>

#include "fixedgl/enums_gl1.h"
#include "fixedgl/lists.h"

namespace {

// Builds each transform as a column-major matrix and multiplies it onto the top level of one stack
// in the shared state record. The builders work in double and pass through from_rows or an edited
// identity to multiply_current, which asks fgl_current_stack for the stack that the matrix mode
// selects. Calls that begin by checking for a list being compiled store themselves instead, so
// their stack is chosen at replay, by the mode in force then. Load, multiply and push all use the
// top level, so a stack must keep at least one; fgl_pop_matrix guards that.
constexpr double kPi = 3.14159265358979323846;

void multiply_current(const Mat4& m) {
    Mat4& top = fgl_current_stack().levels.back();
    top = fgl_multiply(top, m);
}

// Lets the builders write matrices row by row as in a textbook, then transposes them into
// column-major storage: r[0][3], the x translation, lands in m[12].
Mat4 from_rows(const double r[4][4]) {
    Mat4 m;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) m[col * 4 + row] = float(r[row][col]);
    return m;
}

}  // namespace

Mat4 fgl_identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// Element (row, col) sits at col * 4 + row. With a = translate x by 5 and b = scale by 2, r[0] is
// 2 and r[12] is 5, so x = 1 goes to 7: b scales first, then a moves.
Mat4 fgl_multiply(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[col * 4 + k];
            r[col * 4 + row] = sum;
        }
    return r;
}

Vec4 fgl_transform(const Mat4& m, const Vec4& v) {
    Vec4 r{};
    for (int row = 0; row < 4; ++row)
        r[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
    return r;
}

FglMatrixStack& fgl_current_stack() {
    FglState& s = fgl_state_record();
    switch (s.server.transform.matrix_mode) {
    case GL_PROJECTION: return s.projection;
    // The active unit is stored as its GL enum, so the subtraction gives the index.
    // fgl_active_texture_arb rejects units out of range, which is why nothing is checked here.
    case GL_TEXTURE: return s.texture_matrix[s.server.texture.active - GL_TEXTURE0_ARB];
    default: return s.modelview;
    }
}

void fgl_matrix_mode(GLenum mode) {
    FGL_RECORD_OR_RUN(fgl_matrix_mode(mode));
    if (mode != GL_MODELVIEW && mode != GL_PROJECTION && mode != GL_TEXTURE) return fgl_set_error(GL_INVALID_ENUM);
    fgl_state_record().server.transform.matrix_mode = mode;
}

void fgl_load_identity() {
    FGL_RECORD_OR_RUN(fgl_load_identity());
    fgl_current_stack().levels.back() = fgl_identity();
}

void fgl_load_matrixf(const GLfloat* m) {
    // FGL_RECORD_OR_RUN would capture only the pointer, and the caller may change or free the
    // array before the replay. The sixteen floats are copied into the recorded call instead.
    if (fgl_compiling()) {
        Mat4 copy;
        std::copy(m, m + 16, copy.begin());
        return fgl_record([=] { fgl_load_matrixf(copy.data()); });
    }
    Mat4& top = fgl_current_stack().levels.back();
    std::copy(m, m + 16, top.begin());
}

void fgl_mult_matrixf(const GLfloat* m) {
    if (fgl_compiling()) {
        Mat4 copy;
        std::copy(m, m + 16, copy.begin());
        return fgl_record([=] { fgl_mult_matrixf(copy.data()); });
    }
    Mat4 b;
    std::copy(m, m + 16, b.begin());
    multiply_current(b);
}

void fgl_translated(GLdouble x, GLdouble y, GLdouble z) {
    FGL_RECORD_OR_RUN(fgl_translated(x, y, z));
    Mat4 t = fgl_identity();
    t[12] = float(x);
    t[13] = float(y);
    t[14] = float(z);
    multiply_current(t);
}
// No recording here: the double version records itself, and doing it in both places would be
// redundant. The other float variants forward in the same way.
void fgl_translatef(GLfloat x, GLfloat y, GLfloat z) { fgl_translated(x, y, z); }

void fgl_rotated(GLdouble degrees, GLdouble x, GLdouble y, GLdouble z) {
    FGL_RECORD_OR_RUN(fgl_rotated(degrees, x, y, z));
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0) return;  // GL leaves the matrix as it is for a zero axis
    // The formula below holds only for a unit axis; any other length would distort the matrix as
    // well as turn it.
    x /= length;
    y /= length;
    z /= length;
    const double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a), k = 1 - c;
    // For 90 degrees about z, c = 0, s = 1 and k = 1, so the first column is (0, 1, 0) and the x
    // axis turns onto the y axis.
    const double r[4][4] = {{x * x * k + c, x * y * k - z * s, x * z * k + y * s, 0},
                            {y * x * k + z * s, y * y * k + c, y * z * k - x * s, 0},
                            {x * z * k - y * s, y * z * k + x * s, z * z * k + c, 0},
                            {0, 0, 0, 1}};
    multiply_current(from_rows(r));
}
void fgl_rotatef(GLfloat degrees, GLfloat x, GLfloat y, GLfloat z) { fgl_rotated(degrees, x, y, z); }

void fgl_scaled(GLdouble x, GLdouble y, GLdouble z) {
    FGL_RECORD_OR_RUN(fgl_scaled(x, y, z));
    Mat4 t = fgl_identity();
    t[0] = float(x);
    t[5] = float(y);
    t[10] = float(z);
    multiply_current(t);
}
void fgl_scalef(GLfloat x, GLfloat y, GLfloat z) { fgl_scaled(x, y, z); }

void fgl_ortho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    FGL_RECORD_OR_RUN(fgl_ortho(l, r, b, t, n, f));
    if (l == r || b == t || n == f) return fgl_set_error(GL_INVALID_VALUE);
    // With l = 0 and r = 800 the x row is 0.0025 and -1, so x = 0 goes to -1 and x = 800 to 1. The
    // z row takes -n to -1 and -f to 1.
    const double m[4][4] = {{2 / (r - l), 0, 0, -(r + l) / (r - l)},
                            {0, 2 / (t - b), 0, -(t + b) / (t - b)},
                            {0, 0, -2 / (f - n), -(f + n) / (f - n)},
                            {0, 0, 0, 1}};
    multiply_current(from_rows(m));
}

void fgl_frustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    FGL_RECORD_OR_RUN(fgl_frustum(l, r, b, t, n, f));
    if (n <= 0 || f <= 0 || l == r || b == t || n == f) return fgl_set_error(GL_INVALID_VALUE);
    // The last row puts -z into w for the perspective divide. With n = 1 and f = 3, z = -1 gives
    // -1 / 1 = -1 and z = -3 gives 3 / 3 = 1.
    const double m[4][4] = {{2 * n / (r - l), 0, (r + l) / (r - l), 0},
                            {0, 2 * n / (t - b), (t + b) / (t - b), 0},
                            {0, 0, -(f + n) / (f - n), -2 * f * n / (f - n)},
                            {0, 0, -1, 0}};
    multiply_current(from_rows(m));
}

void fgl_push_matrix() {
    FGL_RECORD_OR_RUN(fgl_push_matrix());
    FglMatrixStack& stack = fgl_current_stack();
    // The bottom level counts toward max_depth, so a stack of depth 32 takes 31 pushes.
    if (stack.levels.size() >= stack.max_depth) return fgl_set_error(GL_STACK_OVERFLOW);
    stack.levels.push_back(stack.levels.back());
}

void fgl_pop_matrix() {
    FGL_RECORD_OR_RUN(fgl_pop_matrix());
    FglMatrixStack& stack = fgl_current_stack();
    if (stack.levels.size() <= 1) return fgl_set_error(GL_STACK_UNDERFLOW);
    stack.levels.pop_back();
}

void fglu_perspective(GLdouble fovy_degrees, GLdouble aspect, GLdouble n, GLdouble f) {
    // Dividing by 360 rather than 180 gives half the angle in radians: 90 degrees becomes pi / 4,
    // whose cotangent is 1.
    const double half = fovy_degrees * kPi / 360, sine = std::sin(half);
    if (n == f || sine == 0 || aspect == 0) return;  // GLU draws nothing new for a degenerate frustum
    const double cot = std::cos(half) / sine;
    const double m[4][4] = {{cot / aspect, 0, 0, 0},
                            {0, cot, 0, 0},
                            {0, 0, -(f + n) / (f - n), -2 * n * f / (f - n)},
                            {0, 0, -1, 0}};
    multiply_current(from_rows(m));
}

void fglu_look_at(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy, GLdouble cz, GLdouble ux,
                  GLdouble uy, GLdouble uz) {
    auto normalised = [](double v[3]) {
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (length > 0)
            for (int i = 0; i < 3; ++i) v[i] /= length;
    };
    double forward[3] = {cx - ex, cy - ey, cz - ez}, up[3] = {ux, uy, uz};
    normalised(forward);
    double side[3] = {forward[1] * up[2] - forward[2] * up[1], forward[2] * up[0] - forward[0] * up[2],
                      forward[0] * up[1] - forward[1] * up[0]};
    normalised(side);
    // Side and forward are already perpendicular unit vectors, so their cross product needs no
    // normalising. If up is parallel to forward, side stays zero and so does this vector.
    const double true_up[3] = {side[1] * forward[2] - side[2] * forward[1],
                               side[2] * forward[0] - side[0] * forward[2],
                               side[0] * forward[1] - side[1] * forward[0]};
    const double m[4][4] = {{side[0], side[1], side[2], 0},
                            {true_up[0], true_up[1], true_up[2], 0},
                            {-forward[0], -forward[1], -forward[2], 0},
                            {0, 0, 0, 1}};
    multiply_current(from_rows(m));
    // Multiplied last, so it applies to vertices first: the eye moves to the origin before the
    // axes turn. An eye at (0, 0, 5) looking at the origin puts the origin at z = -5.
    fgl_translated(-ex, -ey, -ez);
}

std::array<float, 9> fgl_normal_matrix(const Mat4& m) {
    // a(r, c) is row r, column c of the 3 x 3 block; the inverse transpose is the
    // cofactor matrix divided by the determinant.
    auto a = [&m](int r, int c) { return m[size_t(c * 4 + r)]; };
    std::array<float, 9> cof{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Taking the other two rows and columns cyclically builds the cofactor's sign in, so
            // no separate factor of -1 is needed.
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[size_t(c * 3 + r)] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
        }
    // Expands along the first row, whose cofactors sit at 0, 3 and 6 in column-major order.
    // Scaling x by 2 gives a determinant of 2 and a diagonal of 0.5, 1, 1.
    const float det = a(0, 0) * cof[0] + a(0, 1) * cof[3] + a(0, 2) * cof[6];
    if (det == 0) return {};
    for (float& v : cof) v /= det;
    return cof;
}
