// The drawing layer on OpenGL 3.3 core. The fixed-function states the layer
// offers become uniforms of one generated program (two variants: smooth and
// flat shading); the differences between the layer's conventions and GL's
// are handled here: depth 0..1 becomes -1..1, pixel centres move half a
// pixel, pre-transformed vertices are mapped from window coordinates with y
// down, and colour-buffer rows are turned top row first.
#include <SDL.h>

#include <GL/glcorearb.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/sdl/gl_gpu.h"

namespace platform {
namespace {

// ---- Entry points, loaded through SDL --------------------------------------------

#define RC_GL_FUNCTIONS(X)                                                                  \
  X(PFNGLGETSTRINGPROC, glGetString) X(PFNGLGETINTEGERVPROC, glGetIntegerv)                 \
  X(PFNGLGETERRORPROC, glGetError)                                                          \
  X(PFNGLGENBUFFERSPROC, glGenBuffers) X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)           \
  X(PFNGLBINDBUFFERPROC, glBindBuffer) X(PFNGLBUFFERDATAPROC, glBufferData)                 \
  X(PFNGLBUFFERSUBDATAPROC, glBufferSubData) X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays) \
  X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                                            \
  X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                                      \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                            \
  X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray)                          \
  X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                                    \
  X(PFNGLVERTEXATTRIB2FPROC, glVertexAttrib2f) X(PFNGLCREATESHADERPROC, glCreateShader)     \
  X(PFNGLSHADERSOURCEPROC, glShaderSource) X(PFNGLCOMPILESHADERPROC, glCompileShader)       \
  X(PFNGLGETSHADERIVPROC, glGetShaderiv) X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)   \
  X(PFNGLCREATEPROGRAMPROC, glCreateProgram) X(PFNGLATTACHSHADERPROC, glAttachShader)       \
  X(PFNGLLINKPROGRAMPROC, glLinkProgram) X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)           \
  X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog) X(PFNGLUSEPROGRAMPROC, glUseProgram)   \
  X(PFNGLDELETEPROGRAMPROC, glDeleteProgram) X(PFNGLDELETESHADERPROC, glDeleteShader)       \
  X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)                                      \
  X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation) X(PFNGLUNIFORM1IPROC, glUniform1i)   \
  X(PFNGLUNIFORM1IVPROC, glUniform1iv) X(PFNGLUNIFORM1FPROC, glUniform1f)                   \
  X(PFNGLUNIFORM2FPROC, glUniform2f) X(PFNGLUNIFORM4FPROC, glUniform4f)                     \
  X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv) X(PFNGLGENTEXTURESPROC, glGenTextures)   \
  X(PFNGLDELETETEXTURESPROC, glDeleteTextures) X(PFNGLBINDTEXTUREPROC, glBindTexture)       \
  X(PFNGLACTIVETEXTUREPROC, glActiveTexture) X(PFNGLTEXIMAGE2DPROC, glTexImage2D)           \
  X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D) X(PFNGLTEXPARAMETERIPROC, glTexParameteri)     \
  X(PFNGLGENSAMPLERSPROC, glGenSamplers) X(PFNGLDELETESAMPLERSPROC, glDeleteSamplers)       \
  X(PFNGLBINDSAMPLERPROC, glBindSampler) X(PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri) \
  X(PFNGLSAMPLERPARAMETERFPROC, glSamplerParameterf)                                        \
  X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                                            \
  X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                                      \
  X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                                            \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                                  \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)                            \
  X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                                          \
  X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                                    \
  X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                                          \
  X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)                                    \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                              \
  X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer) X(PFNGLVIEWPORTPROC, glViewport)           \
  X(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC, glGetFramebufferAttachmentParameteriv)    \
  X(PFNGLCLEARCOLORPROC, glClearColor) X(PFNGLCLEARDEPTHPROC, glClearDepth)                 \
  X(PFNGLCLEARSTENCILPROC, glClearStencil) X(PFNGLCLEARPROC, glClear)                       \
  X(PFNGLENABLEPROC, glEnable) X(PFNGLDISABLEPROC, glDisable)                               \
  X(PFNGLDEPTHFUNCPROC, glDepthFunc) X(PFNGLDEPTHMASKPROC, glDepthMask)                     \
  X(PFNGLBLENDFUNCPROC, glBlendFunc) X(PFNGLCULLFACEPROC, glCullFace)                       \
  X(PFNGLFRONTFACEPROC, glFrontFace) X(PFNGLPOLYGONMODEPROC, glPolygonMode)                 \
  X(PFNGLSTENCILFUNCPROC, glStencilFunc) X(PFNGLSTENCILOPPROC, glStencilOp)                 \
  X(PFNGLSTENCILMASKPROC, glStencilMask)                                                    \
  X(PFNGLDRAWELEMENTSBASEVERTEXPROC, glDrawElementsBaseVertex)                              \
  X(PFNGLDRAWARRAYSPROC, glDrawArrays) X(PFNGLREADPIXELSPROC, glReadPixels)                 \
  X(PFNGLPIXELSTOREIPROC, glPixelStorei) X(PFNGLPROVOKINGVERTEXPROC, glProvokingVertex)     \
  X(PFNGLCOLORMASKPROC, glColorMask) X(PFNGLFINISHPROC, glFinish)                           \
  X(PFNGLMAPBUFFERRANGEPROC, glMapBufferRange) X(PFNGLUNMAPBUFFERPROC, glUnmapBuffer)      \
  X(PFNGLDEPTHRANGEPROC, glDepthRange)

// One pointer per entry point in the list, all null until Load; every GL call in this document
// goes through these members.
struct GlFunctions {
#define RC_GL_MEMBER(type, name) type name = nullptr;
  RC_GL_FUNCTIONS(RC_GL_MEMBER)
#undef RC_GL_MEMBER
  bool Load() {
    bool ok = true;
#define RC_GL_LOAD(type, name)                                          \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));          \
  ok = ok && name != nullptr;
    RC_GL_FUNCTIONS(RC_GL_LOAD)
#undef RC_GL_LOAD
    return ok;
  }
};

// ---- The generated program ---------------------------------------------------------

const char* kVertexSource = R"(
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec4 aDiffuse;
layout(location = 2) in vec4 aSpecular;
layout(location = 3) in vec2 aUv0;
layout(location = 4) in vec2 aUv1;
uniform mat4 uMatrix;
uniform int uScreen;
uniform vec2 uTarget;
uniform int uFogMode;
uniform vec2 uFogRange;
// Pixel centres sit on whole coordinates in the layer's convention and half
// way in GL's; edges that pass exactly through centres must keep the
// top-left rule with y running down, so y moves a sixty-fourth less.
const vec2 kCentre = vec2(0.5, 0.5 - 1.0 / 64.0);
SHADE out vec4 vDiffuse;
SHADE out vec4 vSpecular;
out vec2 vUv[2];
out float vFog;
out float vDepth;
// A depth-only draw and the same geometry's colour draw after it must land
// on the same depths, whichever fragment program each is linked with.
invariant gl_Position;
void main() {
  vec4 clip;
  if (uScreen == 1) {
    float w = aPos.w > 0.0 ? 1.0 / aPos.w : 1.0;
    vec2 ndc = vec2((aPos.x + kCentre.x) * 2.0 / uTarget.x - 1.0,
                    1.0 - (aPos.y + kCentre.y) * 2.0 / uTarget.y);
    clip = vec4(ndc * w, (2.0 * aPos.z - 1.0) * w, w);
  } else {
    clip = vec4(aPos.xyz, 1.0) * uMatrix;
    clip.xy += vec2(2.0 * kCentre.x / uTarget.x, -2.0 * kCentre.y / uTarget.y) * clip.w;
    clip.z = 2.0 * clip.z - clip.w;
  }
  vDepth = clip.w;
  gl_Position = clip;
  gl_PointSize = 1.0;
  vDiffuse = aDiffuse;
  vSpecular = aSpecular;
  vUv[0] = aUv0;
  vUv[1] = aUv1;
  vFog = 1.0;
  if (uFogMode == 2) vFog = clamp((uFogRange.y - vDepth) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  if (uFogMode == 3) vFog = aSpecular.a;
}
)";

