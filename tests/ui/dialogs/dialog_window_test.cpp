/*
 * Draws dialogs in their real window and checks how they close, take the keyboard, size themselves
 * and scroll. A test puts a dialog in the slot with open(), and each further frame passes it to
 * show_dialog, whose false answer empties the slot. Whatever the dialog asks for is collected in
 * actions. Items are found by toolkit id, by sweeping the pointer over a window. The toolkit keeps
 * windows of earlier dialogs in its list, so searches made after several dialogs also ask for the
 * Active flag.
 */
#include "ui/dialogs/dialog_window.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/args.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"
#include "shell/input.h"
#include "fixtures/frame_driver.h"

namespace quorvane {
namespace {

using quorvane::testing::FrameDriver;

// The toolkit name of the common dialog window. Item ids are hashed from the window's id, so this
// must match the name the dialog window is drawn under.
constexpr const char* kLayer = "quorvane-dialog";

// The App's side of the dialog slot: the dialog is drawn every frame and dropped once it closes.
class DialogFrames : public ::testing::Test {
protected:
    // The returned function reads the slot and the tab at each frame, so a test may swap either
    // between frames. With an empty slot it draws nothing.
    std::function<void()> body() {
        return [this] {
            if (dialog && !show_dialog(*dialog, tab, config, actions)) dialog.reset();
        };
    }
    // A dialog that closes in its first frame has already left the slot when this returns.
    void open(Dialog d) {
        dialog = std::move(d);
        frames->frame(body());
        frames->frame(body());  // the frame's size settles after its first frame
    }
    void press_escape() { frames->press_key(ImGuiKey_Escape, body()); }
    static ImGuiWindow* window(const char* name) { return ImGui::FindWindowByName(name); }
    // Where the item of this id lies in the window, found by moving the pointer over the window.
    std::optional<ImVec2> find_item(ImGuiWindow* w, ImGuiID id) {
        // The sweep steps 12 points across and 4 down, so an item smaller than that can be missed.
        // Each step is a full frame, because the hovered id is known only after the items are
        // drawn.
        for (float y = w->Pos.y + 2; y < w->Pos.y + w->Size.y; y += 4)
            for (float x = w->Pos.x + 4; x < w->Pos.x + w->Size.x; x += 12) {
                frames->frame({x, y}, false, body());
                if (ImGui::GetCurrentContext()->HoveredId == id) return ImVec2{x, y};
            }
        return std::nullopt;
    }
    void click_item(const char* window_name, const char* label) {
        ImGuiWindow* w = window(window_name);
        ASSERT_TRUE(w);
        // The window's id is the seed, which fits items placed directly in it. Those in a child
        // window or under a pushed id need that id as the seed instead. The part after "##" is not
        // displayed but does count in the hash.
        const auto at = find_item(w, ImHashStr(label, 0, w->ID));
        ASSERT_TRUE(at) << label;
        frames->click(*at, body());
    }

