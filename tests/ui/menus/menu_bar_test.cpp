// The menu bar through the title bar: its titles and their stored rectangles, and per menu a
// table of entries with their enabled rule and the Action an activation appends.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "model/action.h"
#include "model/config.h"
#include "model/repo_tab.h"
#include "ui/chrome/chrome.h"
#include "ui/kit/probe.h"
#include "ui/kit/shortcut_table.h"
#include "ui/menus/menu_driver.h"
#include "ui/menus/menu_rects.h"
#include "ui/menus/menus.h"
#include "ui/records.h"

namespace quorvane::ui {
namespace {

using testing::MenuDriver;
using Check = std::function<void(const Action&)>;

// Works through the menu bar with a table that pairs each listed entry with the states in which it
// is enabled and a Check for the Action it appends. The small functions at the top build those
// Checks, and they can be nested, as when a confirmation wraps a Git LFS command. The fixture
// draws the title bar with `tab`, which is null for a new-tab page until `load` points it at a
// repository with an empty snapshot. Two tests run the whole table, once in each of these states,
// and the others cover states the table does not reach. Actions are inspected and not carried out,
// so the rows can share one fixture.
template <class T>
Check is() {
    return [](const Action& a) { EXPECT_TRUE(std::holds_alternative<T>(a.value)) << a.index(); };
}
// Accepts an Action that opens a dialog of type Kind, then passes the dialog's data to `more` for
// closer checks. With the default empty `more`, the type of dialog is all that is tested.
template <class Kind>
Check dialog(std::function<void(const Kind&)> more = {}) {
    return [more](const Action& a) {
        const auto* open = std::get_if<Action::OpenDialog>(&a.value);
        // An ASSERT inside a lambda returns from that lambda only. The failure is recorded, the
        // pointer is not dereferenced, and the loop over the table continues with its next row.
        ASSERT_TRUE(open) << a.index();
        const auto* kind = std::get_if<Kind>(&open->dialog->kind);
        ASSERT_TRUE(kind) << open->dialog->index();
        if (more) more(*kind);
    };
}
// Expects a single command, run in the fixture's repository: `lfs({"lfs", "pull"})` passes only
// when `commands` is a list holding just that one argument list. The path is spelled out here and
// must match the one given to `new_repo_tab` in the fixture.
Check lfs(std::vector<std::string> args) {
    return [args](const Action& a) {
        const auto* run = std::get_if<Action::RunGit>(&a.value);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->request.title, "Git LFS");
        EXPECT_EQ(run->request.repo_path, std::filesystem::path("/nonexistent/menus-repo"));
        EXPECT_EQ(run->request.commands, (std::vector<std::vector<std::string>>{args}));
    };
}
// A confirmation first, whose pending Action passes `then`.
Check confirmed(std::string title, Check then) {
    // `title` and `then` are captured by value because the Check is stored in a static table and
    // runs long after this function has returned.
    return [title, then](const Action& a) {
        const auto* open = std::get_if<Action::OpenDialog>(&a.value);
        ASSERT_TRUE(open) << a.index();
        const auto* confirm = std::get_if<Dialog::Confirm>(&open->dialog->kind);
        ASSERT_TRUE(confirm) << open->dialog->index();
        EXPECT_EQ(confirm->title, title);
        // The pending Action goes through the same kind of Check as one that was appended
        // directly, so `lfs(...)` needs no variant for confirmed commands.
        then(*confirm->pending);
    };
}
// Several Git Flow entries open the same dialog and differ in the kind preselected in it, which is
// what this compares.
Check flow(GitFlowKind kind) {
    return dialog<Dialog::GitFlow>([kind](const Dialog::GitFlow& f) { EXPECT_EQ(f.new_kind, kind); });
}

// `repo` always exists, but the title bar sees it only through `tab`. This lets a test choose
// between no tab, a tab without a snapshot and a loaded tab.
class MenuBarFrames : public ::testing::Test {
protected:
    RepoTab repo = new_repo_tab("/nonexistent/menus-repo");
    RepoTab* tab = nullptr;
    Config config;
    std::vector<Action> actions;
    testing::RecordingShell shell;
    // The lambda reads `tab` anew each time it draws, so `load` or an assignment in a test takes
    // effect at the next frame without a new driver.
    MenuDriver driver{[this] { show_title_bar({{0, 0}, {1200, 29}}, tab, config, actions, shell); }};