// The fragment program is made for one set of stage, alpha-test, specular
// and fog states (the defines that FragmentDefines puts before this text),
// so a pixel runs only the arithmetic its states ask for. Without a graphics
// card every pixel is shaded on the processor, and one general program that
// branched on uniforms for each pixel cost most of the frame.
const char* kFragmentSource = R"(
SHADE in vec4 vDiffuse;
SHADE in vec4 vSpecular;
in vec2 vUv[2];
in float vFog;
in float vDepth;
uniform sampler2D uTex0;
uniform sampler2D uTex1;
uniform vec4 uFactor;
uniform float uAlphaRef;
uniform vec2 uFogRange;
uniform vec4 uFogColour;
out vec4 fragColour;
vec4 Arg(int a, vec4 tex, vec4 cur) {
  if (a == 0) return vDiffuse;
  if (a == 1) return cur;
  if (a == 2) return tex;
  if (a == 3) return uFactor;
  return vSpecular;
}
vec4 Op(int op, vec4 a1, vec4 a2, vec4 tex, vec4 cur) {
  if (op == 2) return a1;
  if (op == 3) return a2;
  if (op == 4) return a1 * a2;
  if (op == 5) return a1 * a2 * 2.0;
  if (op == 6) return a1 * a2 * 4.0;
  if (op == 7) return a1 + a2;
  if (op == 8) return a1 + a2 - 0.5;
  if (op == 9) return (a1 + a2 - 0.5) * 2.0;
  if (op == 10) return a1 - a2;
  if (op == 11) return a1 + a2 - a1 * a2;
  if (op == 12) return mix(a2, a1, vDiffuse.a);
  if (op == 13) return mix(a2, a1, tex.a);
  if (op == 14) return mix(a2, a1, uFactor.a);
  if (op == 15) return a1 + a2 * (1.0 - tex.a);
  if (op == 16) return mix(a2, a1, cur.a);
  return cur;
}
bool Passes(int f, float a, float r) {
  if (f == 1) return false;
  if (f == 2) return a < r;
  if (f == 3) return a == r;
  if (f == 4) return a <= r;
  if (f == 5) return a > r;
  if (f == 6) return a != r;
  if (f == 7) return a >= r;
  return true;
}
vec4 Stage(vec4 tex, vec4 cur, int cop, int ca1, int ca2, int aop, int aa1, int aa2) {
  vec4 c = clamp(Op(cop, Arg(ca1, tex, cur), Arg(ca2, tex, cur), tex, cur), 0.0, 1.0);
  vec4 a = aop == 1 ? cur : clamp(Op(aop, Arg(aa1, tex, cur), Arg(aa2, tex, cur), tex, cur), 0.0, 1.0);
  return vec4(c.rgb, a.a);
}
void main() {
#if DEPTH_ONLY
  fragColour = vec4(0.0);
  return;
#endif
  vec4 cur = vDiffuse;
#if STAGES > 0
  cur = Stage(TEX0, cur, COP0, CA10, CA20, AOP0, AA10, AA20);
#endif
#if STAGES > 1
  cur = Stage(TEX1, cur, COP1, CA11, CA21, AOP1, AA11, AA21);
#endif
#if SPECULAR
  cur.rgb = min(cur.rgb + vSpecular.rgb, vec3(1.0));
#endif
#if ALPHA_FUNC != 8
  if (!Passes(ALPHA_FUNC, floor(cur.a * 255.0 + 0.5), uAlphaRef)) discard;
#endif
#if FOG == 1
  cur.rgb = mix(uFogColour.rgb, cur.rgb,
                clamp((uFogRange.y - vDepth) / (uFogRange.y - uFogRange.x), 0.0, 1.0));
#elif FOG > 1
  cur.rgb = mix(uFogColour.rgb, cur.rgb, vFog);
#endif
  fragColour = cur;
}
)";

// What a fragment program is made for. Values the program treats alike are
// brought to one form, so that they share a program.
struct FragmentKey {
  // The defaults describe a stage that changes nothing: in the fragment program's Op, operation 1
  // falls through to `cur`, and argument 0 reads the diffuse colour.
  struct StageKey {
    uint8_t cop = 1, ca1 = 0, ca2 = 0, aop = 1, aa1 = 0, aa2 = 0, hasTex = 0, coordSet = 0;
  };
  // Only the first `stages` entries are set by CurrentKey; the rest keep their defaults, so equal
  // states pack to equal numbers.
  StageKey stage[2];
  // alphaFunc 8 means no alpha test, because the fragment text skips the test when ALPHA_FUNC is
  // 8; fog takes FogMode's values 0 to 3.
  uint8_t stages = 0, flat = 0, specular = 0, alphaFunc = 8, fog = 0;
  // Colour writes are off and nothing is discarded: the pixel needs no
  // shading (the depth test and write are fixed-function).
  uint8_t depthOnly = 0;

  // Shifts each field in at its width: 24 bits a stage plus 11 for the rest, 59 bits in all.
  // Distinct keys give distinct numbers as long as each value fits its width; OpKey and ArgKey
  // keep operations and arguments within theirs.
  uint64_t Packed() const {
    uint64_t k = 0;
    auto put = [&k](uint32_t value, int bits) { k = (k << bits) | value; };
    for (const StageKey& s : stage) {
      put(s.cop, 5), put(s.ca1, 3), put(s.ca2, 3), put(s.aop, 5), put(s.aa1, 3), put(s.aa2, 3);
      put(s.hasTex, 1), put(s.coordSet, 1);
    }
    put(stages, 2), put(flat, 1), put(specular, 1), put(alphaFunc, 4), put(fog, 2);
    put(depthOnly, 1);
    return k;
  }
};

// An operation the program does not know leaves the colour as it is (0);
// an argument past the factor reads the specular colour (4).
uint8_t OpKey(uint32_t op) { return op >= 1 && op <= 16 ? uint8_t(op) : 0; }
// Example: an argument of 7 reads as 4, the specular colour, so it shares a program with 4.
uint8_t ArgKey(uint32_t arg) { return uint8_t(std::min<uint32_t>(arg, 4)); }

// Every macro the fragment text tests is defined, even for stages past `stages`. A stage without a
// texture gets opaque white for TEX, so modulating by it keeps the colour. Example: stage 0 with a
// texture on coordinate set 1 gives "#define TEX0 texture(uTex0, vUv[1])".
std::string FragmentDefines(const FragmentKey& k) {
  std::string d;
  auto def = [&d](const std::string& name, int value) {
    d += "#define " + name + " " + std::to_string(value) + "\n";
  };
  def("STAGES", k.stages);
  for (int i = 0; i < 2; ++i) {
    const FragmentKey::StageKey& s = k.stage[i];
    const std::string n = std::to_string(i);
    def("COP" + n, s.cop), def("CA1" + n, s.ca1), def("CA2" + n, s.ca2);
    def("AOP" + n, s.aop), def("AA1" + n, s.aa1), def("AA2" + n, s.aa2);
    d += "#define TEX" + n + " " +
         (s.hasTex ? "texture(uTex" + n + ", vUv[" + std::to_string(s.coordSet) + "])"
                   : std::string("vec4(1.0)")) +
         "\n";
  }
  def("SPECULAR", k.specular);
  def("ALPHA_FUNC", k.alphaFunc);
  def("FOG", k.fog);
  def("DEPTH_ONLY", k.depthOnly);
  return d;
}

// Uniform locations are looked up once after linking. A uniform the compiler dropped as unused has
// location -1, and GL ignores values set at that location.
struct Program {
  GLuint name = 0;
  GLint matrix, screen, target, fogMode, fogRange, tex0, tex1, factor, alphaRef, fogColour;
};

GLuint Compile(GlFunctions& gl, GLenum type, const char* body, bool flat,
               const std::string& defines, std::string* error) {
  // The version line must come first in GLSL, so it precedes the SHADE define (flat, or nothing
  // for smooth) and the key's defines. This lets one text serve both shading variants.
  std::string source = std::string("#version 330 core\n#define SHADE ") + (flat ? "flat" : "") +
                       "\n" + defines + body;
  GLuint shader = gl.glCreateShader(type);
  const char* text = source.c_str();
  gl.glShaderSource(shader, 1, &text, nullptr);
  gl.glCompileShader(shader);
  GLint ok = 0;
  gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    // The log is cut to what fits in the buffer, at most 1023 characters and a terminator.
    gl.glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    if (error) *error = log;
    gl.glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Compiles and links one program; 0 with the log in *error when either
// stage fails.
GLuint LinkProgram(GlFunctions& gl, const char* vertex, const char* fragment, bool flat,
                   std::string* error, const std::string& fragmentDefines = {}) {
  GLuint vs = Compile(gl, GL_VERTEX_SHADER, vertex, flat, {}, error);
  // The vertex stage gets no defines. The fragment stage is compiled only if the vertex stage
  // succeeded, so `error` holds the first failure.
  GLuint fs = vs ? Compile(gl, GL_FRAGMENT_SHADER, fragment, flat, fragmentDefines, error) : 0;
  if (!vs || !fs) {
    if (vs) gl.glDeleteShader(vs);
    return 0;
  }
  GLuint name = gl.glCreateProgram();
  gl.glAttachShader(name, vs);
  gl.glAttachShader(name, fs);
  gl.glLinkProgram(name);
  // Attached shaders may be deleted at once; GL frees them together with the program.
  gl.glDeleteShader(vs);
  gl.glDeleteShader(fs);
  GLint ok = 0;
  gl.glGetProgramiv(name, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    gl.glGetProgramInfoLog(name, sizeof(log), nullptr, log);
    if (error) *error = log;
    gl.glDeleteProgram(name);
    return 0;
  }
  return name;
}

bool BuildProgram(GlFunctions& gl, const FragmentKey& key, Program& p, std::string* error) {
  // The vertex text is the same for every key; only the SHADE qualifier and the fragment defines
  // differ.
  p.name = LinkProgram(gl, kVertexSource, kFragmentSource, key.flat != 0, error,
                       FragmentDefines(key));
  if (!p.name) return false;
  auto u = [&](const char* n) { return gl.glGetUniformLocation(p.name, n); };
  p.matrix = u("uMatrix"), p.screen = u("uScreen"), p.target = u("uTarget");
  p.fogMode = u("uFogMode"), p.fogRange = u("uFogRange"), p.tex0 = u("uTex0");
  p.tex1 = u("uTex1"), p.factor = u("uFactor"), p.alphaRef = u("uAlphaRef");
  p.fogColour = u("uFogColour");
  return true;
}

// The last step of presenting with a gamma ramp: one triangle over the
// window samples the finished picture and looks each channel up in the ramp.
const char* kPresentVertexSource = R"(
out vec2 vUv;
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Ramp reads texel centres of the 256-wide table: a channel of 1.0 reads at 255.5/256, texel 255,
// and 0.0 reads texel 0.
const char* kPresentFragmentSource = R"(
in vec2 vUv;
uniform sampler2D uFrame;
uniform sampler2D uRamp;
out vec4 fragColour;
float Ramp(float v) { return texture(uRamp, vec2((v * 255.0 + 0.5) / 256.0, 0.5)).r; }
void main() {
  vec3 c = texture(uFrame, vUv).rgb;
  fragColour = vec4(Ramp(c.r), Ramp(c.g), Ramp(c.b), 1.0);
}
)";

