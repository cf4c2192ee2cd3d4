// Geometry read back from the GL in feedback mode: what a draw call really sends,
// in object coordinates. The view is an orthographic cube of half-side `reach`
// around the origin with an identity model-view, so nothing inside it is clipped.
#pragma once
#include <GL/gl.h>

#include <functional>
#include <vector>

struct FeedbackVertex {
    float x, y, z;     // object coordinates
    float r, g, b, a;  // colour as the GL computed it
};
using FeedbackPolygon = std::vector<FeedbackVertex>;

// Runs draw in feedback mode, attributes saved around it, and returns its polygons in
// order (points and lines are skipped).
inline std::vector<FeedbackPolygon> feedback_polygons(float reach, const std::function<void()>& draw) {
    std::vector<GLfloat> buffer(1 << 20);
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-reach, reach, -reach, reach, -reach, reach);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glPushAttrib(GL_ALL_ATTRIB_BITS);   // whatever draw leaves behind stays in here
    draw();
    glPopAttrib();
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<FeedbackPolygon> polygons;
    // Window coordinates back to object coordinates: the viewport spans [-reach, reach]
    // on x and y; glOrtho maps z = reach to depth 0 and -reach to depth 1.
    auto vertex = [&](const GLfloat* v) {
        return FeedbackVertex{(v[0] / 320.0f - 1.0f) * reach, (v[1] / 240.0f - 1.0f) * reach,
                              (1.0f - 2.0f * v[2]) * reach, v[3], v[4], v[5], v[6]};
    };
    for (GLint i = 0; i < used;) {
        const GLint token = GLint(buffer[i++]);
        if (token == GL_POLYGON_TOKEN) {
            const GLint count = GLint(buffer[i++]);
            FeedbackPolygon polygon;
            for (GLint k = 0; k < count; ++k, i += 7) polygon.push_back(vertex(&buffer[i]));
            polygons.push_back(polygon);
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                   token == GL_COPY_PIXEL_TOKEN) {
            i += 7;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            i += 14;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else {
            break;  // unknown token: stop rather than misread the rest
        }
    }
    return polygons;
}
