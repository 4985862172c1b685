// quorvane-bench text [ROWS]: lays out the texts of 10,000 (or ROWS) history rows (subject, author,
// date, short id) the way the history table paints them while it is scrolled through, a screenful
// of rows per frame: each screenful first with none of its texts in the laid-out-text cache (cold),
// then again in the next frame from the cache (warm). Times are the thread's CPU time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench.h"
#include "paint/text/fonts.h"
#include "paint/text/text_layout_types.h"
#include "ui/kit/style.h"

#include <ctime>

// The thread's CPU time: the cost of the work itself, whatever else runs on the machine.
struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(duration(static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec));
    }
};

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

// Lines cut with an ellipsis at a width, as the table's cells are painted; one job per column,
// kept and refilled row after row.
struct CellJob {
    paint::TextJob job;

    CellJob(const paint::FontSpec& font, float width) {
        job = paint::TextJob::simple("", font, paint::Srgba8{30, 30, 30, 255}, width);
        job.row_limit = 1;
        job.break_inside_words = true;
        job.newline_breaks = false;
    }
    void lay_out(paint::Fonts& fonts, const std::string& text) {
        job.text.assign(text);
        job.sections[0].span = {0, text.size()};
        fonts.layout_job(job);
    }
};

struct Columns {
    CellJob subject{{12.4f, paint::FontFamily::proportional()}, 520.0f};
    CellJob author{{12.4f, paint::FontFamily::proportional()}, 160.0f};
    CellJob date{{12.4f, paint::FontFamily::proportional()}, 120.0f};
    CellJob id{{12.0f, paint::FontFamily::monospace()}, 70.0f};

    void lay_out(paint::Fonts& fonts, const HistoryRow& r) {
        subject.lay_out(fonts, r.subject);
        author.lay_out(fonts, r.author);
        date.lay_out(fonts, r.date);
        id.lay_out(fonts, r.id);
    }
};

constexpr std::size_t rows_per_frame = 40;

double us_per_row(Clock::duration d, std::size_t rows) {
    return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(rows);
}

int run_text(const std::vector<std::string>& args) {
    const std::size_t count = args.empty() ? 10000 : std::stoul(args[0]);
    if (count == 0) return 1;
    const std::vector<HistoryRow> rows = make_rows(count);
    paint::Fonts fonts(1.0f, 8192, ui::interface_font_definitions());
    Columns columns;
    Clock::duration cold{}, warm{};
    for (std::size_t first = 0; first < rows.size(); first += rows_per_frame) {
        const std::size_t last = std::min(rows.size(), first + rows_per_frame);
        fonts.begin_pass(1.0f, 8192);
        const auto cold_start = Clock::now();
        for (std::size_t r = first; r < last; ++r) columns.lay_out(fonts, rows[r]);
        cold += Clock::now() - cold_start;
        fonts.begin_pass(1.0f, 8192);
        const auto warm_start = Clock::now();
        for (std::size_t r = first; r < last; ++r) columns.lay_out(fonts, rows[r]);
        warm += Clock::now() - warm_start;
    }
    const auto size = fonts.atlas_state().size;
    std::printf("cold_us_per_row: %.3f\n", us_per_row(cold, rows.size()));
    std::printf("warm_us_per_row: %.3f\n", us_per_row(warm, rows.size()));
    std::printf("atlas_bytes: %zu\n", size[0] * size[1] * sizeof(float));
    return 0;
}

const BenchRegistration registration("text", "[ROWS]", run_text);

}  // namespace

}  // namespace quorvane::bench
