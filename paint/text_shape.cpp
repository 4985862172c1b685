// Text shapes until text layout provides them: placed, never drawn.

#include "paint/tessellator.h"

namespace quorvane::paint {

void scale_and_translate_text(Shape::Text& text, const ShapeTransform& t) { text.pos = t.apply(text.pos); }

Rect text_shape_rect(const Shape::Text& text) { return Rect{text.pos, text.pos}; }

void emit_text(Tessellator&, const Shape::Text&, Mesh&) {}

}  // namespace quorvane::paint
