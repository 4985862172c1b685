/*
 * Holds the fixed table that ties each interface font name to a Windows face and weight; both
 * lookups scan it, so its names alone decide what counts as a GDI font.
 */
#include "paint/text/gdi.h"

#include "paint/text/gdi_ink.h"

namespace quorvane::paint {

namespace {

constexpr GdiFace gdi_faces[] = {
    {"ui", L"Segoe UI", 400},
    {"ui-bold", L"Segoe UI", 700},
    {"code", L"Consolas", 400},
};

}  // namespace

const GdiFace* find_gdi_face(std::string_view name) {
    for (const GdiFace& f : gdi_faces)
        if (f.name == name) return &f;
    return nullptr;
}

bool is_gdi_font(std::string_view name) { return find_gdi_face(name) != nullptr; }

}  // namespace quorvane::paint