    // The snapshot stays at its defaults: the table relies on it having no current branch and no
    // operation in progress. A test that needs more fills it in after this call, since calling
    // `load` again would replace the snapshot.
    void load() {
        repo.snapshot.emplace();
        tab = &repo;
    }

    // Leaves exactly one popup open, whatever was open before. Its ASSERTs end this function but
    // not the calling test, so a caller goes on after a failure here.
    void open_menu(const std::string& title) {
        driver.close_all();
        const auto rect = find_menu_rect(title);
        ASSERT_TRUE(rect) << title;
        driver.click({(rect->min.x + rect->max.x) / 2, (rect->min.y + rect->max.y) / 2});
        ASSERT_EQ(MenuDriver::open_popups(), 1) << title;
    }

    // Activates an entry (inside a submenu when one is named); the actions it appended.
    std::vector<Action> activate(const std::string& title, const std::string& label, const std::string& submenu = "") {
        // Cleared before the menu opens, so that what is returned comes from this activation
        // alone.
        actions.clear();
        open_menu(title);
        int level = 0;
        if (!submenu.empty()) {
            EXPECT_TRUE(driver.hover_item(0, submenu)) << submenu;
            level = 1;
        }
        EXPECT_TRUE(driver.click_item(level, label)) << title << " / " << label;
        // An entry that did something must close the whole chain, submenu included. A disabled
        // entry appends nothing and is exempt from this check; the next `open_menu` closes
        // whatever it left open.
        if (!actions.empty()) {
            EXPECT_EQ(MenuDriver::open_popups(), 0) << label << ": the menu chain stays open";
        }
        return std::move(actions);
    }
};

TEST_F(MenuBarFrames, TitlesInOrderOpenTheirMenus) {
    // The rectangles are recorded while the bar is drawn, so one frame has to run before they can
    // be looked up.
    driver.frame();
    const std::vector<std::string> titles = {"Arquivo", "Editar", "Visualizar", "Repositório",
                                             "Ações",   "Ferramentas", "Ajuda"};
    EXPECT_EQ(menu_titles(), titles);
    float last_x = 0;
    for (const auto& title : titles) {
        const auto rect = find_menu_rect(title);
        ASSERT_TRUE(rect) << title;
        // Titles must run from left to right, with up to one unit of overlap tolerated. If one
        // ends at 60, the next may start at 59.5 but not at 59. With `last_x` at 0, the first
        // title may start at the very edge.
        EXPECT_GT(rect->min.x, last_x - 1) << title;
        EXPECT_GT(rect->max.x - rect->min.x, 20) << title;
        last_x = rect->max.x;
    }
    const std::pair<const char*, const char*> first_entries[] = {
        {"Arquivo", "Clonar ou criar…"}, {"Editar", "Desfazer"}, {"Visualizar", "Atualizar"},
        {"Repositório", "Configurações do repositório…"}, {"Ações", "Abrir"},
        {"Ferramentas", "Iniciar agente SSH…"}, {"Ajuda", "Sobre o Quorvane"}};
    // Finding the first entry shows that the click opened the menu belonging to that title and not
    // a neighbour's.
    for (const auto& [title, entry] : first_entries) {
        open_menu(title);
        EXPECT_TRUE(driver.item_rect(0, entry)) << title;
    }
}

// One entry: its menu (and submenu), whether it works with a new-tab page active and with a
// loaded repository tab (no selection, no operation in progress), and what it appends.
struct Row {
    const char* menu;
    // Left empty for an entry that sits directly in the menu; `activate` hovers a submenu only
    // when this has text.
    const char* submenu;
    // Must match the drawn label exactly, including the check mark in front of the label toggles.
    const char* label;
    bool without_tab;
    bool loaded;
    // Left empty in rows that are disabled in both states, which is why the loops test it before
    // calling it.
    Check check;
};

// The table is built once, on the first call, and both table tests read the same rows. A new menu
// entry is covered by adding a row here.
const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"Arquivo", "", "Clonar ou criar…", true, true,
         [](const Action& a) { EXPECT_EQ(std::get<Action::NewTab>(a.value).section, NewTabSection::Clonar); }},
        {"Arquivo", "", "Abrir…", true, true, is<Action::BrowseForRepository>()},
        {"Arquivo", "", "Fechar aba", true, true, is<Action::CloseTab>()},
        {"Arquivo", "", "Sair do Quorvane", true, true, is<Action::Quit>()},
        {"Editar", "", "Desfazer", false, false, {}},
        {"Editar", "", "Selecionar tudo", false, false, {}},
        {"Editar", "", "Copiar SHA do commit", false, false, {}},
        {"Editar", "", "Copiar caminho do repositório", false, true,
         [](const Action& a) { EXPECT_EQ(std::get<Action::CopyText>(a.value).text, "/nonexistent/menus-repo"); }},
        {"Visualizar", "", "Atualizar", false, true, is<Action::Refresh>()},
        {"Visualizar", "", "Próxima aba", true, true,
         [](const Action& a) { EXPECT_EQ(std::get<Action::CycleTab>(a.value).delta, 1); }},
        {"Visualizar", "", "Aba anterior", true, true,
         [](const Action& a) { EXPECT_EQ(std::get<Action::CycleTab>(a.value).delta, -1); }},
        {"Visualizar", "", "Status dos arquivos", false, true,
         [](const Action& a) { EXPECT_EQ(std::get<Action::ShowView>(a.value).view, ViewMode::Status); }},
        {"Visualizar", "", "Histórico", false, true,
         [](const Action& a) { EXPECT_EQ(std::get<Action::ShowView>(a.value).view, ViewMode::History); }},
        {"Visualizar", "", "Pesquisa", false, true,
         [](const Action& a) { EXPECT_EQ(std::get<Action::ShowView>(a.value).view, ViewMode::Search); }},
        {"Visualizar", "", "Mostrar ou esconder favoritos", true, true, is<Action::ToggleBookmarks>()},
        {"Visualizar", "", "✔ Mostrar etiquetas de ramos", false, true,
         [](const Action& a) { EXPECT_EQ(std::get<Action::ToggleRefLabels>(a.value).which, Action::RefLabels::Branches); }},
        {"Visualizar", "", "✔ Mostrar etiquetas (tags)", false, true,
         [](const Action& a) { EXPECT_EQ(std::get<Action::ToggleRefLabels>(a.value).which, Action::RefLabels::Tags); }},
        {"Repositório", "", "Configurações do repositório…", false, true, dialog<Dialog::RepositorySettings>()},
        {"Repositório", "", "Detalhes do repositório…", false, true, is<Action::ShowRepoDetails>()},
        {"Repositório", "", "Atualizar status remoto", false, true, is<Action::RefreshRemoteStatus>()},
        {"Repositório", "", "Ver o repositório na web", false, true,
         [](const Action& a) { EXPECT_FALSE(std::get<Action::OpenOnWeb>(a.value).remote); }},
        {"Repositório", "", "Commit de tudo", false, true,
         [](const Action& a) { EXPECT_FALSE(std::get<Action::CommitFiles>(a.value).paths); }},
        {"Repositório", "", "Commit dos selecionados…", false, false, {}},
        {"Repositório", "", "Descartar…", false, true, dialog<Dialog::Discard>()},
        {"Repositório", "", "Guardar mudanças…", false, true, dialog<Dialog::Stash>([](const Dialog::Stash& d) {
             // The stash dialog must open with no message and both options off.
             EXPECT_EQ(d.message, "");
             EXPECT_FALSE(d.keep_index);
             EXPECT_FALSE(d.include_untracked);
         })},
        {"Repositório", "", "Enviar…", false, true, dialog<Dialog::Push>()},
        {"Repositório", "", "Puxar…", false, true, dialog<Dialog::Pull>()},
        {"Repositório", "", "Buscar…", false, true, dialog<Dialog::Fetch>([](const Dialog::Fetch& d) {
             // Fetching starts with all remotes, while pruning and tags stay Unset instead of
             // being preset to yes or no.
             EXPECT_TRUE(d.all_remotes);
             EXPECT_EQ(d.prune, RememberedChoice::Unset);
             EXPECT_EQ(d.tags, RememberedChoice::Unset);
         })},
        {"Repositório", "", "Mudar de versão (checkout)…", false, true,
         dialog<Dialog::CheckoutRef>([](const Dialog::CheckoutRef& d) { EXPECT_EQ(d.target, ""); })},
        {"Repositório", "", "Ramo…", false, true, dialog<Dialog::Branch>()},
        {"Repositório", "", "Mesclar…", false, true, dialog<Dialog::Merge>([](const Dialog::Merge& d) {
             // The merge dialog opens without a target, set to commit at once and with the other
             // two options off.
             EXPECT_EQ(d.target, "");
             EXPECT_TRUE(d.commit_now);
             EXPECT_FALSE(d.log);
             EXPECT_FALSE(d.no_ff);
         })},
        {"Repositório", "", "Etiqueta…", false, true, dialog<Dialog::Tag>()},
        {"Repositório", "", "Exportar arquivos em ZIP…", false, true,
         [](const Action& a) { EXPECT_EQ(std::get<Action::ExportZip>(a.value).revision, "HEAD"); }},
        {"Repositório", "", "Rebase interativo…", false, false, {}},
        {"Repositório", "", "Adicionar remoto…", false, true, dialog<Dialog::EditRemote>([](const Dialog::EditRemote& d) {
             // A new remote is offered the name "origin" with no address. The missing `old_name`
             // sets this use of the dialog apart from a change to an existing remote.
             EXPECT_EQ(d.name, "origin");
             EXPECT_EQ(d.url, "");
             EXPECT_FALSE(d.old_name);
         })},
        {"Repositório", "", "Adicionar submódulo…", false, true, dialog<Dialog::AddSubmodule>()},
        {"Repositório", "", "Nova worktree…", false, true, dialog<Dialog::NewWorktree>()},
        {"Repositório", "", "Criar pull request…", false, false, {}},  // detached: no current branch
        {"Repositório", "", "Medir desempenho do repositório", false, true, is<Action::MeasurePerformance>()},
        {"Repositório", "Git LFS", "Ativar neste repositório", false, true, lfs({"lfs", "install", "--local"})},
        {"Repositório", "Git LFS", "Editar o que é rastreado…", false, false, {}},
        {"Repositório", "Git LFS", "Puxar arquivos grandes", false, true, lfs({"lfs", "pull"})},
        {"Repositório", "Git LFS", "Buscar arquivos grandes", false, true, lfs({"lfs", "fetch"})},
        {"Repositório", "Git LFS", "Checkout", false, true, lfs({"lfs", "checkout"})},
        {"Repositório", "Git LFS", "Limpar arquivos antigos", false, true,
         confirmed("Limpar arquivos antigos", lfs({"lfs", "prune"}))},
        {"Repositório", "Git Flow", "Inicializar ou ver o estado…", false, true, flow(GitFlowKind::Feature)},
        {"Repositório", "Git Flow", "Começar feature…", false, true, flow(GitFlowKind::Feature)},
        {"Repositório", "Git Flow", "Terminar feature…", false, true, flow(GitFlowKind::Feature)},
        {"Repositório", "Git Flow", "Começar release…", false, true, flow(GitFlowKind::Release)},
        {"Repositório", "Git Flow", "Terminar hotfix…", false, true, flow(GitFlowKind::Hotfix)},
        {"Ações", "", "Abrir", false, false, {}},
        {"Ações", "", "Mostrar na pasta", false, true, is<Action::ShowRepoFolder>()},
        {"Ações", "", "Abrir no terminal", false, true, is<Action::OpenRepoTerminal>()},
        {"Ações", "", "Comparar em programa externo", false, false, {}},
        {"Ações", "", "Criar patch…", false, true, is<Action::CreatePatch>()},
        {"Ações", "", "Aplicar patch…", false, true, is<Action::ApplyPatch>()},
        {"Ações", "", "Adicionar ao commit", false, false, {}},
        {"Ações", "", "Adicionar e remover tudo", false, true, is<Action::StageAll>()},
        {"Ações", "", "Parar de rastrear", false, false, {}},
        {"Ações", "", "Continuar rebase", false, false, {}},
        {"Ações", "", "Cancelar cherry-pick", false, false, {}},
        {"Ações", "", "Ações personalizadas", false, false, {}},
        {"Ações", "", "Histórico do arquivo…", false, false, {}},
        {"Ações", "", "Copiar caminho", false, false, {}},
        {"Ações", "Resolver conflitos", "Resolver com a minha versão", false, false, {}},
        {"Ações", "Resolver conflitos", "Cancelar a mesclagem", false, false, {}},
        {"Ferramentas", "", "Iniciar agente SSH…", true, true, is<Action::StartSshAgent>()},
        {"Ferramentas", "", "Criar ou importar chaves SSH", true, true, dialog<Dialog::SshKeys>()},
        {"Ferramentas", "", "Visualizador de processos…", true, true, is<Action::ShowProcessViewer>()},
        {"Ferramentas", "", "Opções", true, true, is<Action::OpenOptions>()},
        {"Ajuda", "", "Sobre o Quorvane", true, true, dialog<Dialog::About>()},
        {"Ajuda", "", "Primeiros passos", true, true, dialog<Dialog::TextViewer>([](const Dialog::TextViewer& d) {
             EXPECT_EQ(d.title, "Primeiros passos");
             EXPECT_EQ(d.text,
                       "1. Abra uma aba nova (+).\n2. Use Adicionar, Clonar ou Criar.\n3. Em Remoto, adicione sua conta "
                       "para ver seus repositórios.\n4. Em Status dos arquivos, prepare os arquivos e faça o commit.\n5. "
                       "Use Enviar e Puxar para falar com o servidor.");
         })},
        {"Ajuda", "", "Aprender Git (na web)", true, true,
         [](const Action& a) { EXPECT_EQ(std::get<Action::OpenUrl>(a.value).url.rfind("https://", 0), 0u); }},
    };
    return table;
}

