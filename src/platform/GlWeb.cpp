// The two fixed-function calls of the show that emscripten's GL emulation does not provide.
#include <GL/gl.h>

// WebGL keeps no notion of texture residency: priorities change nothing there.
void glPrioritizeTextures(GLsizei, const GLuint*, const GLclampf*) {}

// The emulation takes texture coordinates as floats, as desktop drivers store them anyway.
void glTexCoord2d(GLdouble s, GLdouble t) {
    glTexCoord2f(GLfloat(s), GLfloat(t));
}