struct PresentProgram {
  GLuint name = 0;
  GLint frame = -1, ramp = -1;
};

bool BuildPresentProgram(GlFunctions& gl, PresentProgram& p, std::string* error) {
  p.name = LinkProgram(gl, kPresentVertexSource, kPresentFragmentSource, false, error);
  if (!p.name) return false;
  p.frame = gl.glGetUniformLocation(p.name, "uFrame");
  p.ramp = gl.glGetUniformLocation(p.name, "uRamp");
  return true;
}

// ---- Resources -------------------------------------------------------------------

class GlDevice;

// Keeps a copy of the whole buffer in system memory. Lock hands out a pointer into that copy, and
// Unlock sends the locked range to GL, so the caller's writes reach GL only at Unlock.
class GlBuffer : public GpuBuffer {
 public:
  // Allocated with no data and bound on GL_COPY_WRITE_BUFFER, so the array binding and the current
  // vertex array's element binding stay as they were.
  GlBuffer(GlFunctions& gl, int32_t bytes) : gl_(gl), shadow_(size_t(bytes)) {
    gl_.glGenBuffers(1, &name_);
    gl_.glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
    gl_.glBufferData(GL_COPY_WRITE_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
  }
  ~GlBuffer() override { gl_.glDeleteBuffers(1, &name_); }
  int32_t Bytes() const override { return int32_t(shadow_.size()); }
  void* Lock(int32_t offset, int32_t bytes, uint32_t flags) override {
    // Refuses a second lock and any range outside the buffer; the sum is taken in 64 bits so that
    // offset plus bytes cannot overflow. A zero-byte lock succeeds.
    if (locked_ || offset < 0 || bytes < 0 || int64_t(offset) + bytes > int64_t(shadow_.size()))
      return nullptr;
    locked_ = true;
    offset_ = offset, bytes_ = bytes, flags_ = flags;
    return shadow_.data() + offset;
  }
  void Unlock() override {
    if (!locked_) return;
    locked_ = false;
    gl_.glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
    if (flags_ & kGpuLockDiscard)  // orphan the old storage so no draw waits on it
      gl_.glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(shadow_.size()), nullptr, GL_STREAM_DRAW);
    // Past here only the locked range is sent; after a discard, the rest of GL's copy is undefined
    // until written again.
    if (bytes_ <= 0) return;
    // The caller promised to write only what no pending draw reads. A plain
    // update of a buffer that queued draws use makes a driver without a
    // graphics card finish drawing them first, so that each batch of the
    // frame waited on the one before; unsynchronised, the frame is drawn
    // all at once, on all of its threads.
    if ((flags_ & kGpuLockNoOverwrite) && !(flags_ & kGpuLockDiscard)) {
      // Invalidating the range lets the driver drop its old contents. If mapping fails, or
      // unmapping reports lost data, the plain update below sends the range instead.
      void* at = gl_.glMapBufferRange(GL_COPY_WRITE_BUFFER, offset_, bytes_,
                                      GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT |
                                          GL_MAP_INVALIDATE_RANGE_BIT);
      if (at) {
        std::memcpy(at, shadow_.data() + offset_, size_t(bytes_));
        if (gl_.glUnmapBuffer(GL_COPY_WRITE_BUFFER)) return;
      }
    }
    gl_.glBufferSubData(GL_COPY_WRITE_BUFFER, offset_, bytes_, shadow_.data() + offset_);
  }
  GLuint Name() const { return name_; }

 private:
  GlFunctions& gl_;
  GLuint name_ = 0;
  // The buffer's bytes as the caller last wrote them; its size is the buffer's size.
  std::vector<uint8_t> shadow_;
  bool locked_ = false;
  int32_t offset_ = 0, bytes_ = 0;
  uint32_t flags_ = 0;
};

struct GlFormat {
  GLint internal;
  GLenum format, type;
};

// An internal format of 0 marks a format GL cannot hold, and CreateTexture and CheckTextureFormat
// refuse it. For the sixteen-bit formats only this non-zero check matters, because StoredFormat
// keeps them as A8R8G8B8.
GlFormat FormatOf(GpuFormat f) {
  switch (f) {
    case GpuFormat::A8R8G8B8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case GpuFormat::X8R8G8B8: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case GpuFormat::R5G6B5: return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case GpuFormat::X1R5G5B5: return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case GpuFormat::A1R5G5B5: return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case GpuFormat::A4R4G4B4: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    default: return {0, 0, 0};
  }
}

// Sixteen-bit texels widened to 0xAARRGGBB words, each channel's bits
// repeated into the low ones (so full scale stays full scale). llvmpipe
// samples eight-bit channels on its quickest paths.
bool IsSixteenBit(GpuFormat f) { return GpuFormatBytes(f) == 2; }

// Shifts the value to the top of a byte, then ORs copies of it below until eight bits are filled.
// Example: 5-bit 31 gives 0xF8 | 0x07 = 0xFF; 5-bit 16 gives 0x80 | 0x04 = 0x84; 6-bit 63 gives
// 0xFC | 0x03 = 0xFF.
uint32_t Widen(int32_t bits, uint32_t value) {
  uint32_t v = value << (8 - bits);
  for (int32_t have = bits; have < 8; have += bits) v |= v >> bits;
  return v & 0xFF;
}

// Unpacks by field positions: 4-4-4-4 with alpha on top, 5-6-5 with no alpha, and 1-5-5-5 whose
// top bit becomes an alpha of 0 or 255.
uint32_t WidenTexel(GpuFormat f, uint16_t p) {
  uint32_t a = 255, r, g, b;
  switch (f) {
    case GpuFormat::A4R4G4B4:
      a = Widen(4, p >> 12u), r = Widen(4, (p >> 8u) & 0xFu), g = Widen(4, (p >> 4u) & 0xFu);
      b = Widen(4, p & 0xFu);
      break;
    case GpuFormat::R5G6B5:
      r = Widen(5, p >> 11u), g = Widen(6, (p >> 5u) & 0x3Fu), b = Widen(5, p & 0x1Fu);
      break;
    default:  // A1R5G5B5, X1R5G5B5 (its alpha is read as 1 by the swizzle)
      a = (p & 0x8000u) ? 255 : 0;
      r = Widen(5, (p >> 10u) & 0x1Fu), g = Widen(5, (p >> 5u) & 0x1Fu), b = Widen(5, p & 0x1Fu);
      break;
  }
  // 0xAARRGGBB as one 32-bit word, the layout GL_BGRA with GL_UNSIGNED_INT_8_8_8_8_REV reads.
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Each level's texels live in system memory in the caller's format. Lock returns them directly and
// Unlock uploads the level. With a null `gl` (any pool but the device's) there is no GL texture,
// and Upload does nothing.
class GlTexture : public GpuTexture {
 public:
  GlTexture(GlFunctions* gl, int32_t width, int32_t height, int32_t levels, GpuFormat format)
      : gl_(gl), width_(width), height_(height), format_(format) {
    // Levels are sized before the GL check, so a system-memory texture still holds texels.
    // Example: 256x64 with 9 levels ends at 1x1, since level 8 has 256>>8 = 1 and 64>>8 = 0,
    // raised to 1.
    for (int32_t i = 0; i < levels; ++i)
      levels_.emplace_back(size_t(LevelWidth(i)) * size_t(LevelHeight(i)) *
                           size_t(GpuFormatBytes(format)));
    if (!gl_) return;  // system memory
    const GlFormat f = StoredFormat();
    gl_->glGenTextures(1, &name_);
    gl_->glBindTexture(GL_TEXTURE_2D, name_);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int32_t i = 0; i < levels; ++i)
      gl_->glTexImage2D(GL_TEXTURE_2D, i, f.internal, LevelWidth(i), LevelHeight(i), 0, f.format,
                        f.type, nullptr);
    // Capping the top level keeps a texture with a shorter chain complete when it is sampled with
    // a mipmap filter.
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    // Formats without alpha read alpha as 1 through the swizzle, whatever the stored bits hold; a
    // widened X1R5G5B5 texel may carry 0 there.
    if (format == GpuFormat::X8R8G8B8 || format == GpuFormat::X1R5G5B5 ||
        format == GpuFormat::R5G6B5)
      gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
  }
  ~GlTexture() override {
    if (gl_ && name_) gl_->glDeleteTextures(1, &name_);
  }
  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  int32_t Levels() const override { return int32_t(levels_.size()); }
  GpuFormat Format() const override { return format_; }
  void* Lock(int32_t level, int32_t* pitch) override {
    if (level < 0 || level >= Levels()) return nullptr;
    // The pitch is the tight row size, with no padding between rows; nothing reaches GL until
    // Unlock.
    if (pitch) *pitch = LevelWidth(level) * GpuFormatBytes(format_);
    return levels_[size_t(level)].data();
  }
  void Unlock(int32_t level) override { Upload(level); }
  // Sixteen-bit levels are widened into a temporary 32-bit copy on each upload. The stored texels
  // keep the caller's format, so a later Lock sees what was written.
  void Upload(int32_t level) {
    if (!gl_ || level < 0 || level >= Levels()) return;
    const GlFormat f = StoredFormat();
    const void* texels = levels_[size_t(level)].data();
    std::vector<uint32_t> wide;
    if (IsSixteenBit(format_)) {
      const size_t count = size_t(LevelWidth(level)) * size_t(LevelHeight(level));
      wide.resize(count);
      for (size_t i = 0; i < count; ++i) {
        uint16_t p;
        // memcpy reads each two-byte texel regardless of alignment and without aliasing issues.
        std::memcpy(&p, levels_[size_t(level)].data() + 2 * i, 2);
        wide[i] = WidenTexel(format_, p);
      }
      texels = wide.data();
    }
    gl_->glBindTexture(GL_TEXTURE_2D, name_);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_->glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, LevelWidth(level), LevelHeight(level),
                         f.format, f.type, texels);
  }
  // What GL keeps: sixteen-bit texels are widened to eight bits a channel.
  GlFormat StoredFormat() const {
    return IsSixteenBit(format_) ? FormatOf(GpuFormat::A8R8G8B8) : FormatOf(format_);
  }
  // No range check here; UpdateTexture passes only indices below both textures' level counts.
  std::vector<uint8_t>& Level(int32_t i) { return levels_[size_t(i)]; }
  GLuint Name() const { return name_; }
  // Halved at each level and never below 1.
  int32_t LevelWidth(int32_t i) const { return std::max(1, width_ >> i); }
  int32_t LevelHeight(int32_t i) const { return std::max(1, height_ >> i); }

 private:
  GlFunctions* gl_;
  GLuint name_ = 0;
  int32_t width_, height_;
  GpuFormat format_;
  std::vector<std::vector<uint8_t>> levels_;
};

