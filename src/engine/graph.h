#pragma once
// The commit graph drawn left of the history rows: lanes, nodes and their colours, computed row
// by row from the listed commits looking only at the previous row.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/commit.h"

namespace quorvane {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb lane_palette[10] = {{0x35, 0x72, 0xb0}, {0xf0, 0x5c, 0x75}, {0x67, 0xab, 0x49},
                                         {0xf7, 0x92, 0x32}, {0xf6, 0xc3, 0x42}, {0x84, 0xbb, 0xc6},
                                         {0x65, 0x49, 0x82}, {0xff, 0xb3, 0x00}, {0x59, 0xaf, 0xe1},
                                         {0xf1, 0x3a, 0x13}};
inline constexpr Rgb uncommitted_lane_color = {0x7f, 0x7f, 0x7f};
inline constexpr std::string_view uncommitted_row_id = "-1";

struct LaneCell {
    std::string_view target_id;  // the parent this lane leads to; empty when it leads nowhere
    std::size_t from_column = 0;
    std::size_t to_column = 0;
    std::uint8_t kind = 0;       // 0: carried from the row above; 1: starts at this row's node
    std::uint8_t ends_here = 0;  // stops at the node
    std::uint8_t merge = 0;      // joins a lane that already leads to the same parent
    Rgb color;

    bool operator==(const LaneCell&) const = default;
};

struct GraphRow {
    std::vector<LaneCell> cells;
    std::size_t node_column = 0;
    std::size_t width = 0;
    Rgb node_color;

    bool operator==(const GraphRow&) const = default;
};

struct GraphPoint {
    float x = 0, y = 0;
    bool operator==(const GraphPoint&) const = default;
};

// The rows of one layout, kept compact: every 64th row is stored whole and the rows between are
// computed again when asked for, so a long history costs a few bytes per row. The target ids of
// the rows point into the commits' storage, which the graph keeps alive.
class CommitGraph {
public:
    CommitGraph();
    ~CommitGraph();
    CommitGraph(CommitGraph&&) noexcept;
    CommitGraph& operator=(CommitGraph&&) noexcept;
    CommitGraph(const CommitGraph&);
    CommitGraph& operator=(const CommitGraph&);

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    GraphRow operator[](std::size_t row) const { return at(row); }
    GraphRow at(std::size_t row) const;
    // Rows first .. first + count - 1 (fewer at the end), computed in one pass.
    std::vector<GraphRow> rows(std::size_t first, std::size_t count) const;
    // The largest row width of the whole layout.
    std::size_t max_width() const;
    // Bytes held by the layout (for measurements).
    std::size_t memory_bytes() const;

    struct Data;

private:
    std::unique_ptr<Data> data_;

public:
    // For the layout itself.
    Data& data() { return *data_; }
};

// `uncommitted_parents`: absent without an uncommitted row; otherwise its parents (maybe none),
// and that row comes first with the id "-1". The graph keeps what its rows' ids point into.
CommitGraph build_commit_graph(const std::vector<Commit>& commits,
                               const std::optional<std::vector<std::string>>& uncommitted_parents);
// Every row at once; the rows' ids point into `commits` and `uncommitted_parents`.
std::vector<GraphRow> layout_graph(const std::vector<Commit>& commits,
                                   const std::optional<std::vector<std::string>>& uncommitted_parents);

// A palette colour for a new lane of `row` whose previous row is `previous`.
Rgb pick_lane_color(std::size_t& counter, const GraphRow& row, const GraphRow* previous);
bool are_colors_similar(Rgb a, Rgb b);
// The polyline of one cell in its row's coordinates, from the lower end upwards.
std::vector<GraphPoint> lane_edge_points(const LaneCell& cell);

}  // namespace quorvane
