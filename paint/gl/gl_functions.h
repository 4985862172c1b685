/*
 * Declares the GL types, enum values and function pointers that the painter needs, without
 * including a system GL header. Two macro lists hold each entry point's name, return type and
 * parameters; GlFunctions expands them into pointer members, and load_gl_context expands them
 * again to fill those members, so a new entry point is added in one list alone. The result is
 * shared as a GlContext, which joins the table to the context's version and extension names.
 * Callers choose between GL features by testing optional pointers, the version or has_extension.
 */
#pragma once
// The GL entry points the painter uses, filled once from the shell's loader (any function that maps
// a GL name to its address), with the context's version and extension names beside them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace quorvane::paint::gl {

using GLenum = unsigned int;
using GLuint = unsigned int;
using GLint = int;
using GLsizei = int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLfloat = float;
using GLubyte = unsigned char;

// What glGetError returns once no error is held; take_gl_errors stops at it.
inline constexpr GLenum kNoError = 0;
inline constexpr GLenum kTriangles = 0x0004;
inline constexpr GLenum kOne = 1;
// With kOne for the source this blends premultiplied colours: source + destination * (1 - source
// alpha). A source alpha of 0.25 keeps 0.75 of what was there.
inline constexpr GLenum kOneMinusSrcAlpha = 0x0303;
// Weighs the source by what the destination's alpha leaves uncovered: at a destination alpha of
// 0.75 a quarter of the source is added.
inline constexpr GLenum kOneMinusDstAlpha = 0x0305;
inline constexpr GLenum kCullFace = 0x0B44;
inline constexpr GLenum kDepthTest = 0x0B71;
inline constexpr GLenum kBlend = 0x0BE2;
// The scissor also limits glClear and glBlitFramebuffer. glScissor counts rows from the bottom
// while PixelBox counts them from the top: on a screen 600 high, rows 100 to 150 become y = 450
// with height 50.
inline constexpr GLenum kScissorTest = 0x0C11;
// Each uploaded row is taken to start at a multiple of this many bytes, 4 unless set. RGBA rows of
// bytes always fit that; a row of 5 single bytes would be read as 8.
inline constexpr GLenum kUnpackAlignment = 0x0CF5;
// The same rule for the rows that glReadPixels writes, so it decides how large the receiving
// buffer must be.
inline constexpr GLenum kPackAlignment = 0x0D05;
// Asked with glGetIntegerv: the limit on a texture's width and on its height, each by itself.
inline constexpr GLenum kMaxTextureSize = 0x0D33;
inline constexpr GLenum kTexture2D = 0x0DE1;
inline constexpr GLenum kUnsignedByte = 0x1401;
// As an index type for glDrawElements this is core in desktop GL and from ES 3.0; ES 2.0 needs an
// extension for it.
inline constexpr GLenum kUnsignedInt = 0x1405;
inline constexpr GLenum kFloat = 0x1406;
inline constexpr GLenum kRgba = 0x1908;
inline constexpr GLenum kVendor = 0x1F00;
inline constexpr GLenum kRenderer = 0x1F01;
inline constexpr GLenum kVersion = 0x1F02;
inline constexpr GLenum kExtensions = 0x1F03;
inline constexpr GLenum kNearest = 0x2600;
inline constexpr GLenum kLinear = 0x2601;
// The first word is the filter within a mip level, the last the one between levels. These four are
// valid for kTextureMinFilter alone; magnifying takes kNearest or kLinear. A new texture starts
// with kNearestMipmapLinear, so one given no further levels must have its filter set, or it is
// incomplete and does not sample its picture.
inline constexpr GLenum kNearestMipmapNearest = 0x2700;
inline constexpr GLenum kLinearMipmapNearest = 0x2701;
inline constexpr GLenum kNearestMipmapLinear = 0x2702;
inline constexpr GLenum kLinearMipmapLinear = 0x2703;
inline constexpr GLenum kTextureMagFilter = 0x2800;
inline constexpr GLenum kTextureMinFilter = 0x2801;
inline constexpr GLenum kTextureWrapS = 0x2802;
inline constexpr GLenum kTextureWrapT = 0x2803;
inline constexpr GLenum kRepeat = 0x2901;
inline constexpr GLbitfield kColorBufferBit = 0x4000;
inline constexpr GLenum kArrayBuffer = 0x8892;
// This binding is kept in the bound vertex array object, unlike kArrayBuffer's, so binding another
// vertex array changes which indices are drawn.
inline constexpr GLenum kElementArrayBuffer = 0x8893;
inline constexpr GLenum kStreamDraw = 0x88E0;
inline constexpr GLenum kFragmentShader = 0x8B30;
inline constexpr GLenum kVertexShader = 0x8B31;
inline constexpr GLenum kCompileStatus = 0x8B81;
inline constexpr GLenum kLinkStatus = 0x8B82;
// The length counts the closing null character, and is 0 when there is no log.
inline constexpr GLenum kInfoLogLength = 0x8B84;
inline constexpr GLenum kShadingLanguageVersion = 0x8B8C;
// Known from GL 3.0 and ES 3.0 on; gives the count of names that glGetStringi can be asked for,
// from 0 to count - 1.
inline constexpr GLenum kNumExtensions = 0x821D;
// Unit n is kTexture0 + n for glActiveTexture, but a sampler uniform takes the plain n.
inline constexpr GLenum kTexture0 = 0x84C0;
inline constexpr GLenum kFuncAdd = 0x8006;
// Blend factors from the fragment shader's second colour output, which give each channel its own
// coverage: 0.25 in red with kOneMinusSrc1Color keeps 0.75 of the red already there, whatever
// green and blue do.
inline constexpr GLenum kSrc1Color = 0x88F9;
inline constexpr GLenum kOneMinusSrc1Color = 0x88FA;
// While enabled, colours written to an sRGB target are taken as linear and encoded on the way, and
// blending is done on linear values. This changes the look of edges, not just of flat colours.
inline constexpr GLenum kFramebufferSrgb = 0x8DB9;
// The unsized format of the ES 2.0 sRGB extension, which must be given as both the internal and
// the pixel format. The sized kSrgb8Alpha8 goes with kRgba as the pixel format. Alpha is stored
// linear in both.
inline constexpr GLenum kSrgbAlphaExt = 0x8C42;
inline constexpr GLenum kSrgb8Alpha8 = 0x8C43;
inline constexpr GLenum kRgba8 = 0x8058;
// In ES 2.0 a texture whose sides are not powers of two is complete only with this wrap mode and
// without mip levels.
inline constexpr GLenum kClampToEdge = 0x812F;
inline constexpr GLenum kMirroredRepeat = 0x8370;
// Binding to this target sets both the drawing and the reading framebuffer; kReadFramebuffer and
// kDrawFramebuffer set one each, as glBlitFramebuffer needs to copy between two.
inline constexpr GLenum kFramebuffer = 0x8D40;
inline constexpr GLenum kColorAttachment0 = 0x8CE0;
inline constexpr GLenum kFramebufferComplete = 0x8CD5;
inline constexpr GLenum kReadFramebuffer = 0x8CA8;
inline constexpr GLenum kDrawFramebuffer = 0x8CA9;
// Has the same value as the plain framebuffer binding query, so it also works where there is a
// single binding. Zero means the default framebuffer.
inline constexpr GLenum kDrawFramebufferBinding = 0x8CA6;
inline constexpr GLenum kReadFramebufferBinding = 0x8CAA;
// The bits per channel of the current framebuffer, asked with glGetIntegerv; core profiles dropped
// these three queries.
inline constexpr GLenum kRedBits = 0x0D52;
inline constexpr GLenum kGreenBits = 0x0D53;
inline constexpr GLenum kBlueBits = 0x0D54;