// ---- Device ----------------------------------------------------------------------

GLenum CompareOf(uint32_t c) {
  // Indices 1 to 8 are never, less, equal, less-equal, greater, not-equal, greater-equal and
  // always, the same numbering the fragment program's Passes uses; 0 and values past the table
  // mean always.
  static const GLenum k[] = {GL_ALWAYS, GL_NEVER, GL_LESS,    GL_EQUAL, GL_LEQUAL,
                             GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return c < 9 ? k[c] : GL_ALWAYS;
}

GLenum BlendOf(uint32_t b) {
  static const GLenum k[] = {GL_ONE,       GL_ZERO,      GL_ONE,
                             GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                             GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                             GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR};
  // Index 0 and values past the table give GL_ONE.
  return b < 11 ? k[b] : GL_ONE;
}

GLenum StencilOpOf(uint32_t o) {
  static const GLenum k[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR,
                             GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
  // Index 0 and values past the table keep the stencil value.
  return o < 9 ? k[o] : GL_KEEP;
}

// Row-major product, out = a × b; `out` must not be `a` or `b`, because it is written while they
// are still being read.
void Multiply(const float* a, const float* b, float* out) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[r * 4 + k] * b[k * 4 + c];
      out[r * 4 + c] = s;
    }
}

// The setters only record values and raise dirty flags. Each draw runs Prepare, which turns those
// values into GL state, picks or builds the fragment program for them and sets its uniforms. A
// frame is drawn off-screen or, when ChooseTarget finds the window equivalent, straight into the
// window; Present copies, ramps or just swaps it.
class GlDevice : public GpuDevice {
 public:
  GlDevice(SDL_Window* window, bool ownWindow, SDL_GLContext context, const GpuPresentParams& p)
      : window_(window), ownWindow_(ownWindow), context_(context), params_(p) {}
  ~GlDevice() override;
  bool Init(std::string* error);

  std::unique_ptr<GpuBuffer> CreateVertexBuffer(int32_t bytes, GpuVertexLayout) override {
    // Non-positive sizes give no buffer. The layout argument is not used here; attributes are set
    // at draw time from the layout given to SetStreamSource.
    if (bytes <= 0) return nullptr;
    return std::make_unique<GlBuffer>(gl_, bytes);
  }
  std::unique_ptr<GpuBuffer> CreateIndexBuffer(int32_t bytes) override {
    if (bytes <= 0) return nullptr;
    return std::make_unique<GlBuffer>(gl_, bytes);
  }
  std::unique_ptr<GpuTexture> CreateTexture(int32_t width, int32_t height, int32_t levels,
                                            GpuFormat format, GpuPool pool) override {
    // The 4096 limit is the same maxTextureWidth and maxTextureHeight that GetCaps reports.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || !FormatOf(format).internal)
      return nullptr;
    // levels ≤ 0 asks for a full chain down to 1x1. Example: 300x200 halves 300 eight times to
    // reach 1, giving 9 levels.
    if (levels <= 0) {
      levels = 1;
      for (int32_t s = std::max(width, height); s > 1; s >>= 1) ++levels;
    }
    // Only the device pool gets GL storage; any other pool keeps its texels in system memory only.
    return std::make_unique<GlTexture>(pool == GpuPool::Device ? &gl_ : nullptr, width, height,
                                       levels, format);
  }
  bool UpdateTexture(GpuTexture* source, GpuTexture* destination) override {
    // Textures not made by this device fail the cast, and the update with them.
    auto* s = dynamic_cast<GlTexture*>(source);
    auto* d = dynamic_cast<GlTexture*>(destination);
    if (!s || !d || s->Width() != d->Width() || s->Height() != d->Height() ||
        s->Format() != d->Format())
      return false;
    // Copies each level's bytes and uploads them; levels that only one of the two textures has are
    // left alone.
    for (int32_t i = 0; i < std::min(s->Levels(), d->Levels()); ++i) {
      d->Level(i) = s->Level(i);
      d->Upload(i);
    }
    return true;
  }
  // A fixed figure of 256 MiB, not a measurement.
  int64_t AvailableTextureMemory() override { return int64_t(256) << 20; }

  void SetRenderState(GpuState state, uint32_t value) override {
    // Only recorded: the next Prepare applies the fixed-function states, and CurrentKey reads the
    // rest.
    states_[size_t(state)] = value;
    stateDirty_ = true;
  }
  void SetStageState(int32_t stage, GpuStageState state, uint32_t value) override {
    if (stage < 0 || stage >= kGpuMaxStages) return;
    stages_[stage][size_t(state)] = value;
    stateDirty_ = true;
  }
  void SetTexture(int32_t stage, GpuTexture* texture) override {
    if (stage < 0 || stage >= kGpuMaxStages) return;
    // A texture of another kind becomes null, which the program key treats as no texture.
    textures_[stage] = dynamic_cast<GlTexture*>(texture);
  }
  void SetTransform(GpuTransform which, const float* m) override {
    std::memcpy(transforms_[size_t(which)], m, sizeof(float) * 16);
    // Any change of any transform makes the next draw recompute the combined matrix.
    matrixDirty_ = true;
  }
  void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float, float) override {
    // The two depth values are not used.
    viewport_[0] = x, viewport_[1] = y, viewport_[2] = width, viewport_[3] = height;
  }
  void SetStreamSource(GpuBuffer* vertices, GpuVertexLayout layout) override {
    stream_ = dynamic_cast<GlBuffer*>(vertices);
    layout_ = layout;
    // The attributes are pointed again at the next draw, because BindStream rewrites the single
    // vertex array.
    streamDirty_ = true;
  }
  void SetIndices(GpuBuffer* indices, int32_t baseVertex) override {
    indices_ = dynamic_cast<GlBuffer*>(indices);
    baseVertex_ = baseVertex;
    streamDirty_ = true;
  }
  // Counts stages up to the first disabled one; more than the program samples (kGpuSampledStages)
  // reports failure and asks for two passes.
  bool ValidateDevice(int32_t* passes) override {
    int32_t stage = 0;
    while (stage < kGpuMaxStages &&
           stages_[stage][size_t(GpuStageState::ColourOp)] != kGpuOpDisable)
      ++stage;
    const bool ok = stage <= kGpuSampledStages;
    if (passes) *passes = ok ? 1 : 2;
    return ok;
  }
  bool BeginScene() override {
    if (inScene_) return false;
    inScene_ = true;
    return true;
  }
  bool EndScene() override {
    if (!inScene_) return false;
    inScene_ = false;
    return true;
  }
  void Clear(uint32_t flags, uint32_t colour, float depth, uint32_t stencil) override;
  void DrawIndexed(int32_t minIndex, int32_t vertexCount, int32_t startIndex,
                   int32_t primitiveCount) override;
  void Draw(GpuPrimitive type, int32_t startVertex, int32_t primitiveCount) override;
  void SetGammaRamp(const uint8_t* ramp) override;
  GpuResult Present() override;
  GpuResult TestCooperativeLevel() override { return GpuResult::Ok; }
  bool Reset(const GpuPresentParams& params) override;
  void GetBackBufferSize(int32_t* width, int32_t* height, GpuFormat* format) override {
    if (width) *width = params_.width;
    if (height) *height = params_.height;
    if (format) *format = GpuFormat::X8R8G8B8;
  }
  bool ReadBackBuffer(GpuImage& image) override;
  bool WriteBackBuffer(const GpuImage& image) override;

 private:
  bool MakeTarget(std::string* error);
  void FreeTarget();
  bool Prepare();  // states, program, stream before a draw
  FragmentKey CurrentKey() const;
  int32_t FogMode() const;
  const Program* ProgramFor(const FragmentKey& key);
  void ApplyFixedStates();
  void BindStream();
  void PresentThroughRamp(int width, int height);
  void ChooseTarget();

  SDL_Window* window_;
  bool ownWindow_;
  SDL_GLContext context_;
  GpuPresentParams params_;
  GlFunctions gl_;
  // One program for each set of states drawn with so far, made on first use.
  std::unordered_map<uint64_t, Program> programs_;
  PresentProgram present_;
  GLuint rampTexture_ = 0, presentVao_ = 0;
  bool rampOn_ = false;  // false: the picture is shown as drawn (a plain blit)
  GLuint vao_ = 0, fbo_ = 0, colour_ = 0, depth_ = 0;
  GLuint target_ = 0;  // where this frame is drawn: fbo_, or 0 for the window itself
  // Set by Present: the next frame's first drawing chooses its target again,
  // so a frame presented can still be read back from where it was drawn.
  bool chooseTarget_ = false;
  // One sampler object per sampled stage. Filter and wrap states live on these, not on the
  // textures, so draws can sample one texture differently.
  GLuint samplers_[kGpuSampledStages] = {};
  // Indexed by GpuState; all zero until Init sets the layer's defaults.
  uint32_t states_[size_t(GpuState::Count)] = {};
  uint32_t stages_[kGpuMaxStages][size_t(GpuStageState::Count)] = {};
  // Three matrices that Prepare multiplies in index order into combined_; Init makes each one the
  // identity.
  float transforms_[3][16] = {};
  // Not owned; set by SetTexture and read when the key is made and when units are bound.
  GlTexture* textures_[kGpuMaxStages] = {};
  // x, y, width and height, counted from the top as the layer does; Prepare flips y for GL.
  int32_t viewport_[4] = {};
  GlBuffer* stream_ = nullptr;
  GlBuffer* indices_ = nullptr;
  GpuVertexLayout layout_ = GpuVertexLayout::Textured;
  int32_t baseVertex_ = 0;
  // All dirty at the start, so the first draw sets everything.
  bool stateDirty_ = true, matrixDirty_ = true, streamDirty_ = true, inScene_ = false;
  // The product of the three transforms, cached until one of them changes.
  float combined_[16] = {};
};