// `load` is not called, so `tab` stays null for every row. Clicking a disabled entry is part of
// the test: it has to be found and still append nothing.
TEST_F(MenuBarFrames, WithANewTabPageOnlyTheTabFreeEntriesWork) {
    for (const Row& row : rows()) {
        const auto appended = activate(row.menu, row.label, row.submenu);
        EXPECT_EQ(appended.size(), row.without_tab ? 1u : 0u) << row.label;
        // EXPECT_EQ does not stop the loop, so the size is tested again before `front()`, which
        // must not be called on an empty vector.
        if (row.without_tab && appended.size() == 1 && row.check) row.check(appended.front());
    }
}

TEST_F(MenuBarFrames, WithALoadedTabEachEntryAppendsItsAction) {
    load();
    // Rows cannot disturb each other: activating "Fechar aba" appends an Action and leaves `repo`
    // and `tab` as they were.
    for (const Row& row : rows()) {
        const auto appended = activate(row.menu, row.label, row.submenu);
        // ASSERT_EQ ends the test at the first mismatch, so `front()` is reached only with an
        // element present.
        ASSERT_EQ(appended.size(), row.loaded ? 1u : 0u) << row.label;
        if (row.loaded && row.check) row.check(appended.front());
    }
}

// The shortcut texts each menu shows beside its entries, as the probe reports them.
std::set<std::pair<std::string, std::string>> probed_shortcuts() {
    // A set, because an entry drawn in several frames may be reported more than once and should
    // count as one.
    std::set<std::pair<std::string, std::string>> shown;
    std::istringstream report(probe_report());
    for (std::string line; std::getline(report, line);) {
        std::istringstream fields(line);
        std::string word, name;
        fields >> word;
        if (word != "item") continue;
        // Skips the four fields between the word "item" and the name.
        for (int i = 0; i < 4; ++i) fields >> word;
        // Takes the rest of the line, since labels contain spaces and `>>` would stop at the first
        // one.
        std::getline(fields >> std::ws, name);
        if (name.rfind("shortcut/", 0) != 0) continue;
        // Nine is the length of "shortcut/". What remains is the label, a slash and the key text:
        // "shortcut/Abrir…/Ctrl+O" becomes the pair "Abrir…" and "Ctrl+O".
        name.erase(0, 9);
        // Splitting at the last slash keeps a label whole even if it contains a slash itself.
        const auto slash = name.rfind('/');
        shown.emplace(name.substr(0, slash), name.substr(slash + 1));
    }
    return shown;
}

