#pragma once
// The one open modal dialog. Only the kinds that the application core, the toolbar, the sidebar
// and the shortcuts build directly are here; the dialogs with forms of their own join this union
// with the dialog window.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/box.h"
#include "remote/account.h"

namespace quorvane {

struct Action;
struct RepoTab;

struct Dialog {
    // Asks before a destructive Action; its button queues the pending Action.
    struct Confirm {
        std::string title;
        std::string message;
        std::string button;
        Box<Action> pending;
    };
    struct Message {
        std::string title;
        std::string text;
    };
    struct TextViewer {
        std::string title;
        std::string text;
    };
    struct Fetch {
        std::string remote;
        bool all_remotes = true;
        std::uint8_t prune = 2;  // 2: take the configuration's setting
        std::uint8_t tags = 2;
    };
    struct Merge {
        std::string target;
        bool commit_now = true;
        bool log = false;
        bool no_ff = false;
    };
    struct Stash {
        std::string message;
        bool keep_index = false;
        bool include_untracked = false;
    };
    struct Rebase {
        std::string target;
    };
    struct CheckoutCommit {
        std::string commit;
        bool warn_detached = true;
        bool force = false;
    };
    struct CheckoutRef {
        std::string target;
    };
    struct EditRemote {
        std::string name;
        std::string url;
        std::optional<std::string> old_name;
    };
    struct About {};
    // The account editor; its form state comes with the accounts window.
    struct AccountEditor {
        std::optional<Account> account;
    };
    struct Accounts {
        std::optional<std::string> selected;  // AccountKey
    };

    using Kind = std::variant<Confirm, Message, TextViewer, Fetch, Merge, Stash, Rebase, CheckoutCommit, CheckoutRef,
                              EditRemote, About, AccountEditor, Accounts>;
    Kind kind;

    template <class T>
        requires std::is_constructible_v<Kind, T&&>
    Dialog(T&& value) : kind(std::forward<T>(value)) {}
    Dialog() : kind(About{}) {}
};

// A deep copy of a dialog of any kind (a confirmation's pending Action included).
Dialog clone_dialog(const Dialog& dialog);

// The preferred remote when given; else the remote of the current branch's upstream; else
// "origin" when it exists; else the first remote; else the empty text.
std::string choose_default_remote(const RepoTab& tab, const std::optional<std::string>& preferred);

}  // namespace quorvane