GlDevice::~GlDevice() {
  // GL deletions act on the current context, so it is made current first. The context goes after
  // every GL object, and the window only if the device created it.
  SDL_GL_MakeCurrent(window_, context_);
  FreeTarget();
  for (auto& [key, p] : programs_) gl_.glDeleteProgram(p.name);
  if (vao_) gl_.glDeleteVertexArrays(1, &vao_);
  if (presentVao_) gl_.glDeleteVertexArrays(1, &presentVao_);
  if (present_.name) gl_.glDeleteProgram(present_.name);
  if (rampTexture_) gl_.glDeleteTextures(1, &rampTexture_);
  // All samplers were made in one call, so a non-zero first name stands for all of them.
  if (samplers_[0]) gl_.glDeleteSamplers(kGpuSampledStages, samplers_);
  SDL_GL_DeleteContext(context_);
  if (ownWindow_) SDL_DestroyWindow(window_);
}

bool GlDevice::Init(std::string* error) {
  if (!gl_.Load()) {
    if (error) *error = "OpenGL entry points missing";
    return false;
  }
  // The defaults' program, made now so that a driver that cannot build it
  // fails the device's creation and not a draw.
  for (int flat = 0; flat < 2; ++flat) {
    FragmentKey key;
    // Both shading variants of the default key; a failure here fails Init with the compiler's log.
    key.flat = uint8_t(flat);
    Program p;
    if (!BuildProgram(gl_, key, p, error)) return false;
    programs_.emplace(key.Packed(), p);
  }
  if (!BuildPresentProgram(gl_, present_, error)) return false;
  // vao_ carries the draws' attributes; presentVao_ stays empty for the ramp pass, whose corners
  // come from gl_VertexID.
  gl_.glGenVertexArrays(1, &vao_);
  gl_.glGenVertexArrays(1, &presentVao_);
  // The ramp is sampled with nearest filtering, one level and clamped edges, so each channel value
  // reads exactly one table entry.
  gl_.glGenTextures(1, &rampTexture_);
  gl_.glBindTexture(GL_TEXTURE_2D, rampTexture_);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // An identity ramp, so rampOn_ starts false and frames may be drawn straight into the window.
  SetGammaRamp(nullptr);
  gl_.glGenSamplers(kGpuSampledStages, samplers_);
  gl_.glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);  // flat shading takes the first vertex
  // Lets the vertex program's gl_PointSize set the point size; it writes 1.
  gl_.glEnable(GL_PROGRAM_POINT_SIZE);
  // The off-screen target must exist before ChooseTarget, which falls back to it.
  if (!MakeTarget(error)) return false;
  ChooseTarget();
  // The viewport covers the whole back buffer until the layer sets one.
  viewport_[2] = params_.width, viewport_[3] = params_.height;
  // Ones on the diagonal make each transform the identity.
  for (auto& t : transforms_) t[0] = t[5] = t[10] = t[15] = 1.0f;
  // The layer's defaults: depth on, less-equal, solid, cull counter-clockwise,
  // stage 0 modulating texture by diffuse, the other stages off.
  SetRenderState(GpuState::ZEnable, 1);
  SetRenderState(GpuState::ZWriteEnable, 1);
  SetRenderState(GpuState::ZFunc, kGpuLessEqual);
  SetRenderState(GpuState::FillMode, kGpuFillSolid);
  SetRenderState(GpuState::ShadeMode, kGpuShadeGouraud);
  SetRenderState(GpuState::CullMode, kGpuCullCounterClockwise);
  SetRenderState(GpuState::SrcBlend, kGpuBlendOne);
  SetRenderState(GpuState::DestBlend, kGpuBlendZero);
  SetRenderState(GpuState::AlphaFunc, kGpuAlways);
  SetRenderState(GpuState::StencilFunc, kGpuAlways);
  SetRenderState(GpuState::StencilMask, 0xFFFFFFFFu);
  SetRenderState(GpuState::StencilWriteMask, 0xFFFFFFFFu);
  for (int32_t s = 0; s < kGpuMaxStages; ++s) {
    auto& st = stages_[s];
    st[size_t(GpuStageState::ColourOp)] = s == 0 ? kGpuOpModulate : kGpuOpDisable;
    st[size_t(GpuStageState::ColourArg1)] = kGpuArgTexture;
    st[size_t(GpuStageState::ColourArg2)] = kGpuArgCurrent;
    st[size_t(GpuStageState::AlphaOp)] = s == 0 ? kGpuOpSelectArg1 : kGpuOpDisable;
    st[size_t(GpuStageState::AlphaArg1)] = kGpuArgTexture;
    st[size_t(GpuStageState::AlphaArg2)] = kGpuArgCurrent;
    // Stage i reads coordinate set i by default; CurrentKey later uses only the low bit, since the
    // vertex data has two sets.
    st[size_t(GpuStageState::TexCoordIndex)] = uint32_t(s);
    st[size_t(GpuStageState::AddressU)] = st[size_t(GpuStageState::AddressV)] = kGpuWrap;
    st[size_t(GpuStageState::MagFilter)] = st[size_t(GpuStageState::MinFilter)] = kGpuFilterPoint;
  }
  return true;
}

// Colour goes into a texture so that PresentThroughRamp can sample it and WriteBackBuffer can
// upload into it. Depth and stencil share one renderbuffer with the 24 and 8 bits that
// ChooseTarget asks of the window.
bool GlDevice::MakeTarget(std::string* error) {
  gl_.glGenFramebuffers(1, &fbo_);
  gl_.glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  gl_.glGenTextures(1, &colour_);
  gl_.glBindTexture(GL_TEXTURE_2D, colour_);
  gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, params_.width, params_.height, 0, GL_BGRA,
                   GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  // Linear filtering serves the ramp pass, whose window may differ in size from the target.
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  gl_.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
  gl_.glGenRenderbuffers(1, &depth_);
  gl_.glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  gl_.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, params_.width, params_.height);
  gl_.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                depth_);
  // On failure the objects made so far stay named in fbo_, colour_ and depth_, so FreeTarget or
  // the destructor deletes them.
  if (gl_.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    if (error) *error = "the off-screen target is incomplete";
    return false;
  }
  return true;
}

void GlDevice::FreeTarget() {
  if (fbo_) gl_.glDeleteFramebuffers(1, &fbo_);
  if (colour_) gl_.glDeleteTextures(1, &colour_);
  if (depth_) gl_.glDeleteRenderbuffers(1, &depth_);
  // Zeroed names let a second call, or the destructor, skip them.
  fbo_ = colour_ = depth_ = 0;
}

bool GlDevice::Reset(const GpuPresentParams& params) {
  // Only the target is remade at the new size; programs, samplers and recorded states carry over.
  // Without an error string, a failure only returns false.
  params_ = params;
  FreeTarget();
  if (!MakeTarget(nullptr)) return false;
  ChooseTarget();
  return true;
}

// Copying the finished picture into the window costs a full-screen pass
// without a graphics card, so a frame is drawn straight into the window when
// the window holds it as the off-screen target would: same size, eight bits a
// colour channel, a 24-bit depth and 8-bit stencil buffer, and no gamma ramp
// to apply on the way. Otherwise it is drawn off-screen and copied.
void GlDevice::ChooseTarget() {
  // The off-screen target is the answer for every early return below.
  target_ = fbo_;
  chooseTarget_ = false;
  if (rampOn_) return;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  // A drawable of another size, such as a scaled window or a high-density display, needs the
  // scaling copy.
  if (w != params_.width || h != params_.height) return;
  // The queries below ask about the default framebuffer, so it is bound first.
  gl_.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  const auto bits = [&](GLenum attachment, GLenum what) {
    GLint n = 0;
    gl_.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, what, &n);
    return n;
  };
  const bool colour = bits(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE) == 8 &&
                      bits(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE) == 8 &&
                      bits(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE) == 8;
  const bool depth = bits(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE) == 24 &&
                     bits(GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE) == 8;
  // Drains any errors the queries raised, for example on a window framebuffer without some
  // attachment, so they do not stay in GL's error queue.
  while (gl_.glGetError() != GL_NO_ERROR) {
  }
  if (colour && depth) target_ = 0;
}

