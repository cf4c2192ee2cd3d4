// 4 x 4 matrix helpers of the layer (column-major floats, as GL stores them).
#pragma once
#include "fixedgl/state.h"

// The identity matrix.
[[nodiscard]] Mat4 fgl_identity();
// a * b (b applied first to a column vector).
[[nodiscard]] Mat4 fgl_multiply(const Mat4& a, const Mat4& b);
// m * v.
[[nodiscard]] Vec4 fgl_transform(const Mat4& m, const Vec4& v);
// The inverse transpose of m's upper-left 3 x 3 (column-major), which carries
// object-space normals to eye space; zero when that block is singular.
[[nodiscard]] std::array<float, 9> fgl_normal_matrix(const Mat4& m);
