#pragma once
// The contents of the job's progress window; the App draws them in a floating area of its own
// while it holds a job. Only the job's cancel flag is changed here.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/job.h"

namespace quorvane::ui {

// The largest piece of the output the window shows: the end of it, from the first whole character.
inline constexpr std::size_t kJobOutputTailBytes = 30000;

// The last kJobOutputTailBytes bytes at most, started at a character boundary.
std::string_view job_output_tail(std::string_view output);

// One frame of the contents: the status line, "Mostrar a saída completa" bound to
// show_full_output, the output (with the switch on or once the job failed) and "Cancelar" while
// it runs (sets the cancel flag) or "Fechar" once it ended (sets close_requested).
void show_job_output_window(GitJob& job, bool& show_full_output, bool& close_requested);

// The first row: a spinner and "{title}…" while running, else the mark and "{title}: concluído"
// or "{title}: não deu certo".
void show_job_status_line(const std::string& title, std::uint8_t state);

// The output as one wrapped label in the code font.
void show_output_tail(std::string_view output);

}  // namespace quorvane::ui