// X(name, return type, parameter list): entry points every context must give.
#define QUORVANE_GL_REQUIRED(X)                                                                   \
    X(glGetString, const GLubyte*, (GLenum))                                                      \
    X(glGetIntegerv, void, (GLenum, GLint*))                                                      \
    X(glGetError, GLenum, ())                                                                     \
    X(glEnable, void, (GLenum))                                                                   \
    X(glDisable, void, (GLenum))                                                                  \
    X(glColorMask, void, (GLboolean, GLboolean, GLboolean, GLboolean))                            \
    X(glBlendEquationSeparate, void, (GLenum, GLenum))                                            \
    X(glBlendFuncSeparate, void, (GLenum, GLenum, GLenum, GLenum))                                \
    X(glViewport, void, (GLint, GLint, GLsizei, GLsizei))                                         \
    X(glScissor, void, (GLint, GLint, GLsizei, GLsizei))                                          \
    X(glClearColor, void, (GLfloat, GLfloat, GLfloat, GLfloat))                                   \
    X(glClear, void, (GLbitfield))                                                                \
    X(glReadPixels, void, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))                \
    X(glPixelStorei, void, (GLenum, GLint))                                                       \
    X(glFinish, void, ())                                                                         \
    X(glUseProgram, void, (GLuint))                                                               \
    X(glUniform2f, void, (GLint, GLfloat, GLfloat))                                               \
    X(glUniform1i, void, (GLint, GLint))                                                          \
    X(glActiveTexture, void, (GLenum))                                                            \
    X(glGenBuffers, void, (GLsizei, GLuint*))                                                     \
    X(glBindBuffer, void, (GLenum, GLuint))                                                       \
    X(glBufferData, void, (GLenum, std::ptrdiff_t, const void*, GLenum))                          \
    X(glDeleteBuffers, void, (GLsizei, const GLuint*))                                            \
    X(glGenTextures, void, (GLsizei, GLuint*))                                                    \
    X(glBindTexture, void, (GLenum, GLuint))                                                      \
    X(glDeleteTextures, void, (GLsizei, const GLuint*))                                           \
    X(glTexParameteri, void, (GLenum, GLenum, GLint))                                             \
    X(glTexImage2D, void,                                                                         \
      (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))               \
    X(glTexSubImage2D, void,                                                                      \
      (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*))               \
    X(glDrawElements, void, (GLenum, GLsizei, GLenum, const void*))                               \
    X(glCreateShader, GLuint, (GLenum))                                                           \
    X(glShaderSource, void, (GLuint, GLsizei, const char* const*, const GLint*))                  \
    X(glCompileShader, void, (GLuint))                                                            \
    X(glGetShaderiv, void, (GLuint, GLenum, GLint*))                                              \
    X(glGetShaderInfoLog, void, (GLuint, GLsizei, GLsizei*, char*))                               \
    X(glDeleteShader, void, (GLuint))                                                             \
    X(glCreateProgram, GLuint, ())                                                                \
    X(glAttachShader, void, (GLuint, GLuint))                                                     \
    X(glDetachShader, void, (GLuint, GLuint))                                                     \
    X(glLinkProgram, void, (GLuint))                                                              \
    X(glGetProgramiv, void, (GLuint, GLenum, GLint*))                                             \
    X(glGetProgramInfoLog, void, (GLuint, GLsizei, GLsizei*, char*))                              \
    X(glDeleteProgram, void, (GLuint))                                                            \
    X(glGetUniformLocation, GLint, (GLuint, const char*))                                         \
    X(glGetAttribLocation, GLint, (GLuint, const char*))                                          \
    X(glVertexAttribPointer, void, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*))      \
    X(glEnableVertexAttribArray, void, (GLuint))                                                  \
    X(glDisableVertexAttribArray, void, (GLuint))

