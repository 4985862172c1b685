/*
 * Checks the exact GL calls that a VertexArray makes, with and without vertex array objects. A
 * context filled with recording functions appends one line of text per call to a shared log, and
 * the tests compare that log with the expected sequence. The version and extensions given to the
 * context decide which of the two paths is taken. The log outlives a test, so it has to be cleared
 * before each stretch that is compared.
 */
#include "paint/gl/vao.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane::paint::gl {
namespace {

// A GL table that only records the vertex-layout calls made through it.
std::vector<std::string>& calls() {
    static std::vector<std::string> list;
    return list;
}

// The lambdas capture nothing and reach the log through calls(). Only the entries needed for
// vertex layout are set here.
GlContext recording_context(const char* version, std::set<std::string, std::less<>> extensions) {
    GlContext gl;
    gl.version_text = version;
    gl.extensions = std::move(extensions);
    gl.fn.glBindBuffer = [](GLenum target, GLuint buffer) {
        calls().push_back("bind buffer " + std::to_string(target) + " " + std::to_string(buffer));
    };
    gl.fn.glVertexAttribPointer = [](GLuint location, GLint n, GLenum, GLboolean, GLsizei stride, const void* offset) {
        // The attribute offset travels as a pointer in GL, so it is turned back into an integer to
        // be logged as a plain number such as 8.
        calls().push_back("pointer " + std::to_string(location) + " " + std::to_string(n) + " " + std::to_string(stride) +
                          " " + std::to_string(reinterpret_cast<std::uintptr_t>(offset)));
    };
    gl.fn.glEnableVertexAttribArray = [](GLuint location) { calls().push_back("enable " + std::to_string(location)); };
    gl.fn.glDisableVertexAttribArray = [](GLuint location) { calls().push_back("disable " + std::to_string(location)); };
    gl.fn.glGenVertexArrays = [](GLsizei, GLuint* names) {
        calls().push_back("gen vao");
        // The fixed name 9 makes later binds recognisable in the log.
        names[0] = 9;
    };
    gl.fn.glBindVertexArray = [](GLuint name) { calls().push_back("bind vao " + std::to_string(name)); };
    return gl;
}

// One vertex takes 20 bytes: two floats at 0, two floats at 8 and four bytes at 16. Locations 3, 5
// and 7 differ from the indices 0 to 2, so mixing the two up would show in the log.
const std::vector<VertexAttribute> kPainterLayout = {
    {3, 2, kFloat, false, 20, 0}, {5, 2, kFloat, false, 20, 8}, {7, 4, kUnsignedByte, false, 20, 16}};

TEST(VertexArray, WithoutVaoDeclaresAtEveryBindAndDisablesTheThreeAttributes) {
    GlContext gl = recording_context("2.1", {});
    calls().clear();
    VertexArray va(gl, 42, kPainterLayout);
    EXPECT_FALSE(va.has_vao());
    // Without a vertex array object construction makes no calls; the layout is declared by bind.
    EXPECT_TRUE(calls().empty());
    va.bind(gl);
    std::vector<std::string> bound = {"bind buffer 34962 42", "pointer 3 2 20 0", "enable 3", "pointer 5 2 20 8",
                                      "enable 5", "pointer 7 4 20 16", "enable 7"};
    EXPECT_EQ(calls(), bound);
    calls().clear();
    va.unbind(gl);
    EXPECT_EQ(calls(), (std::vector<std::string>{"bind buffer 34962 0", "disable 3", "disable 5", "disable 7"}));
}

TEST(VertexArray, WithVaoDeclaresOnceAndBindsByName) {
    GlContext gl = recording_context("2.1 Mesa", {"GL_ARB_vertex_array_object"});
    calls().clear();
    VertexArray va(gl, 42, kPainterLayout);
    EXPECT_TRUE(va.has_vao());
    // The buffer is bound while vertex array 9 is bound, because each pointer call stores the
    // current buffer in it. Binding 0 last keeps later layout calls from changing it.
    std::vector<std::string> made = {"gen vao",  "bind vao 9",       "bind buffer 34962 42", "pointer 3 2 20 0",
                                     "enable 3", "pointer 5 2 20 8", "enable 5",             "pointer 7 4 20 16",
                                     "enable 7", "bind vao 0"};
    EXPECT_EQ(calls(), made);
    calls().clear();
    va.bind(gl);
    va.unbind(gl);
    EXPECT_EQ(calls(), (std::vector<std::string>{"bind vao 9", "bind vao 0"}));
}

}  // namespace
}  // namespace quorvane::paint::gl