TEST_F(MenuBarFrames, EntriesShowTheShortcutTexts) {
    load();
    // The destructor turns probing off however the test ends, so the setting does not carry over
    // into later tests.
    struct Probing {
        Probing() { set_probing(true); }
        ~Probing() { set_probing(false); }
    } probing;
    using Shown = std::set<std::pair<std::string, std::string>>;
    // Each set lists everything its menu may show, so an empty one, as for "Editar", demands that
    // no shortcut appears there.
    const std::pair<const char*, Shown> menus[] = {
        {"Arquivo", {{"Clonar ou criar…", "Ctrl+N"}, {"Abrir…", "Ctrl+O"}, {"Fechar aba", "Ctrl+W"},
                     {"Sair do Quorvane", "Alt+F4"}}},
        {"Editar", {}},
        {"Visualizar", {{"Atualizar", "F5"}, {"Próxima aba", "Ctrl+Tab"}, {"Aba anterior", "Ctrl+Shift+Tab"},
                        {"Status dos arquivos", "Ctrl+1"}, {"Histórico", "Ctrl+2"}, {"Pesquisa", "Ctrl+3"},
                        {"Mostrar ou esconder favoritos", "Ctrl+B"}}},
        {"Repositório", {{"Configurações do repositório…", "Ctrl+Shift+,"}, {"Atualizar status remoto", "Shift+Alt+R"},
                         {"Commit de tudo", "Ctrl+Shift+C"}, {"Commit dos selecionados…", "Shift+Alt+C"},
                         {"Descartar…", "Ctrl+Shift+R"}, {"Guardar mudanças…", "Ctrl+Shift+S"},
                         {"Enviar…", "Ctrl+Shift+P"}, {"Puxar…", "Ctrl+Shift+L"}, {"Buscar…", "Ctrl+Shift+F"},
                         {"Mudar de versão (checkout)…", "Ctrl+Shift+U"}, {"Ramo…", "Ctrl+Shift+B"},
                         {"Mesclar…", "Ctrl+Shift+M"}, {"Etiqueta…", "Ctrl+Shift+T"},
                         {"Criar pull request…", "Shift+Alt+P"}}},
        {"Ações", {{"Mostrar na pasta", "Ctrl+Shift+O"}, {"Abrir no terminal", "Shift+Alt+T"},
                   {"Commit dos selecionados…", "Shift+Alt+C"}, {"Histórico do arquivo…", "Shift+Alt+L"},
                   {"Quem alterou cada linha…", "Shift+Alt+B"}}},
        {"Ferramentas", {}},
        {"Ajuda", {}},
    };
    std::set<std::string> texts;
    for (const auto& [title, expected] : menus) {
        driver.close_all();  // closing draws the open menu once more
        // Starts a new report after the previous menu is gone; in the opposite order that menu's
        // last drawing would end up in the new report. The `close_all` inside `open_menu` then
        // finds nothing left to close.
        begin_probe_frame();
        open_menu(title);
        // One more frame after the click gives the opened menu a chance to draw its entries into
        // the report.
        driver.frame();
        EXPECT_EQ(probed_shortcuts(), expected) << title;
        // The texts of all menus are merged, and a key shown in two of them, such as Shift+Alt+C,
        // counts once.
        for (const auto& [label, text] : expected) texts.insert(text);
    }
    // Every key of the program is shown in a menu, and Alt+F4, the window's own, besides.
    std::set<std::string> table{"Alt+F4"};
    for (const Shortcut& shortcut : shortcut_table()) table.emplace(shortcut.text);
    // Equality works in both directions: a key in the shortcut table that no menu shows fails, and
    // so does a menu text that the table does not know.
    EXPECT_EQ(texts, table);
}

