// The fixed-function texture calls as desktop OpenGL takes them, where emscripten's emulation and
// WebGL differ. Linked with --js-library after emscripten's own GL library, so these entries
// replace its.
(function() {
  var lib = LibraryManager.library;

  // WebGL refuses the legacy internal formats 1 to 4 (a component count) that OpenGL 1.1 accepts;
  // each stands for the unsized format with that many components.
  lib.glTexImage2D_webgl = lib.glTexImage2D;
  lib.glTexImage2D_webgl__sig = lib.glTexImage2D__sig;
  lib.glTexImage2D_webgl__deps = lib.glTexImage2D__deps;
  lib.glTexImage2D__deps = ['glTexImage2D_webgl'];
  lib.glTexImage2D = function(target, level, internalFormat, width, height, border, format, type, pixels) {
    var unsized = [0, 0x1909 /* GL_LUMINANCE */, 0x190A /* GL_LUMINANCE_ALPHA */,
                   0x1907 /* GL_RGB */, 0x1908 /* GL_RGBA */];
    if (internalFormat >= 1 && internalFormat <= 4) internalFormat = unsized[internalFormat];
    _glTexImage2D_webgl(target, level, internalFormat, width, height, border, format, type, pixels);
  };

  // Called once the emulation has started on a context: glTexEnvf with GL_TEXTURE_ENV_MODE sets the
  // mode as glTexEnvi does (the emulation only warns about it).
  lib.$showGlFixTexEnv__deps = ['$GLImmediate'];
  lib.$showGlFixTexEnv = function() {
    var jit = GLImmediate.TexEnvJIT;
    var texEnvf = jit.hook_texEnvf;
    jit.hook_texEnvf = function(target, pname, param) {
      if (pname == 0x2200 /* GL_TEXTURE_ENV_MODE */) {
        jit.hook_texEnvi(target, pname, param | 0);
      } else {
        texEnvf(target, pname, param);
      }
    };
  };
  lib.showGlStarted__deps = ['$showGlFixTexEnv'];
  lib.showGlStarted = function() {
    Module.useWebGL = true;
    Browser.moduleContextCreatedCallbacks.forEach(function(callback) { callback(); });
    showGlFixTexEnv();
  };
})();
