#pragma once
// The new-tab page: the sections it shows. Its page, lists and forms come with the repository
// sources; the tab list holds it like a repository tab.
#include <cstdint>

namespace quorvane {

enum class NewTabSection : std::uint8_t { Local = 0, Remoto = 1, Clonar = 2, Adicionar = 3, Criar = 4 };

struct NewTabPage {
    NewTabSection section = NewTabSection::Local;
};

}  // namespace quorvane
