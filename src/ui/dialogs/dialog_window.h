#pragma once
// The window of the one open dialog.
#include <vector>

#include "model/action.h"
#include "model/config.h"
#include "model/dialog.h"
#include "model/repo_tab.h"

namespace quorvane {

// The modal layer at the root of a frame: a backdrop of kModalDim over the whole window, so that
// nothing behind can be used, and a frame centred in front of it holding what is drawn between
// begin (when it returns true) and end. `keep` false closes the layer; a layer whose owner went
// away between frames is closed with close_modal_layer, or its backdrop would stay.
bool begin_modal_layer(const char* id, float min_width, float margin);
void end_modal_layer(bool keep);
void close_modal_layer(const char* id);
// False while a modal layer of this frame is still appearing: its window not yet shown (the
// toolkit hides a window that sizes itself for its first frames) or its backdrop still fading in.
bool modal_layer_settled();

// Draws the dialog for one frame; true keeps it open. On confirmation the dialog appends its Actions.
// A kind that needs a repository closes at once without one; Escape closes any dialog.
bool show_dialog(Dialog& dialog, RepoTab* active_tab, Config& config, std::vector<Action>& actions);

}  // namespace quorvane