// Entry points that only some contexts give; null when absent.
#define QUORVANE_GL_OPTIONAL(X)                                                                   \
    X(glGetStringi, const GLubyte*, (GLenum, GLuint))                                             \
    X(glGenerateMipmap, void, (GLenum))                                                           \
    X(glGenVertexArrays, void, (GLsizei, GLuint*))                                                \
    X(glBindVertexArray, void, (GLuint))                                                          \
    X(glGenVertexArraysOES, void, (GLsizei, GLuint*))                                             \
    X(glBindVertexArrayOES, void, (GLuint))                                                       \
    X(glGenFramebuffers, void, (GLsizei, GLuint*))                                                \
    X(glBindFramebuffer, void, (GLenum, GLuint))                                                  \
    X(glFramebufferTexture2D, void, (GLenum, GLenum, GLenum, GLuint, GLint))                      \
    X(glCheckFramebufferStatus, GLenum, (GLenum))                                                 \
    X(glDeleteFramebuffers, void, (GLsizei, const GLuint*))                                       \
    X(glBlitFramebuffer, void, (GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum))

// Members carry the GL names themselves, so a call reads fn.glClear(...). Addresses may differ
// between contexts on some platforms, so a table belongs with the context it was loaded from.
struct GlFunctions {
#define QUORVANE_GL_MEMBER(name, ret, params) ret (*name) params = nullptr;
    // These are non-null in a table that load_gl_context returned; those of the optional list must
    // be tested before each use.
    QUORVANE_GL_REQUIRED(QUORVANE_GL_MEMBER)
    QUORVANE_GL_OPTIONAL(QUORVANE_GL_MEMBER)
#undef QUORVANE_GL_MEMBER
};

// Maps a GL function name to its address, or null.
using GlLoader = std::function<void*(const char* name)>;

// The shared handle of one GL context: its entry points and what it says about itself.
struct GlContext {
    GlFunctions fn;
    // Both numbers stay 0 when the text holds no digit, which then counts as older than 3.0.
    int major = 0;  // from GL_VERSION
    int minor = 0;
    std::string version_text;  // GL_VERSION as given
    // The transparent comparison lets has_extension look up a string_view without building a
    // string.
    std::set<std::string, std::less<>> extensions;

    // Matches the whole name with its prefix and case: "GL_EXT_sRGB" is found, "EXT_sRGB" is not.
    bool has_extension(std::string_view name) const { return extensions.find(name) != extensions.end(); }
};

// The major and minor number of a GL_VERSION text: "4.5 (Core Profile) Mesa", "OpenGL ES 3.2 ...".
void parse_gl_version(std::string_view text, int& major, int& minor);

// Fills the table from the loader with the context current. On a missing required entry point
// returns null and sets `error` to a text naming it.
std::shared_ptr<GlContext> load_gl_context(const GlLoader& loader, std::string& error);

// Takes the errors GL holds (a few at most: a lost context may report one for ever); whether
// there was one.
bool take_gl_errors(const GlFunctions& fn);

}  // namespace quorvane::paint::gl