TEST_F(MenuBarFrames, BeforeTheFirstLoad) {
    tab = &repo;  // no snapshot yet
    // Refreshing is disabled until a snapshot exists, even though a tab is active. Copying the
    // repository path follows the same rule.
    EXPECT_TRUE(activate("Visualizar", "Atualizar").empty());
    EXPECT_TRUE(activate("Editar", "Copiar caminho do repositório").empty());
    // The label toggles need a tab but no snapshot, unlike the two entries above. With no tab at
    // all the table expects them disabled.
    EXPECT_EQ(activate("Visualizar", "✔ Mostrar etiquetas de ramos").size(), 1u);
    // The commit's id needs only the selection.
    repo.selection = HistorySelection::commit("abc123");
    const auto copied = activate("Editar", "Copiar SHA do commit");
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(std::get<Action::CopyText>(copied[0].value).text, "abc123");
    // The working-copy row is no commit.
    load();
    // There is a selection and a snapshot now, so the entry is disabled purely because the
    // selected row has no commit id.
    repo.selection = HistorySelection::uncommitted();
    EXPECT_TRUE(activate("Editar", "Copiar SHA do commit").empty());
}

TEST_F(MenuBarFrames, LabelTogglesShowTheirMark) {
    load();
    // Only the tag setting is changed. The branch setting keeps its default, which is on, as the
    // check mark in the table's labels shows.
    config.show_tag_labels = false;
    open_menu("Visualizar");
    EXPECT_TRUE(driver.item_rect(0, "✔ Mostrar etiquetas de ramos"));
    // The mark is part of the label, and spaces take its place when the setting is off. Lookups by
    // label therefore have to use the form that fits the current setting.
    EXPECT_TRUE(driver.item_rect(0, "     Mostrar etiquetas (tags)"));
    EXPECT_FALSE(driver.item_rect(0, "✔ Mostrar etiquetas (tags)"));
}

