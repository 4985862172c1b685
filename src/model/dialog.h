#pragma once
// The one open modal dialog: thirty kinds, each with its own form state. A kind's position in the
// variant is its kind number.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/args.h"
#include "engine/refs.h"
#include "engine/status.h"
#include "model/account_editor.h"
#include "model/box.h"
#include "model/config.h"

namespace quorvane {

struct Action;
struct RepoTab;

// A choice remembered in the configuration; Unset: not chosen yet (taken from the configuration
// on the form's first draw).
enum class RememberedChoice : std::uint8_t { Off, On, Unset };

// One file of the Discard dialog's list.
struct DiscardEntry {
    StatusEntry entry;
    bool chosen = false;

    bool operator==(const DiscardEntry&) const = default;
};

struct Dialog {
    struct Pull {
        std::string remote;
        std::string remote_branch;
        std::string local_branch;
        bool log = false;
        bool no_ff = false;
        bool rebase = false;
        RememberedChoice commit_now = RememberedChoice::Unset;  // pull_commit
    };
    struct Push {
        std::string remote;
        std::string listed_remote;  // the remote for which branches was built
        std::vector<PushBranchItem> branches;
        bool force = false;
        RememberedChoice push_tags = RememberedChoice::Unset;  // push_tags
    };
    struct Fetch {
        std::string remote;
        bool all_remotes = true;
        RememberedChoice prune = RememberedChoice::Unset;  // fetch_prune
        RememberedChoice tags = RememberedChoice::Unset;   // fetch_tags
    };
    struct Branch {
        std::string new_name;
        std::string start_commit;
        std::vector<DeleteBranchItem> delete_list;
        enum class Tab : std::uint8_t { NewBranch, DeleteBranches };
        Tab tab = Tab::NewBranch;
        bool from_other_commit = false;
        bool switch_to_new = true;
        bool force_delete = false;
    };
    struct RenameBranch {
        std::string old_name;
        std::string new_name;
    };
    struct Merge {
        std::string target;
        bool commit_now = true;
        bool log = false;
        bool no_ff = false;
    };
    struct Rebase {
        std::string target;
    };
    struct CheckoutCommit {
        std::string commit;
        bool warn_detached = true;
        bool force = false;
    };
    struct TrackRemoteBranch {
        std::string remote_branch;
        std::string local_name;
        bool track = true;
    };
    struct Stash {
        std::string message;
        bool keep_index = false;
        bool include_untracked = false;
    };
    struct ApplyStash {
        std::string stash_ref;
        std::string description;
        bool pop = false;
        bool restore_index = false;
    };
    struct Discard {
        std::vector<DiscardEntry> entries;
        enum class Tab : std::uint8_t { ChooseFiles, ResetEverything };
        Tab tab = Tab::ChooseFiles;
        bool include_staged = false;
    };
    struct Tag {
        std::string name;
        std::string commit;
        std::string remote;
        std::string message;
        std::string remove_name;
        enum class Tab : std::uint8_t { NewTag, RemoveTag };
        Tab tab = Tab::NewTag;
        bool from_other_commit = false;
        bool push_to_remote = false;
        bool force = false;
        bool lightweight = false;
        bool remove_everywhere = false;
    };
    struct ResetBranch {
        std::string commit;
        ResetMode mode = ResetMode::Mixed;
    };
    struct RevertOrCherryPick {
        std::string commit;
        bool is_merge = false;
        bool cherry_pick = false;
    };
    struct IgnoreFiles {
        std::string pattern;
        std::vector<std::string> candidates;
    };
    struct EditRemote {
        std::string name;
        std::string url;
        std::optional<std::string> old_name;  // none: a new remote is added
    };
    struct GitFlow {
        std::string production;
        std::string develop;
        std::string feature_prefix;
        std::string release_prefix;
        std::string hotfix_prefix;
        std::string new_name;
        bool initialized = false;
        GitFlowKind new_kind = GitFlowKind::Feature;
    };
    struct Options {
        std::string user_name;
        std::string user_email;
        std::string initial_user_name;
        std::string initial_user_email;
        // The configuration as the form's first draw found it: the form edits the live one, and
        // Cancel or Escape puts the edited settings back.
        std::optional<Config> config_before = std::nullopt;
    };
    struct RepositorySettings {
        std::string user_name;
        std::string user_email;
        std::string initial_user_name;
        std::string initial_user_email;
        bool initial_use_local = false;
        bool use_local = false;
    };
    // Asks before a destructive Action; its button queues the pending Action.
    struct Confirm {
        std::string title;
        std::string message;
        std::string button;
        Box<Action> pending;
    };
    struct TextViewer {
        std::string title;
        std::string text;
    };
    struct Message {
        std::string title;
        std::string text;
    };
    struct About {};
    struct AccountEditor {
        Box<AccountEditorState> editor;
    };
    struct Accounts {
        std::optional<AccountRemoval> removal;
    };
    struct CheckoutRef {
        std::string target;
    };
    struct AddSubmodule {
        std::string url;
        std::string path;
    };
    struct NewWorktree {
        std::string existing_branch;
        std::string new_branch;
        std::string folder;
        std::string suggested_folder;
        bool new_branch_mode = false;
        bool open_in_new_tab = true;
    };
    struct SshKeys {};

    // Kinds 0 to 29, in this order.
    using Kind = std::variant<Pull, Push, Fetch, Branch, RenameBranch, Merge, Rebase, CheckoutCommit,
                              TrackRemoteBranch, Stash, ApplyStash, Discard, Tag, ResetBranch, RevertOrCherryPick,
                              IgnoreFiles, EditRemote, GitFlow, Options, RepositorySettings, Confirm, TextViewer,
                              Message, About, AccountEditor, Accounts, CheckoutRef, AddSubmodule, NewWorktree, SshKeys>;
    Kind kind;

    template <class T>
        requires IsKindOf<std::remove_cvref_t<T>, Kind>::value
    Dialog(T&& value) : kind(std::in_place_type<std::remove_cvref_t<T>>, std::forward<T>(value)) {}
    Dialog() : kind(About{}) {}
    // Compiled once, in action.cpp, as the Action's are.
    Dialog(const Dialog& other);
    Dialog(Dialog&& other) noexcept;
    Dialog& operator=(const Dialog& other);
    Dialog& operator=(Dialog&& other) noexcept;
    ~Dialog();

    std::size_t index() const { return kind.index(); }
};

static_assert(std::variant_size_v<Dialog::Kind> == 30);

// A deep copy of a dialog of any kind (a confirmation's pending Action included).
Dialog clone_dialog(const Dialog& dialog);

}  // namespace quorvane
