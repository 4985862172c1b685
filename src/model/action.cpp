/*
 * Builds, copies and wraps the Actions and Dialogs that own each other through Box.
 */
#include "model/action.h"

namespace quorvane {

Action::Action(const Action& other) = default;
Action::Action(Action&& other) noexcept = default;
Action& Action::operator=(const Action& other) = default;
Action& Action::operator=(Action&& other) noexcept = default;
Action::~Action() = default;

Dialog::Dialog(const Dialog& other) = default;
Dialog::Dialog(Dialog&& other) noexcept = default;
Dialog& Dialog::operator=(const Dialog& other) = default;
Dialog& Dialog::operator=(Dialog&& other) noexcept = default;
Dialog::~Dialog() = default;

Action clone_action(const Action& action) { return action; }

Dialog clone_dialog(const Dialog& dialog) { return dialog; }

// The pending Action is moved into the dialog, and the dialog into an OpenDialog Action. The
// caller therefore queues one ordinary Action, and the pending one travels inside it as data
// without being performed here.
Action confirm_action(std::string title, std::string message, std::string button, Action pending) {
    return open_dialog_action(
        Dialog{Dialog::Confirm{std::move(title), std::move(message), std::move(button), Box<Action>(std::move(pending))}});
}

Action open_dialog_action(Dialog dialog) { return Action::OpenDialog{Box<Dialog>(std::move(dialog))}; }

}  // namespace quorvane
