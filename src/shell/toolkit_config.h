#pragma once
// Read by the toolkit's header (IMGUI_USER_CONFIG): its checks stay on in every build, as they
// are in the toolkit's library, so a broken rule (an unbalanced push, an id misuse) stops the
// program where it happened, in tests and end-to-end runs too.
#include <cstdio>
#include <cstdlib>

#define IM_ASSERT(_EXPR)                                                                              \
    ((_EXPR) ? (void)0                                                                               \
             : (std::fprintf(stderr, "toolkit check failed: %s (%s:%d)\n", #_EXPR, __FILE__, __LINE__), \
                std::abort()))