TEST_F(MenuBarFrames, PullRequestNeedsTheCurrentBranch) {
    load();
    // The branch name is the only difference from the loaded state in the table, where this entry
    // is disabled.
    repo.snapshot->refs.head_branch = "feature/x";
    const auto appended = activate("Repositório", "Criar pull request…");
    ASSERT_EQ(appended.size(), 1u);
    EXPECT_EQ(std::get<Action::CreatePullRequest>(appended[0].value).branch, "feature/x");
}

TEST_F(MenuBarFrames, OnlyUnavailableEntriesExplainThemselves) {
    // With `tab` still null both entries tried here are disabled. "Desfazer" is disabled in the
    // loaded state as well and shows a tooltip, while "Atualizar" merely lacks a tab and shows
    // none.
    open_menu("Editar");
    ASSERT_TRUE(driver.hover_item(0, "Desfazer"));
    EXPECT_TRUE(MenuDriver::tooltip_open());
    open_menu("Visualizar");
    ASSERT_TRUE(driver.hover_item(0, "Atualizar"));  // disabled: no note
    EXPECT_FALSE(MenuDriver::tooltip_open());
}

TEST_F(MenuBarFrames, HoveringAnotherTitleWhileOneIsOpenSwitches) {
    open_menu("Arquivo");
    const auto rect = find_menu_rect("Ajuda");
    ASSERT_TRUE(rect);
    // The pointer rests on the other title for three frames without a call to `click`, leaving the
    // menus time to switch. The frames are drawn through `frames()` directly because the position
    // is a title and not an entry of an open menu.
    for (int i = 0; i < 3; ++i)
        driver.frames().frame({(rect->min.x + rect->max.x) / 2, (rect->min.y + rect->max.y) / 2}, false,
                              [this] { show_title_bar({{0, 0}, {1200, 29}}, tab, config, actions, shell); });
    // Still one popup, so "Arquivo" must have closed when "Ajuda" opened; the entry looked up next
    // shows which of the two remains.
    ASSERT_EQ(MenuDriver::open_popups(), 1);
    EXPECT_TRUE(driver.item_rect(0, "Sobre o Quorvane"));
}

}  // namespace
}  // namespace quorvane::ui