    // Held by pointer so that a test can replace it with one of another screen size.
    std::unique_ptr<FrameDriver> frames = std::make_unique<FrameDriver>(1200, 700);
    std::optional<Dialog> dialog;
    RepoTab repo = new_repo_tab("/r");
    // Points at the tab above; a test sets it to null to stand for no repository.
    RepoTab* tab = &repo;
    Config config;
    std::vector<Action> actions;
};

// Takes the dialog out of the action that confirm_action returns. The pending SelectCommit is easy
// to recognise by its "abc" when OK releases it.
Dialog confirmation() {
    auto open = confirm_action("Apagar ramo", "O ramo será apagado.", "Apagar", Action::SelectCommit{"abc"});
    return std::move(*std::get<Action::OpenDialog>(open.value).dialog);
}

TEST_F(DialogFrames, ConfirmAppendsItsPendingActionOnlyOnOk) {
    open(confirmation());
    click_item(kLayer, "Cancelar##dialog-cancel");
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(actions.empty());

    open(confirmation());
    click_item(kLayer, "Apagar##dialog-ok");
    EXPECT_FALSE(dialog);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<Action::SelectCommit>(actions[0].value).id, "abc");
    frames->frame(body());
    EXPECT_EQ(actions.size(), 1u);  // once
}

TEST_F(DialogFrames, EscapeClosesWithoutAppending) {
    open(confirmation());
    EXPECT_TRUE(dialog);
    press_escape();
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(actions.empty());

    // Also while a text field has the keyboard focus: a row of the text viewer.
    open(Dialog::TextViewer{"Detalhes", "uma linha\noutra"});
    ImGuiWindow* rows = nullptr;
    // A child window's full name also holds its parent's name and an id, so it is searched by a
    // part of it.
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (std::strstr(w->Name, "text-viewer-rows")) rows = w;
    ASSERT_TRUE(rows);
    // 7 points down is the middle of the first row, whose text line is 14 high.
    frames->click({rows->Pos.x + 10, rows->Pos.y + 7}, body());
    // Without an active field the Escape below would only repeat the plain case above.
    EXPECT_NE(ImGui::GetActiveID(), 0u);
    press_escape();
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(actions.empty());
}

// Typed at once, without a click: the first field of a dialog just opened has the keyboard. Enter
// or keypad Enter then presses OK, when OK is enabled.
TEST_F(DialogFrames, TheFirstFieldTakesTypingAndEnterPressesAnEnabledOk) {
    ImGuiIO& io = ImGui::GetIO();
    const auto press = [&](ImGuiKey key) { frames->press_key(key, body()); };
    const auto branch_dialog = [] {
        Dialog::Branch form;
        form.switch_to_new = false;
        return Dialog{form};
    };
    for (const ImGuiKey enter : {ImGuiKey_Enter, ImGuiKey_KeyPadEnter}) {
        SCOPED_TRACE(enter);
        actions.clear();
        open(branch_dialog());
        press(enter);  // OK is disabled while the name is empty
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(actions.empty());
        // One frame with an empty slot lets the next dialog count as newly opened and take the
        // focus again.
        dialog.reset();
        frames->frame(body());
        open(branch_dialog());
        // Queued characters are delivered in the next frame, to whichever field has the focus;
        // nothing was clicked before.
        io.AddInputCharactersUTF8("novo-ramo");
        frames->frame(body());
        EXPECT_EQ(std::get<Dialog::Branch>(dialog->kind).new_name, "novo-ramo");
        press(enter);
        EXPECT_FALSE(dialog);
        ASSERT_EQ(actions.size(), 1u);
        const auto& run = std::get<Action::RunGit>(actions[0].value);
        ASSERT_EQ(run.request.commands.size(), 1u);
        EXPECT_EQ(run.request.commands[0], build_create_branch_args("novo-ramo", std::nullopt, false));
    }

    // A dialog put in the place of another one of another kind takes the typing too.
    actions.clear();
    open(confirmation());
    // Put straight into the slot, with no empty frame between the two dialogs, so the focus must
    // follow the change of kind.
    dialog = Dialog{Dialog::IgnoreFiles{}};
    frames->frame(body());
    frames->frame(body());
    io.AddInputCharactersUTF8("*.log");
    frames->frame(body());
    EXPECT_EQ(std::get<Dialog::IgnoreFiles>(dialog->kind).pattern, "*.log");
}

TEST_F(DialogFrames, AccountEditorWindowClosesByItsButtonOrEscape) {
    open(Dialog::AccountEditor{account_editor_new(std::nullopt)});
    // The account editor has a window of its own, not the common one.
    ImGuiWindow* w = window("quorvane-account-editor");
    ASSERT_TRUE(w);
    EXPECT_FLOAT_EQ(w->Size.x, 428);
    const auto texts = quorvane::testing::texts_of(frames->frame(body()));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Adicionar Conta de Hospedagem"), texts.end());
    // The close button is hit by position: 21 points in from the right edge of the 428 wide
    // window, 14 below its top.
    frames->click({w->Pos.x + 428 - 21, w->Pos.y + 14}, body());  // "account-close"
    EXPECT_FALSE(dialog);

    Account account;
    account.service = ServiceKind::GitHubEnterprise;  // a service whose address field is editable
    account.url = "https://ghe.example.com/";
    account.username = "ana";
    open(Dialog::AccountEditor{account_editor_new(account)});
    const auto editing = quorvane::testing::texts_of(frames->frame(body()));
    EXPECT_NE(std::find(editing.begin(), editing.end(), "Editar Conta de Hospedagem"), editing.end());
    ImGuiWindow* editor = nullptr;
    for (ImGuiWindow* child : ImGui::GetCurrentContext()->Windows)
        if (std::strstr(child->Name, "account-body")) editor = child;
    ASSERT_TRUE(editor);
    // The body starts 35 points down: 29 and then a gap of 6. The window pointer from the first
    // half still serves, as the toolkit reuses a window of the same name.
    EXPECT_FLOAT_EQ(editor->Pos.y, w->Pos.y + 29 + 6);
    // The field lies in the child window, so its id is seeded with the child's id.
    const auto field = find_item(editor, ImHashStr("##account-url", 0, editor->ID));
    ASSERT_TRUE(field);
    frames->click(*field, body());
    EXPECT_NE(ImGui::GetActiveID(), 0u);
    press_escape();
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(actions.empty());
}

TEST_F(DialogFrames, KindsThatNeedARepositoryCloseWithoutOne) {
    // Pull cannot be shown without a repository and leaves the slot at once; About and Message do
    // not need one.
    tab = nullptr;
    open(Dialog::Pull{});
    EXPECT_FALSE(dialog);
    open(Dialog::About{});
    EXPECT_TRUE(dialog);
    open(Dialog::Message{"Algo não deu certo", "texto"});
    EXPECT_TRUE(dialog);
    EXPECT_TRUE(actions.empty());
}

TEST_F(DialogFrames, MinimumWidthFollowsTheScreen) {
    struct Case {
        float screen;
        Dialog dialog;
        float width;  // of the frame, with its 14-point margins
    };
    // The expected widths are the dialog's own width or the screen less 60, whichever is smaller,
    // plus 28 of margins. A message on a 400 screen gets 340 + 28 = 368, which leaves 16 points on
    // each side.
    const Case cases[] = {
        {1200, Dialog::Message{"t", "curto"}, 450 + 28},
        {400, Dialog::Message{"t", "curto"}, 340 + 28},
        {1200, Dialog::TextViewer{"t", "curto"}, 820 + 28},
        {700, Dialog::TextViewer{"t", "curto"}, 640 + 28},
        {1200, Dialog::SshKeys{}, 520 + 28},
    };
    testing::TempDir home;  // no keys
    // An empty home keeps the keys of the machine running the test out of the SshKeys dialog.
    testing::ScopedEnv set_home("HOME", home.path().c_str());
    for (const auto& c : cases) {
        frames = std::make_unique<FrameDriver>(c.screen, 700);
        open(Dialog(c.dialog));
        ImGuiWindow* w = window(kLayer);
        ASSERT_TRUE(w);
        EXPECT_FLOAT_EQ(w->Size.x, c.width) << c.screen << " " << c.dialog.index();
        EXPECT_FLOAT_EQ(w->Pos.x + w->Size.x * 0.5f, c.screen * 0.5f);
    }
}

TEST_F(DialogFrames, TextViewerRowsAreVirtualAndUnwrapped) {
    const float pitch = 14 + ImGui::GetStyle().ItemSpacing.y;
    struct Case {
        std::string text;
        float rows;
    };
    // Each line break opens a row, also at the end: "a\nb\n" makes 3 rows and 5000 breaks make
    // 5001.
    for (const Case& c : {Case{"a\nb\n", 3}, Case{"sem quebra", 1}, Case{std::string(5000, '\n'), 5001}}) {
        open(Dialog::TextViewer{"t", c.text});
        ImGuiWindow* rows = nullptr;
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
            if (std::strstr(w->Name, "text-viewer-rows") && w->Active) rows = w;
        ASSERT_TRUE(rows);
        // The content height must count all the rows, drawn or not, or the scroll bar would be
        // wrong.
        EXPECT_FLOAT_EQ(rows->ContentSize.y, c.rows * pitch) << c.rows;
        // The visible area depends on the screen and not on the text: 480 points for one row as
        // for 5001.
        EXPECT_FLOAT_EQ(rows->Size.y, 700 - 220);
    }

    open(Dialog::TextViewer{"t", std::string(400, 'x')});
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (std::strstr(w->Name, "text-viewer-rows") && w->Active) {
            EXPECT_GT(w->ContentSize.x, w->Size.x);  // not wrapped: the row scrolls sideways
            EXPECT_TRUE(w->ScrollbarX);
        }
}

TEST_F(DialogFrames, MessageScrollsPastItsMaximumHeight) {
    std::string text;
    for (int i = 0; i < 80; ++i) text += "Uma linha comprida de mensagem que se quebra na largura da janela. ";
    open(Dialog::Message{"Algo não deu certo", text});
    ImGuiWindow* area = nullptr;
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (std::strstr(w->Name, "message-text") && w->Active) area = w;
    ASSERT_TRUE(area);
    // The area stops growing at 360 points and the rest of the text is reached by scrolling.
    EXPECT_FLOAT_EQ(area->Size.y, 360);
    EXPECT_GT(area->ContentSize.y, 360);

    open(Dialog::Message{"Algo não deu certo", "curta"});
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (std::strstr(w->Name, "message-text") && w->Active) {
            EXPECT_LT(w->Size.y, 40);  // shrinks to its text
        }
}

TEST_F(DialogFrames, SshKeysCopyTheTrimmedKeyAndOpenTheTerminal) {
    testing::TempDir home;
    home.write(".ssh/id_ed25519", "private\n");
    // The line break at the end of the file must not reach the copied text.
    home.write(".ssh/id_ed25519.pub", "ssh-ed25519 AAAAC3Nz eu@maquina\n");
    home.write(".ssh/Work.PUB", "other\n");
    testing::ScopedEnv set_home("HOME", home.path().c_str());
    open(Dialog::SshKeys{});
    ImGuiWindow* w = window(kLayer);
    ASSERT_TRUE(w);
    const std::string key = (home / ".ssh/id_ed25519.pub").string();
    // The button is drawn under its key's path as a pushed id, so the seeds nest: window, path,
    // label.
    const auto copy = find_item(w, ImHashStr("Copiar chave pública", 0, ImHashStr(key.c_str(), 0, w->ID)));
    ASSERT_TRUE(copy);
    frames->click(*copy, body());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<Action::CopyText>(actions[0].value).text, "ssh-ed25519 AAAAC3Nz eu@maquina");

    // A key that cannot be read gives the system's message.
    std::filesystem::remove(home / ".ssh/id_ed25519.pub");
    // A folder in the key's place keeps the path in existence but makes reading it as a file fail.
    // The button's point found earlier is used again.
    std::filesystem::create_directory(home / ".ssh/id_ed25519.pub");
    frames->click(*copy, body());
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_NE(std::get<Action::ShowError>(actions[1].value).message.find("os error"), std::string::npos);

    click_item(kLayer, "Abrir terminal na pasta das chaves");
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(std::get<Action::OpenTerminal>(actions[2].value).folder, home / ".ssh");
    // Copying, a failed read and opening the terminal all leave the dialog open.
    EXPECT_TRUE(dialog);
}

}  // namespace
}  // namespace quorvane