void GlDevice::ApplyFixedStates() {
  const auto s = [&](GpuState st) { return states_[size_t(st)]; };
  // Behind everything: every fragment at depth 1, the cleared depth, so it
  // passes only where nothing nearer has been drawn.
  const bool behind = s(GpuState::BehindAll) != 0;
  const bool depth = behind || s(GpuState::ZEnable) != 0;
  depth ? gl_.glEnable(GL_DEPTH_TEST) : gl_.glDisable(GL_DEPTH_TEST);
  gl_.glDepthFunc(behind ? GL_LEQUAL : CompareOf(s(GpuState::ZFunc)));
  gl_.glDepthMask(!behind && s(GpuState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
  // The range is GL state that lasts beyond this draw, so it is set back to 0..1 whenever
  // BehindAll is off.
  gl_.glDepthRange(behind ? 1.0 : 0.0, 1.0);
  // "Clockwise" is as seen on screen; window y runs the same way in both
  // conventions here (no flip), so faces keep their turning sense.
  const uint32_t cull = s(GpuState::CullMode);
  if (cull == kGpuCullClockwise || cull == kGpuCullCounterClockwise) {
    gl_.glEnable(GL_CULL_FACE);
    gl_.glCullFace(GL_BACK);
    // Example: CullMode clockwise must remove triangles that turn clockwise on screen, so
    // counter-clockwise becomes GL's front face and back faces are culled.
    gl_.glFrontFace(cull == kGpuCullClockwise ? GL_CCW : GL_CW);
  } else {
    gl_.glDisable(GL_CULL_FACE);
  }
  // DepthOnly writes no colour, matching the do-nothing program that CurrentKey picks for it.
  const GLboolean colour = s(GpuState::DepthOnly) ? GL_FALSE : GL_TRUE;
  gl_.glColorMask(colour, colour, colour, colour);
  gl_.glPolygonMode(GL_FRONT_AND_BACK, s(GpuState::FillMode) == kGpuFillWireframe ? GL_LINE
                                       : s(GpuState::FillMode) == kGpuFillPoint  ? GL_POINT
                                                                                 : GL_FILL);
  if (s(GpuState::AlphaBlendEnable)) {
    gl_.glEnable(GL_BLEND);
    gl_.glBlendFunc(BlendOf(s(GpuState::SrcBlend)), BlendOf(s(GpuState::DestBlend)));
  } else {
    gl_.glDisable(GL_BLEND);
  }
  if (s(GpuState::StencilEnable)) {
    gl_.glEnable(GL_STENCIL_TEST);
    gl_.glStencilFunc(CompareOf(s(GpuState::StencilFunc)), GLint(s(GpuState::StencilRef)),
                      s(GpuState::StencilMask));
    gl_.glStencilOp(StencilOpOf(s(GpuState::StencilFail)), StencilOpOf(s(GpuState::StencilZFail)),
                    StencilOpOf(s(GpuState::StencilPass)));
    gl_.glStencilMask(s(GpuState::StencilWriteMask));
  } else {
    gl_.glDisable(GL_STENCIL_TEST);
  }
  s(GpuState::DitherEnable) ? gl_.glEnable(GL_DITHER) : gl_.glDisable(GL_DITHER);
  // Sampler parameters are set for every sampled stage at each state change, whether or not a
  // texture is bound there.
  for (int32_t i = 0; i < kGpuSampledStages; ++i) {
    const auto& st = stages_[i];
    const uint32_t minF = st[size_t(GpuStageState::MinFilter)];
    const uint32_t mip = st[size_t(GpuStageState::MipFilter)];
    GLint min = minF == kGpuFilterLinear ? GL_LINEAR : GL_NEAREST;
    // A mip filter that is neither point nor linear keeps a filter without mipmaps, so only level
    // 0 is sampled.
    if (mip == kGpuFilterPoint)
      min = minF == kGpuFilterLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mip == kGpuFilterLinear)
      min = minF == kGpuFilterLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    // Unknown address modes repeat.
    auto wrap = [](uint32_t a) {
      return GLint(a == kGpuClamp    ? GL_CLAMP_TO_EDGE
                   : a == kGpuBorder ? GL_CLAMP_TO_BORDER
                   : a == kGpuMirror ? GL_MIRRORED_REPEAT
                                     : GL_REPEAT);
    };
    gl_.glSamplerParameteri(samplers_[i], GL_TEXTURE_MIN_FILTER, min);
    gl_.glSamplerParameteri(samplers_[i], GL_TEXTURE_MAG_FILTER,
                            st[size_t(GpuStageState::MagFilter)] == kGpuFilterLinear ? GL_LINEAR
                                                                                     : GL_NEAREST);
    gl_.glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_S, wrap(st[size_t(GpuStageState::AddressU)]));
    gl_.glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_T, wrap(st[size_t(GpuStageState::AddressV)]));
    gl_.glSamplerParameterf(samplers_[i], GL_TEXTURE_LOD_BIAS,
                            GpuBitsFloat(st[size_t(GpuStageState::MipLodBias)]));
  }
}

// Everything goes into the one vertex array, vao_, so each stream or index change rewrites its
// pointers. The element buffer binding belongs to that vertex array, so it is bound after vao_.
// The position comes first, with four floats for screen vertices and three otherwise, then diffuse
// and specular as four bytes each, then one or two coordinate pairs.
void GlDevice::BindStream() {
  gl_.glBindVertexArray(vao_);
  if (!stream_) return;
  gl_.glBindBuffer(GL_ARRAY_BUFFER, stream_->Name());
  if (indices_) gl_.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_->Name());
  const GLsizei stride = GpuVertexStride(layout_);
  const bool screen = layout_ == GpuVertexLayout::Screen;
  // Example: a screen vertex's position takes 16 bytes, so diffuse sits at 16, specular at 20 and
  // the first pair at 24; otherwise they sit at 12, 16 and 20.
  const size_t colours = screen ? 16 : 12;
  auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
  for (GLuint i = 0; i < 4; ++i) gl_.glEnableVertexAttribArray(i);
  gl_.glVertexAttribPointer(0, screen ? 4 : 3, GL_FLOAT, GL_FALSE, stride, at(0));
  // A size of GL_BGRA reads the four bytes in B, G, R, A order and hands the shader r, g, b, a,
  // which is the memory order of a 0xAARRGGBB word on a little-endian machine.
  gl_.glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(colours));
  gl_.glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(colours + 4));
  gl_.glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, at(colours + 8));
  if (layout_ == GpuVertexLayout::TwoTextures) {
    gl_.glEnableVertexAttribArray(4);
    gl_.glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, at(colours + 16));
  } else {
    gl_.glDisableVertexAttribArray(4);
    // Without a second set, attribute 4 reads the constant (0, 0) instead of bytes past the
    // vertex.
    gl_.glVertexAttrib2f(4, 0.0f, 0.0f);
  }
}

// The context is made current and the target bound before any state is set. The program is chosen
// after the fixed states, and both read states_. Returns false, so nothing is drawn, when there is
// no vertex buffer or the needed program cannot be built.
bool GlDevice::Prepare() {
  if (!stream_) return false;
  SDL_GL_MakeCurrent(window_, context_);
  if (chooseTarget_) ChooseTarget();
  gl_.glBindFramebuffer(GL_FRAMEBUFFER, target_);
  // GL counts viewport y from the bottom, the layer from the top. Example: on a back buffer 600
  // high, a viewport at y 100 that is 200 high starts at GL y 600 - 100 - 200 = 300.
  gl_.glViewport(viewport_[0], params_.height - viewport_[1] - viewport_[3], viewport_[2],
                 viewport_[3]);
  if (stateDirty_) ApplyFixedStates();
  if (streamDirty_) BindStream();
  streamDirty_ = false;
  const auto s = [&](GpuState st) { return states_[size_t(st)]; };
  const Program* program = ProgramFor(CurrentKey());
  if (!program) return false;
  const Program& p = *program;
  gl_.glUseProgram(p.name);
  // Product order: transform 0, then 1, then 2.
  if (matrixDirty_) {
    float wv[16];
    Multiply(transforms_[0], transforms_[1], wv);
    Multiply(wv, transforms_[2], combined_);
    matrixDirty_ = false;
  }
  // GL_TRUE transposes on upload, because combined_ is row-major and the vertex program multiplies
  // a row vector by the matrix.
  gl_.glUniformMatrix4fv(p.matrix, 1, GL_TRUE, combined_);
  gl_.glUniform1i(p.screen, layout_ == GpuVertexLayout::Screen ? 1 : 0);
  // The target uniform is the viewport's size, so screen vertices map across the viewport and the
  // half-pixel shift is a fraction of it.
  gl_.glUniform2f(p.target, float(viewport_[2]), float(viewport_[3]));
  gl_.glUniform1i(p.fogMode, FogMode());
  gl_.glUniform2f(p.fogRange, GpuBitsFloat(s(GpuState::FogStart)),
                  GpuBitsFloat(s(GpuState::FogEnd)));
  const uint32_t fc = s(GpuState::FogColour);
  // Colours arrive as 0xAARRGGBB; the fog colour's alpha is not used and is sent as 1.
  gl_.glUniform4f(p.fogColour, float((fc >> 16) & 0xFF) / 255.0f, float((fc >> 8) & 0xFF) / 255.0f,
                  float(fc & 0xFF) / 255.0f, 1.0f);
  const uint32_t tf = s(GpuState::TextureFactor);
  gl_.glUniform4f(p.factor, float((tf >> 16) & 0xFF) / 255.0f, float((tf >> 8) & 0xFF) / 255.0f,
                  float(tf & 0xFF) / 255.0f, float(tf >> 24) / 255.0f);
  // Only the low byte counts. The program compares it with alpha scaled to 0..255 and rounded, so
  // with greater-equal a reference of 128 passes an alpha of 0.5 (floor(127.5 + 0.5) = 128).
  gl_.glUniform1f(p.alphaRef, float(s(GpuState::AlphaRef) & 0xFF));
  // Units 0 and 1 are bound at every draw, because the ramp pass binds other textures and samplers
  // to them.
  for (int32_t i = 0; i < kGpuSampledStages; ++i) {
    gl_.glActiveTexture(GL_TEXTURE0 + GLenum(i));
    gl_.glBindTexture(GL_TEXTURE_2D, textures_[i] ? textures_[i]->Name() : 0);
    gl_.glBindSampler(GLuint(i), samplers_[i]);
  }
  gl_.glUniform1i(p.tex0, 0);
  gl_.glUniform1i(p.tex1, 1);
  // Cleared only here, once every state it covers has been applied; an early return leaves it set,
  // so the next draw applies them again.
  stateDirty_ = false;
  return true;
}

