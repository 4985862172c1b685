#pragma once
// The layout of the painter's vertex buffer: kept in a vertex array object where the context has
// them, otherwise declared again at every bind.
#include <optional>
#include <string_view>
#include <vector>

#include "paint/gl/gl_functions.h"

namespace quorvane::paint::gl {

struct VertexAttribute {
    GLuint location = 0;
    GLint components = 0;
    GLenum component_type = kFloat;
    bool normalised = false;
    GLsizei stride = 0;
    GLint offset = 0;
};

// Whether a context of this GL_VERSION text and these extensions has vertex array objects.
bool supports_vertex_arrays(std::string_view version_text,
                            const std::set<std::string, std::less<>>& extensions);
bool supports_vertex_arrays(const GlContext& gl);

class VertexArray {
public:
    VertexArray() = default;
    // Stops the program when GL gives no vertex array name.
    VertexArray(const GlContext& gl, GLuint buffer, std::vector<VertexAttribute> attributes);

    void bind(const GlContext& gl) const;
    void unbind(const GlContext& gl) const;

    bool has_vao() const { return vao_.has_value(); }
    const std::vector<VertexAttribute>& attributes() const { return attributes_; }

private:
    void declare(const GlContext& gl) const;

    std::vector<VertexAttribute> attributes_;
    GLuint buffer_ = 0;
    std::optional<GLuint> vao_;
};

}  // namespace quorvane::paint::gl
