// quorvane-bench text [ROWS]: lays out the texts of 10,000 (or ROWS) history rows (subject, author, date, short id)
// the way the history table paints them, first with an empty laid-out-text cache, then again in
// the next pass from the cache.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench.h"
#include "paint/text/fonts.h"
#include "paint/text/text_layout_types.h"
#include "ui/style.h"

using Clock = std::chrono::steady_clock;

namespace quorvane::bench {

namespace {

struct HistoryRow {
    std::string subject, author, date, id;
};

std::vector<HistoryRow> make_rows(std::size_t count) {
    static const char* words[] = {"corrige", "adiciona", "remove", "atualização", "histórico", "ação", "commit",
                                  "merge", "branch", "configuração", "diálogo", "não", "é", "teste", "layout",
                                  "fonts", "atlas", "glyph", "painter", "fetch", "rebase", "stash", "tag",
                                  "submódulo", "worktree", "opções", "versão", "correção", "pull", "push"};
    static const char* names[] = {"Ana Souza", "João Pereira", "Márcia Lima", "Pedro Álvares", "Zoë Müller",
                                  "Li Wei", "Renée Côté", "Joaquim Antônio", "Fernanda Gonçalves", "Tiago Brandão"};
    std::mt19937 random(42);
    std::vector<HistoryRow> rows(count);
    for (std::size_t i = 0; i < count; ++i) {
        HistoryRow& r = rows[i];
        const std::size_t n = 3 + random() % 9;
        for (std::size_t w = 0; w < n; ++w) {
            if (w) r.subject += ' ';
            r.subject += words[random() % std::size(words)];
        }
        r.author = names[random() % std::size(names)];
        char date[32];
        std::snprintf(date, sizeof date, "%02u/%02u/20%02u %02u:%02u", 1 + unsigned(random() % 28),
                      1 + unsigned(random() % 12), 10 + unsigned(random() % 17), unsigned(random() % 24),
                      unsigned(random() % 60));
        r.date = date;
        char id[16];
        std::snprintf(id, sizeof id, "%07x", unsigned(random() & 0xFFFFFFF));
        r.id = id;
    }
    return rows;
}

// One line cut with an ellipsis at a width, as the table's cells are painted.
paint::TextJob cell_job(const std::string& text, const paint::FontSpec& font, float width) {
    paint::TextJob job = paint::TextJob::simple(text, font, paint::Srgba8{30, 30, 30, 255}, width);
    job.row_limit = 1;
    job.break_inside_words = true;
    job.newline_breaks = false;
    return job;
}

void lay_out_rows(paint::Fonts& fonts, const std::vector<HistoryRow>& rows) {
    const paint::FontSpec body{12.4f, paint::FontFamily::proportional()};
    const paint::FontSpec mono{12.0f, paint::FontFamily::monospace()};
    for (const HistoryRow& r : rows) {
        fonts.layout_job(cell_job(r.subject, body, 520.0f));
        fonts.layout_job(cell_job(r.author, body, 160.0f));
        fonts.layout_job(cell_job(r.date, body, 120.0f));
        fonts.layout_job(cell_job(r.id, mono, 70.0f));
    }
}

double us_per_row(Clock::duration d, std::size_t rows) {
    return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(rows);
}

int run_text(const std::vector<std::string>& args) {
    const std::size_t count = args.empty() ? 10000 : std::stoul(args[0]);
    if (count == 0) return 1;
    const std::vector<HistoryRow> rows = make_rows(count);
    paint::Fonts fonts(1.0f, 8192, ui::interface_font_definitions());
    fonts.begin_pass(1.0f, 8192);
    const auto cold_start = Clock::now();
    lay_out_rows(fonts, rows);
    const auto cold = Clock::now() - cold_start;
    fonts.begin_pass(1.0f, 8192);
    const auto warm_start = Clock::now();
    lay_out_rows(fonts, rows);
    const auto warm = Clock::now() - warm_start;
    const auto size = fonts.atlas_state().size;
    std::printf("cold_us_per_row: %.3f\n", us_per_row(cold, rows.size()));
    std::printf("warm_us_per_row: %.3f\n", us_per_row(warm, rows.size()));
    std::printf("atlas_bytes: %zu\n", size[0] * size[1] * sizeof(float));
    return 0;
}

const BenchRegistration registration("text", "[ROWS]", run_text);

}  // namespace

}  // namespace quorvane::bench