// 0 with fog off. 1 for a linear table mode, worked out per pixel. 2 for linear vertex fog, worked
// out per vertex from depth. 3 for any other vertex mode, taking the factor from the specular
// alpha. The vertex and fragment programs use the same numbers.
int32_t GlDevice::FogMode() const {
  const auto s = [&](GpuState st) { return states_[size_t(st)]; };
  if (!s(GpuState::FogEnable)) return 0;
  return s(GpuState::FogTableMode) == kGpuFogLinear    ? 1
         : s(GpuState::FogVertexMode) == kGpuFogLinear ? 2
                                                       : 3;
}

// A depth-only draw without an alpha test gets the single program that writes nothing, whatever
// the other states are. With an alpha test the full key is kept, because the discard still needs
// alpha.
FragmentKey GlDevice::CurrentKey() const {
  const auto s = [&](GpuState st) { return states_[size_t(st)]; };
  FragmentKey k;
  const uint32_t func = s(GpuState::AlphaFunc);
  // Functions from kGpuNever up to, but not including, kGpuAlways turn the test on; any other
  // value leaves alphaFunc at its no-test default.
  const bool alphaTest = s(GpuState::AlphaTestEnable) && func >= kGpuNever && func < kGpuAlways;
  if (s(GpuState::DepthOnly) && !alphaTest) {
    k.depthOnly = 1;
    return k;
  }
  k.flat = s(GpuState::ShadeMode) == kGpuShadeFlat ? 1 : 0;
  // Stops at the first disabled stage, so stages count from 0 without gaps and any stage after the
  // gap is ignored.
  for (int32_t i = 0; i < kGpuSampledStages; ++i) {
    const auto& st = stages_[i];
    if (st[size_t(GpuStageState::ColourOp)] == kGpuOpDisable) break;
    FragmentKey::StageKey& sk = k.stage[i];
    sk.cop = OpKey(st[size_t(GpuStageState::ColourOp)]);
    sk.ca1 = ArgKey(st[size_t(GpuStageState::ColourArg1)]);
    sk.ca2 = ArgKey(st[size_t(GpuStageState::ColourArg2)]);
    sk.aop = OpKey(st[size_t(GpuStageState::AlphaOp)]);
    // With the alpha op disabled the alpha arguments stay 0, so keys that differ only in unused
    // arguments share a program.
    if (sk.aop != kGpuOpDisable) {
      sk.aa1 = ArgKey(st[size_t(GpuStageState::AlphaArg1)]);
      sk.aa2 = ArgKey(st[size_t(GpuStageState::AlphaArg2)]);
    }
    sk.hasTex = textures_[i] ? 1 : 0;
    // Only the low bit selects a coordinate set, since there are two. Without a texture it is
    // zero, because it is not read.
    sk.coordSet = sk.hasTex ? uint8_t(st[size_t(GpuStageState::TexCoordIndex)] & 1) : 0;
    k.stages = uint8_t(i + 1);
  }
  k.specular = s(GpuState::SpecularEnable) ? 1 : 0;
  if (alphaTest) k.alphaFunc = uint8_t(func);
  k.fog = uint8_t(FogMode());
  return k;
}

// Programs are built on the first draw with a new key and kept for the device's life; a failed
// build is not stored, so the next draw with that key tries again. The pointer returned stays
// valid across later inserts, since unordered_map keeps its elements in place.
const Program* GlDevice::ProgramFor(const FragmentKey& key) {
  const uint64_t packed = key.Packed();
  auto found = programs_.find(packed);
  if (found != programs_.end()) return &found->second;
  Program p;
  if (!BuildProgram(gl_, key, p, nullptr)) return nullptr;
  return &programs_.emplace(packed, p).first->second;
}

// GL clears obey the colour, depth and stencil write masks, so each is opened for the clear.
// stateDirty_ makes the next draw restore the layer's own masks.
void GlDevice::Clear(uint32_t flags, uint32_t colour, float depth, uint32_t stencil) {
  SDL_GL_MakeCurrent(window_, context_);
  if (chooseTarget_) ChooseTarget();
  gl_.glBindFramebuffer(GL_FRAMEBUFFER, target_);
  GLbitfield mask = 0;
  if (flags & kGpuClearColour) {
    gl_.glClearColor(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                     float(colour & 0xFF) / 255.0f, float(colour >> 24) / 255.0f);
    gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & kGpuClearDepth) {
    gl_.glClearDepth(depth);
    gl_.glDepthMask(GL_TRUE);  // clearing ignores the depth-write state
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & kGpuClearStencil) {
    gl_.glClearStencil(GLint(stencil));
    gl_.glStencilMask(0xFFFFFFFFu);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  // glClear ignores the viewport, so the whole target is cleared.
  if (mask) gl_.glClear(mask);
  stateDirty_ = true;
}

// Only triangle lists with 16-bit indices are drawn; the minimum index and vertex count are not
// needed. startIndex becomes a byte offset, so index 30 starts at byte 60.
void GlDevice::DrawIndexed(int32_t, int32_t, int32_t startIndex, int32_t primitiveCount) {
  if (primitiveCount <= 0 || !indices_ || !Prepare()) return;
  gl_.glDrawElementsBaseVertex(GL_TRIANGLES, primitiveCount * 3, GL_UNSIGNED_SHORT,
                               reinterpret_cast<const void*>(size_t(startIndex) * 2), baseVertex_);
}

// Primitive counts become vertex counts: n points, n + 1 vertices for a line strip, 3n for
// triangles; other types draw nothing.
void GlDevice::Draw(GpuPrimitive type, int32_t startVertex, int32_t primitiveCount) {
  if (primitiveCount <= 0 || !Prepare()) return;
  switch (type) {
    case GpuPrimitive::PointList: gl_.glDrawArrays(GL_POINTS, startVertex, primitiveCount); break;
    case GpuPrimitive::LineStrip:
      gl_.glDrawArrays(GL_LINE_STRIP, startVertex, primitiveCount + 1);
      break;
    case GpuPrimitive::TriangleList:
      gl_.glDrawArrays(GL_TRIANGLES, startVertex, primitiveCount * 3);
      break;
  }
}

// Null means the identity, and a non-null ramp must hold 256 entries. Any entry that differs from
// its index turns the ramp pass on. The target is chosen again only after the next Present, so a
// change takes effect from the following frame.
void GlDevice::SetGammaRamp(const uint8_t* ramp) {
  uint8_t table[256];
  rampOn_ = false;
  for (int i = 0; i < 256; ++i) {
    table[i] = ramp ? ramp[i] : uint8_t(i);
    rampOn_ = rampOn_ || table[i] != i;
  }
  SDL_GL_MakeCurrent(window_, context_);
  gl_.glBindTexture(GL_TEXTURE_2D, rampTexture_);
  gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // A 256x1 texture with one byte per entry, hence the unpack alignment of 1.
  gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 256, 1, 0, GL_RED, GL_UNSIGNED_BYTE, table);
}

// Draws the picture into the window through the ramp; the states it
// changes are set again before the next draw.
void GlDevice::PresentThroughRamp(int width, int height) {
  gl_.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  gl_.glViewport(0, 0, width, height);
  gl_.glDisable(GL_DEPTH_TEST);
  gl_.glDisable(GL_BLEND);
  gl_.glDisable(GL_CULL_FACE);
  gl_.glDisable(GL_STENCIL_TEST);
  gl_.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl_.glUseProgram(present_.name);
  gl_.glActiveTexture(GL_TEXTURE0);
  gl_.glBindTexture(GL_TEXTURE_2D, colour_);
  // Sampler 0 is unbound so that the colour texture's own linear filtering applies, not a stage's
  // sampler.
  gl_.glBindSampler(0, 0);
  gl_.glActiveTexture(GL_TEXTURE1);
  gl_.glBindTexture(GL_TEXTURE_2D, rampTexture_);
  gl_.glBindSampler(1, 0);
  gl_.glUniform1i(present_.frame, 0);
  gl_.glUniform1i(present_.ramp, 1);
  gl_.glBindVertexArray(presentVao_);
  // Corners (0,0), (2,0) and (0,2) become positions (-1,-1), (3,-1) and (-1,3): one triangle that
  // covers the whole window after clipping.
  gl_.glDrawArrays(GL_TRIANGLES, 0, 3);
  // streamDirty_ too, because presentVao_ has replaced vao_ as the bound vertex array.
  stateDirty_ = streamDirty_ = true;
}

GpuResult GlDevice::Present() {
  SDL_GL_MakeCurrent(window_, context_);
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (target_ == 0) {
    // Drawn straight into the window: nothing to copy.
  } else if (rampOn_) {
    PresentThroughRamp(w, h);
  } else {
    gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    gl_.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The blit scales the back-buffer size to the drawable size with linear filtering; both
    // framebuffers count rows from the bottom, so nothing is flipped.
    gl_.glBlitFramebuffer(0, 0, params_.width, params_.height, 0, 0, w, h, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
  }
  SDL_GL_SwapWindow(window_);
  gl_.glBindFramebuffer(GL_FRAMEBUFFER, target_);
  // Rebinding the frame's target above keeps the shown frame readable by ReadBackBuffer until the
  // next drawing chooses again.
  chooseTarget_ = true;
  return GpuResult::Ok;
}

// Reads the frame's target, window or off-screen, at the back-buffer size; four bytes a pixel with
// no row padding, so the pitch is width × 4.
bool GlDevice::ReadBackBuffer(GpuImage& image) {
  SDL_GL_MakeCurrent(window_, context_);
  const int32_t w = params_.width, h = params_.height;
  image.width = w, image.height = h, image.pitch = w * 4, image.format = GpuFormat::X8R8G8B8;
  image.pixels.reset(new uint8_t[size_t(w) * size_t(h) * 4]);
  gl_.glBindFramebuffer(GL_FRAMEBUFFER, target_);
  // A pack alignment of 4 matches rows of four-byte pixels, so rows are packed without gaps.
  gl_.glPixelStorei(GL_PACK_ALIGNMENT, 4);
  gl_.glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, image.pixels.get());
  // GL hands the bottom row first; the layer's images start at the top.
  const size_t rowBytes = size_t(w) * 4;
  std::vector<uint8_t> row(rowBytes);
  // Swaps rows in pairs from both ends; the middle row of an odd height stays. Example: a height
  // of 5 swaps rows 0 and 4, then 1 and 3.
  for (int32_t y = 0; y < h / 2; ++y) {
    uint8_t* top = image.pixels.get() + size_t(y) * rowBytes;
    uint8_t* bottom = image.pixels.get() + size_t(h - 1 - y) * rowBytes;
    std::memcpy(row.data(), top, rowBytes);
    std::memcpy(top, bottom, rowBytes);
    std::memcpy(bottom, row.data(), rowBytes);
  }
  return true;
}

// Takes only a full-size image of four-byte pixels. Its pitch may include padding, and its rows
// are copied bottom-first into a tight buffer for GL. The picture always goes into the off-screen
// colour texture, and also into the window when the window is this frame's target.
bool GlDevice::WriteBackBuffer(const GpuImage& image) {
  if (image.width != params_.width || image.height != params_.height || !image.pixels ||
      GpuFormatBytes(image.format) != 4)
    return false;
  SDL_GL_MakeCurrent(window_, context_);
  // The target is chosen first, so the copy below goes where this frame will be drawn.
  if (chooseTarget_) ChooseTarget();
  const int32_t w = image.width, h = image.height;
  std::vector<uint8_t> rows(size_t(w) * size_t(h) * 4);
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(rows.data() + size_t(h - 1 - y) * size_t(w) * 4,
                image.pixels.get() + size_t(y) * size_t(image.pitch), size_t(w) * 4);
  gl_.glBindTexture(GL_TEXTURE_2D, colour_);
  gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl_.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                      rows.data());
  if (target_ == 0) {  // this frame is drawn in the window: the picture goes there
    gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    gl_.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Nearest filtering, because both sides have the same size.
    gl_.glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, target_);
  }
  return true;
}

// ---- System ----------------------------------------------------------------------

class GlGpuSystem : public GpuSystem {
 public:
  GlGpuSystem() {
    // With no display at all, SDL's offscreen driver (EGL) gives a GL context
    // without first waiting on window systems that are not there.
    if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER") &&
        !SDL_WasInit(SDL_INIT_VIDEO))
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // If the start fails, started_ stays false and CreateGlGpuSystem gives no system.
    started_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  ~GlGpuSystem() override {
    if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  bool Started() const { return started_; }
  // A negative count from SDL, which signals an error, reads as no adapters.
  int32_t AdapterCount() override { return started_ ? std::max(0, SDL_GetNumVideoDisplays()) : 0; }
  bool GetAdapterIdentifier(int32_t adapter, GpuAdapterIdentifier& out) override {
    if (adapter < 0 || adapter >= AdapterCount()) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    out.driver = std::string("OpenGL on ") + (driver ? driver : "SDL");
    // A display has no name a player would know it by (the window system's
    // are connector names): the set-up dialog names it in its language.
    out.description.clear();
    return true;
  }
  // Each of the display's sizes at both depths: the layer draws into its own
  // target, so either depth can be shown. A display that lists no real size
  // (the offscreen driver) offers the usual ones.
  int32_t ModeCount(int32_t adapter) override { return 2 * int32_t(Sizes(adapter).size()); }
  // Even indices give a size at R5G6B5, odd ones the same size at X8R8G8B8. Example: index 5 is
  // the third size at X8R8G8B8.
  bool GetMode(int32_t adapter, int32_t index, GpuDisplayMode& out) override {
    const std::vector<GpuDisplayMode> sizes = Sizes(adapter);
    if (index < 0 || index >= 2 * int32_t(sizes.size())) return false;
    out = sizes[size_t(index / 2)];
    out.format = index % 2 ? GpuFormat::X8R8G8B8 : GpuFormat::R5G6B5;
    return true;
  }
  bool GetCurrentMode(int32_t adapter, GpuDisplayMode& out) override {
    SDL_DisplayMode m;
    if (adapter < 0 || adapter >= AdapterCount() || SDL_GetDesktopDisplayMode(adapter, &m) != 0)
      return false;
    // A display reporting no size, such as the offscreen driver, is given 1024x768.
    if (m.w <= 0 || m.h <= 0) m.w = 1024, m.h = 768;
    // Sixteen bits a pixel reads as R5G6B5, any other depth as X8R8G8B8.
    out = {m.w, m.h, m.refresh_rate,
           SDL_BITSPERPIXEL(m.format) == 16 ? GpuFormat::R5G6B5 : GpuFormat::X8R8G8B8};
    return true;
  }
  bool CheckDeviceType(int32_t adapter, GpuFormat display, GpuFormat backBuffer, bool) override {
    if (adapter < 0 || adapter >= AdapterCount()) return false;
    // The display and back buffer must both be R5G6B5, both X1R5G5B5 or both X8R8G8B8, or else an
    // X8R8G8B8 display with an A8R8G8B8 back buffer. The last argument is not consulted.
    return (display == backBuffer && (display == GpuFormat::R5G6B5 ||
                                      display == GpuFormat::X1R5G5B5 ||
                                      display == GpuFormat::X8R8G8B8)) ||
           (display == GpuFormat::X8R8G8B8 && backBuffer == GpuFormat::A8R8G8B8);
  }
  bool CheckTextureFormat(int32_t adapter, GpuFormat, GpuFormat texture) override {
    return adapter >= 0 && adapter < AdapterCount() && FormatOf(texture).internal != 0;
  }
  bool GetCaps(int32_t adapter, GpuCaps& c) override {
    if (adapter < 0 || adapter >= AdapterCount()) return false;
    c = GpuCaps{};
    // The texture limit matches CreateTexture's, and only kGpuSampledStages of the blend stages
    // can read textures.
    c.hardwareTransform = c.canRenderWindowed = c.linearMipFilter = c.mipLodBias = true;
    c.anisotropicFilter = false;
    c.vertexFog = c.tableFog = c.wFog = true;
    c.maxTextureWidth = c.maxTextureHeight = 4096;
    c.maxTextureRepeat = 8192;
    c.maxTextureBlendStages = kGpuMaxStages;
    c.maxSimultaneousTextures = kGpuSampledStages;
    c.guardBandLeft = c.guardBandTop = -8192;
    c.guardBandRight = c.guardBandBottom = 8192;
    return true;
  }
  std::unique_ptr<GpuDevice> CreateDevice(int32_t adapter, const GpuPresentParams& params,
                                          std::string* error) override {
    if (!started_ || adapter < 0 || adapter >= AdapterCount() || params.width <= 0 ||
        params.height <= 0) {
      if (error) *error = started_ ? "no such adapter or size" : SDL_GetError();
      return nullptr;
    }
    // Core profile 3.3, double-buffered, with the depth and stencil sizes the off-screen target
    // uses. These are set before the window and context are made, which is when SDL reads them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    RequestFrameBuffers();
    auto* window = static_cast<SDL_Window*>(params.window);
    // A window passed in is used but not owned. Otherwise a hidden window of the back-buffer size
    // is made and destroyed with the device.
    const bool own = window == nullptr;
    if (own)
      window = SDL_CreateWindow("cityrun", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                params.width, params.height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
      if (error) *error = SDL_GetError();
      if (own && window) SDL_DestroyWindow(window);
      return nullptr;
    }
    // A swap interval of 0, so presenting does not wait for the display's refresh.
    SDL_GL_SetSwapInterval(0);
    auto device = std::make_unique<GlDevice>(window, own, context, params);
    // A failed Init destroys the device as the pointer goes out of scope, which deletes the
    // context and any window it owns.
    if (!device->Init(error)) return nullptr;
    return device;
  }

 private:
  // The sizes the display lists, with non-positive ones dropped; the same size at different
  // refresh rates appears more than once. When none remain, four common sizes at 60 Hz are offered
  // instead.
  std::vector<GpuDisplayMode> Sizes(int32_t adapter) {
    std::vector<GpuDisplayMode> out;
    if (adapter < 0 || adapter >= AdapterCount()) return out;
    for (int32_t i = 0; i < SDL_GetNumDisplayModes(adapter); ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(adapter, i, &m) == 0 && m.w > 0 && m.h > 0)
        out.push_back({m.w, m.h, m.refresh_rate, GpuFormat::X8R8G8B8});
    }
    if (out.empty())
      for (auto [w, h] : {std::pair{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}})
        out.push_back({w, h, 60, GpuFormat::X8R8G8B8});
    return out;
  }

  bool started_ = false;
};

}  // namespace

std::unique_ptr<GpuSystem> CreateGlGpuSystem() {
  auto system = std::make_unique<GlGpuSystem>();
  // Null when SDL's video subsystem could not start.
  if (!system->Started()) return nullptr;
  return system;
}

// Asks for the 24-bit depth and 8-bit stencil that ChooseTarget checks the window for before
// drawing straight into it. These take effect only for contexts created afterwards.
void RequestFrameBuffers() {
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

// The registered factory makes a new system at each call, which is null when SDL's video cannot
// start.
void InstallGlGpu() { SetGpuSystemFactory([] { return CreateGlGpuSystem(); }); }

}  // namespace platform
