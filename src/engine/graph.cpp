/*
 * Lays out a commit list as rows of coloured lanes, each row computed from the row before it, its
 * commit's parents and a running colour counter. Ids are first interned as small numbers, so the
 * layout compares integers and turns them back into text and colours only when a row is handed
 * out. A graph keeps every 64th row with its counter instead of all rows; a request replays the
 * layout from the nearest kept row at or before it. This works only while the layout depends on
 * nothing but those inputs, so any new state carried between rows must go into the checkpoints
 * too.
 */
#include "engine/graph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace quorvane {

namespace {

// Colours inside the layout are small indices: the palette, then grey, then the colour a row
// starts with before its node's colour is chosen.
constexpr std::uint8_t grey_index = 10;
constexpr std::uint8_t initial_index = 11;
// One more than the highest index; colour sets are 16-bit masks, so it cannot exceed 16.
constexpr std::uint8_t color_count = 12;
constexpr Rgb initial_node_color = {0x00, 0x52, 0xcc};

constexpr Rgb color_of(std::uint8_t index) {
    return index < 10 ? lane_palette[index] : index == grey_index ? uncommitted_lane_color : initial_node_color;
}

// These two numbers must match the order in which the IdTable constructor fills its ids.
constexpr std::uint32_t no_target = 0;    // the empty id
constexpr std::uint32_t uncommitted = 1;  // "-1"
constexpr std::size_t checkpoint_every = 64;

// One lane segment, from column `from` on the previous row's side to column `to` on the next row's
// side. Kind 0 is carried over from the previous row and kind 1 starts at this row's node.
// `target` is the commit the lane is heading for. A segment with `merge` set joins another lane
// with that target, so the next row does not carry it.
struct Cell {
    std::uint32_t target = no_target;
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    std::uint8_t kind = 0;
    std::uint8_t ends_here = 0;
    std::uint8_t merge = 0;
    std::uint8_t color = 0;
};

struct Row {
    std::vector<Cell> cells;
    std::uint32_t node_column = 0;
    std::uint32_t width = 0;
    std::uint8_t node_color = initial_index;
};

// similar_masks[a] has bit b set when colours a and b are similar.
struct SimilarTable {
    // Comparing a candidate with every colour in a row then takes a single AND.
    std::uint16_t masks[color_count] = {};
    SimilarTable() {
        for (std::uint8_t a = 0; a < color_count; ++a)
            for (std::uint8_t b = 0; b < color_count; ++b)
                if (are_colors_similar(color_of(a), color_of(b))) masks[a] |= std::uint16_t(1u << b);
    }
};

const SimilarTable& similar_table() {
    static const SimilarTable table;
    return table;
}

// The node colour counts as well, even while it is still the initial one.
std::uint16_t colors_of(const Row& row) {
    std::uint16_t mask = std::uint16_t(1u << row.node_color);
    for (const Cell& c : row.cells) mask |= std::uint16_t(1u << c.color);
    return mask;
}

// Takes the first palette colour that resembles nothing in this row or the previous one. When all
// ten are rejected, the counter moves on and picks regardless of similarity: a counter of 9
// becomes 10 and gives index 0. The result therefore depends on the order of calls.
std::uint8_t pick_color_index(std::size_t& counter, const Row& row, const Row* previous) {
    std::uint16_t present = colors_of(row);
    if (previous) present |= colors_of(*previous);
    const auto& table = similar_table();
    for (std::uint8_t candidate = 0; candidate < 10; ++candidate) {
        if (!(table.masks[candidate] & present)) return candidate;
    }
    ++counter;
    return static_cast<std::uint8_t>(counter % 10);
}

// One row of the layout from the previous row and the row's commit.
void layout_row(const Row* previous, std::uint32_t id, const std::uint32_t* parents, std::size_t parent_count,
                bool grey, std::size_t& counter, Row& row, std::vector<Cell>& pending) {
    // Both buffers are reused from row to row; clearing keeps their capacity.
    row.cells.clear();
    pending.clear();
    row.node_column = 0;
    row.width = 0;
    row.node_color = initial_index;
    std::uint32_t first_parent = parent_count ? parents[0] : no_target;
    std::uint32_t next = 0;
    bool placed = false;
    auto choose = [&]() { return grey ? grey_index : pick_color_index(counter, row, previous); };
    auto find_in_previous = [&](std::uint32_t target) -> const Cell* {
        if (!previous) return nullptr;
        for (const Cell& c : previous->cells)
            if (c.target == target) return &c;
        return nullptr;
    };

    // The widest column: carried cells start at columns of the previous row and end at columns
    // below `next`; later cells are counted as they are added.
    std::uint32_t widest = 0;
    if (previous) {
        row.cells.reserve(previous->cells.size() + parent_count + 1);
        for (const Cell& c : previous->cells) {
            // These lanes stopped at the previous row's node or ran into another lane, so nothing
            // of them reaches this row.
            if (c.ends_here || c.merge) continue;
            widest = c.to > widest ? c.to : widest;
            row.cells.push_back(Cell{c.target, c.to, 0, 0, 0, 0, c.color});
            // Lanes for other commits close up to the left in their old order: if column 1 of 0,
            // 1, 2 has ended, the lane in column 2 moves to 1.
            if (c.target != id) {
                row.cells.back().to = next++;
            } else if (!placed) {
                // The first lane waiting for this commit gives the node its column, and goes on
                // towards the first parent.
                row.node_column = next;
                // The grey of the uncommitted row stops at the first commit it reaches, where the
                // lane gets a palette colour.
                std::uint8_t color = c.color == grey_index ? pick_color_index(counter, row, previous) : c.color;
                row.node_color = color;
                Cell& carried = row.cells.back();
                carried.color = color;
                carried.to = row.node_column;
                carried.target = first_parent;
                // A commit without parents ends its lane at the node.
                carried.ends_here = first_parent == no_target;
                for (std::size_t i = 1; i < parent_count; ++i) {
                    std::uint32_t p = parents[i];
                    // A further parent that already has a lane is joined in that lane's colour;
                    // otherwise it gets a new lane. Columns have to wait in `pending`, because
                    // lanes still to be carried take theirs first.
                    const Cell* followed = find_in_previous(p);
                    Cell segment{p, row.node_column, 0, 1, std::uint8_t(p == no_target), 0, 0};
                    if (followed) {
                        segment.color = followed->color;
                        segment.merge = 1;
                    } else {
                        segment.color = choose();
                    }
                    pending.push_back(segment);
                }
                ++next;
                placed = true;
            } else {
                // Further lanes waiting for the same commit bend into the node and end there. They
                // take no column, so `next` stays as it is.
                row.cells.back().to = row.node_column;
                row.cells.back().ends_here = 1;
            }
        }
    }

    // The check keeps `next - 1` from wrapping around when no column was taken.
    if (next > 0) widest = std::max(widest, next - 1);

    // No lane was waiting for this commit, as with a branch tip or the first row, so the node
    // opens a column to the right of the carried lanes.
    if (!placed) {
        row.node_column = next;
        std::uint8_t color = choose();
        row.node_color = color;
        row.cells.push_back(
            Cell{first_parent, row.node_column, row.node_column, 1, std::uint8_t(first_parent == no_target), 0, color});
        for (std::size_t i = 1; i < parent_count; ++i) {
            std::uint32_t p = parents[i];
            if (const Cell* followed = find_in_previous(p)) {
                widest = std::max(widest, followed->to);
                row.cells.push_back(Cell{p, row.node_column, followed->to, 1, std::uint8_t(p == no_target), 1,
                                         followed->color});
            } else {
                pending.push_back(Cell{p, row.node_column, 0, 1, std::uint8_t(p == no_target), 0, choose()});
            }
        }
        next = row.node_column + 1;
    }

    // All carried lanes have their columns by now. A merge segment ends in the column of this
    // row's lane with the same target; the others, and a merge that finds no such lane, open new
    // columns on the right.
    for (Cell segment : pending) {
        const Cell* same = nullptr;
        if (segment.merge) {
            for (const Cell& c : row.cells)
                if (c.target == segment.target) {
                    same = &c;
                    break;
                }
        }
        if (same) segment.to = same->to;
        else segment.to = next++;
        widest = std::max(widest, segment.to);
        row.cells.push_back(segment);
    }

    // Pending segments and the node's lane start at the node.
    row.width = std::max(widest, row.node_column) + 1;
}

// Interns commit ids as small numbers. Open addressing over 8-byte slots, each holding 32 bits
// of its id's hash beside the index, so that most probes touch only the slot array.
class IdTable {
public:
    explicit IdTable(std::size_t expected) {
        // The capacity stays a power of two so that `hash & (capacity - 1)` selects a slot, and
        // starts at no less than twice the expected count: 100 ids need 204 slots and get 256.
        std::size_t capacity = 16;
        while (capacity < expected * 2 + 4) capacity *= 2;
        slots_.assign(capacity, 0);
        ids_.reserve(expected + 2);
        // Index 0 is the empty id and never enters the slots, where 0 means free.
        ids_.push_back({});
        ids_.push_back(uncommitted_row_id);
        insert_slot(1, hash(ids_[1]));
    }

    // Gives equal ids the same number. The table keeps a view of the first text seen for an id and
    // no copy, so that text must outlive every use of the ids.
    std::uint32_t intern(std::string_view id) {
        if (id.empty()) return no_target;
        std::uint64_t h = hash(id);
        auto tag = static_cast<std::uint32_t>(h >> 32);
        std::size_t mask = slots_.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            std::uint64_t slot = slots_[i];
            auto index = static_cast<std::uint32_t>(slot);
            if (index == 0) {
                // Keeps the slots at most about half full, so probes stay short and a free slot
                // always ends the search. With 16 slots the table grows when `ids_` holds 8
                // entries. Growing moves the slots, so the search starts again.
                if ((ids_.size() + 1) * 2 > slots_.size()) {
                    grow();
                    return intern(id);
                }
                index = static_cast<std::uint32_t>(ids_.size());
                ids_.push_back(id);
                slots_[i] = (std::uint64_t(tag) << 32) | index;
                return index;
            }
            // The tag rules out nearly all other ids without touching their text; the full
            // comparison decides.
            if (static_cast<std::uint32_t>(slot >> 32) == tag && ids_[index] == id) return index;
        }
    }

    // Leaves the table without its ids, so it must be the last call.
    std::vector<std::string_view> take_ids() { return std::move(ids_); }

private:
    // Reads only the first 16 bytes of a long id, which is enough for hex hashes. Ids that share
    // them land on the same slots and are told apart by the comparison in `intern`.
    static std::uint64_t hash(std::string_view id) {
        std::uint64_t a = 0, b = 0;
        if (id.size() >= 16) {
            std::memcpy(&a, id.data(), 8);
            std::memcpy(&b, id.data() + 8, 8);
        } else {
            a = std::hash<std::string_view>{}(id);
        }
        std::uint64_t h = (a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xC2B2AE3D27D4EB4Full;
        // Mixes high bits into the low ones, which choose the slot.
        return h ^ (h >> 29);
    }
    // Does not look for an equal id; callers pass indices that are not in the slots yet.
    void insert_slot(std::uint32_t index, std::uint64_t h) {
        std::size_t mask = slots_.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            if (static_cast<std::uint32_t>(slots_[i]) == 0) {
                slots_[i] = (std::uint64_t(static_cast<std::uint32_t>(h >> 32)) << 32) | index;
                return;
            }
        }
    }
    // Only the slots are rebuilt. Indices do not change, so numbers already handed out stay valid.
    void grow() {
        slots_.assign(slots_.size() * 2, 0);
        for (std::uint32_t i = 1; i < ids_.size(); ++i) insert_slot(i, hash(ids_[i]));
    }

    std::vector<std::uint64_t> slots_;  // hash tag << 32 | index; index 0 marks a free slot
    std::vector<std::string_view> ids_;
};

}  // namespace

// The parents of row i are `parents[parent_start[i]]` up to, but not including,
// `parents[parent_start[i + 1]]`; rows with 1, 2 and 0 parents give the offsets 0, 1, 3, 3. Text
// that the ids view is held through shared pointers, so a copied graph can keep the same views.
struct CommitGraph::Data {
    std::vector<std::string_view> ids;  // index -> id text
    // Keeps the commits' text alive for the views in `ids`.
    std::vector<std::shared_ptr<const std::string>> storages;
    std::shared_ptr<const std::string> own_text;  // the uncommitted row's parent ids
    std::vector<std::uint32_t> row_ids;
    std::vector<std::uint32_t> parent_start;  // rows + 1 offsets into parents
    std::vector<std::uint32_t> parents;
    bool has_uncommitted = false;
    struct Checkpoint {
        Row row;
        // The value after this row was laid out, which is what the next row starts from.
        std::size_t counter = 0;
    };
    std::vector<Checkpoint> checkpoints;  // rows 0, 64, 128, ...
    std::size_t max_width = 0;

    std::size_t rows() const { return row_ids.size(); }

    void step(std::size_t index, const Row* previous, std::size_t& counter, Row& row, std::vector<Cell>& pending) const {
        // Only the uncommitted row, always row 0, is drawn grey.
        layout_row(previous, row_ids[index], parents.data() + parent_start[index],
                   parent_start[index + 1] - parent_start[index], has_uncommitted && index == 0, counter, row, pending);
    }

    // The cells' targets are views of the id text, not copies.
    GraphRow to_graph_row(const Row& row) const {
        GraphRow out;
        out.cells.reserve(row.cells.size());
        for (const Cell& c : row.cells)
            out.cells.push_back(LaneCell{ids[c.target], c.from, c.to, c.kind, c.ends_here, c.merge, color_of(c.color)});
        out.node_column = row.node_column;
        out.width = row.width;
        out.node_color = color_of(row.node_color);
        return out;
    }

    // Calls fn(index, row) for the rows first .. last - 1.
    template <class Fn>
    void replay(std::size_t first, std::size_t last, Fn&& fn) const {
        if (first >= last) return;
        const Checkpoint& start = checkpoints[first / checkpoint_every];
        std::size_t index = first / checkpoint_every * checkpoint_every;
        std::size_t counter = start.counter;
        // Works on a copy of the checkpoint, so the graph itself is not changed.
        Row a = start.row, b;
        std::vector<Cell> pending;
        Row* current = &a;
        Row* spare = &b;
        for (;;) {
            if (index >= first) fn(index, *current);
            // Leaves before the step, so no row at or past `last` is laid out.
            if (++index >= last) break;
            step(index, current, counter, *spare, pending);
            // The finished row becomes the previous one and the older buffer is overwritten next.
            std::swap(current, spare);
        }
    }
};

CommitGraph::CommitGraph() : data_(std::make_unique<Data>()) {}
CommitGraph::~CommitGraph() = default;
// A moved-from graph has no data, which is why the accessors test the pointer.
CommitGraph::CommitGraph(CommitGraph&&) noexcept = default;
CommitGraph& CommitGraph::operator=(CommitGraph&&) noexcept = default;
// Copying a moved-from graph gives an empty one.
CommitGraph::CommitGraph(const CommitGraph& other)
    : data_(other.data_ ? std::make_unique<Data>(*other.data_) : std::make_unique<Data>()) {}
CommitGraph& CommitGraph::operator=(const CommitGraph& other) {
    if (this != &other) data_ = other.data_ ? std::make_unique<Data>(*other.data_) : std::make_unique<Data>();
    return *this;
}

std::size_t CommitGraph::size() const { return data_ ? data_->rows() : 0; }

// A row past the end gives a default row. Each call replays from a checkpoint, so use `rows` for a
// range.
GraphRow CommitGraph::at(std::size_t row) const {
    GraphRow result;
    if (row >= size()) return result;
    data_->replay(row, row + 1, [&](std::size_t, const Row& r) { result = data_->to_graph_row(r); });
    return result;
}

std::vector<GraphRow> CommitGraph::rows(std::size_t first, std::size_t count) const {
    std::vector<GraphRow> result;
    // Limiting `count` first keeps a huge value, meant as "all the rest", from overflowing the
    // sum.
    std::size_t last = std::min(size(), first + std::min(count, size()));
    if (first >= last) return result;
    result.reserve(last - first);
    data_->replay(first, last, [&](std::size_t, const Row& r) { result.push_back(data_->to_graph_row(r)); });
    return result;
}

std::size_t CommitGraph::max_width() const { return data_ ? data_->max_width : 0; }

// An estimate from capacities. The commits' shared text is left out, but the graph's own copy of
// the parent ids is counted.
std::size_t CommitGraph::memory_bytes() const {
    if (!data_) return 0;
    const Data& d = *data_;
    std::size_t bytes = sizeof(Data) + d.ids.capacity() * sizeof(std::string_view) +
                        d.storages.capacity() * sizeof(d.storages[0]) +
                        (d.row_ids.capacity() + d.parent_start.capacity() + d.parents.capacity()) * 4 +
                        d.checkpoints.capacity() * sizeof(Data::Checkpoint);
    for (const auto& cp : d.checkpoints) bytes += cp.row.cells.capacity() * sizeof(Cell);
    if (d.own_text) bytes += d.own_text->capacity();
    return bytes;
}

namespace {

// Lays out the rows; the uncommitted row's parent ids are copied into the graph when
// `copy_parents` is set, else the graph's ids point into the caller's list.
CommitGraph build_graph(const std::vector<Commit>& commits,
                        const std::optional<std::vector<std::string>>& uncommitted_parents, bool copy_parents) {
    CommitGraph graph;
    CommitGraph::Data& d = graph.data();
    std::size_t rows = commits.size() + (uncommitted_parents ? 1 : 0);
    IdTable table(rows + rows / 4 + 8);
    d.row_ids.reserve(rows);
    d.parent_start.reserve(rows + 1);
    d.parents.reserve(rows + rows / 4);
    d.parent_start.push_back(0);

    // Listed ids first, so that they point into the commits' own storage.
    std::vector<std::uint32_t> listed(commits.size());
    for (std::size_t i = 0; i < commits.size(); ++i) listed[i] = table.intern(commits[i].id);
    // A parent is most often one of the next few commits listed: look there before hashing.
    auto parent_index = [&](std::size_t row, std::string_view parent) {
        // Looks at up to eight following commits.
        std::size_t end = std::min(commits.size(), row + 9);
        for (std::size_t k = row + 1; k < end; ++k) {
            std::string_view id = commits[k].id;
            if (id.size() == parent.size() && std::memcmp(id.data(), parent.data(), id.size()) == 0) return listed[k];
        }
        return table.intern(parent);
    };
    if (uncommitted_parents) {
        d.has_uncommitted = true;
        std::vector<std::string_view> views;
        // The text is completed before any view is taken, since appending could move it. Two ids
        // of 40 characters give views at 0 and 40.
        if (copy_parents) {
            std::string text;
            for (const auto& p : *uncommitted_parents) text += p;
            d.own_text = std::make_shared<const std::string>(std::move(text));
            std::size_t at = 0;
            for (const auto& p : *uncommitted_parents) {
                views.push_back(std::string_view(*d.own_text).substr(at, p.size()));
                at += p.size();
            }
        } else {
            for (const auto& p : *uncommitted_parents) views.push_back(p);
        }
        d.row_ids.push_back(uncommitted);
        for (std::string_view p : views) d.parents.push_back(table.intern(p));
        d.parent_start.push_back(static_cast<std::uint32_t>(d.parents.size()));
    }
    const std::string* last_storage = nullptr;
    for (std::size_t i = 0; i < commits.size(); ++i) {
        const Commit& commit = commits[i];
        // Neighbouring commits often share one storage, so a run of them stores the pointer once.
        if (commit.storage && commit.storage.get() != last_storage) {
            last_storage = commit.storage.get();
            d.storages.push_back(commit.storage);
        }
        d.row_ids.push_back(listed[i]);
        for (std::string_view p : commit.parents) d.parents.push_back(parent_index(i, p));
        d.parent_start.push_back(static_cast<std::uint32_t>(d.parents.size()));
    }
    // Every id has been interned by now; the rows can only be laid out after this in terms of
    // fixed numbers.
    d.ids = table.take_ids();
    d.ids.shrink_to_fit();
    d.parents.shrink_to_fit();
    d.storages.shrink_to_fit();

    // Lay out every row once, keeping every 64th row whole.
    d.checkpoints.reserve((rows + checkpoint_every - 1) / checkpoint_every);
    Row a, b;
    std::vector<Cell> pending;
    Row* current = &a;
    Row* previous = nullptr;
    Row* spare = &b;
    std::size_t counter = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        d.step(i, previous, counter, *current, pending);
        d.max_width = std::max<std::size_t>(d.max_width, current->width);
        if (i % checkpoint_every == 0) d.checkpoints.push_back({*current, counter});
        // `previous` must be set before the swap: it keeps the row just made, while `current`
        // turns to the other buffer.
        previous = current;
        std::swap(current, spare);
    }
    return graph;
}

}  // namespace

// The parent ids are copied, so `uncommitted_parents` may go away while the graph lives on.
CommitGraph build_commit_graph(const std::vector<Commit>& commits,
                               const std::optional<std::vector<std::string>>& uncommitted_parents) {
    return build_graph(commits, uncommitted_parents, true);
}

std::vector<GraphRow> layout_graph(const std::vector<Commit>& commits,
                                   const std::optional<std::vector<std::string>>& uncommitted_parents) {
    // The ids of the rows point into `commits` and `uncommitted_parents`, which the caller keeps.
    CommitGraph graph = build_graph(commits, uncommitted_parents, false);
    return graph.rows(0, graph.size());
}

// The same choice as `pick_color_index`, made on real colours instead of masks; a change to one
// rule needs the same change in the other.
Rgb pick_lane_color(std::size_t& counter, const GraphRow& row, const GraphRow* previous) {
    for (const Rgb& candidate : lane_palette) {
        bool rejected = are_colors_similar(row.node_color, candidate);
        for (const LaneCell& c : row.cells) rejected = rejected || are_colors_similar(c.color, candidate);
        if (previous) {
            rejected = rejected || are_colors_similar(previous->node_color, candidate);
            for (const LaneCell& c : previous->cells) rejected = rejected || are_colors_similar(c.color, candidate);
        }
        if (!rejected) return candidate;
    }
    ++counter;
    return lane_palette[counter % 10];
}

// Compares hue and brightness and ignores saturation. A grey or white has no hue and is similar to
// nothing, not even itself.
bool are_colors_similar(Rgb a, Rgb b) {
    struct Hv {
        double h = 0, v = 0;
        bool has_hue = true;
    };
    auto convert = [](Rgb c) {
        Hv out;
        int r = c.r, g = c.g, b = c.b;
        int max = std::max({r, g, b}), min = std::min({r, g, b});
        out.v = max / 255.0;
        // Black returns with hue 0 and still counts as having one.
        if (max == 0) return out;
        int delta = max - min;
        if (delta == 0) {
            out.has_hue = false;
            return out;
        }
        double h;
        if (r == max) h = double(g - b) / delta;
        else if (g == max) h = double(b - r) / delta + 2;
        else h = double(r - g) / delta + 4;
        out.h = 60 * h;
        // Red with more blue than green comes out negative: (255, 0, 128) gives about -30 and
        // becomes about 330.
        if (out.h < 0) out.h += 360;
        return out;
    };
    Hv x = convert(a), y = convert(b);
    if (!x.has_hue || !y.has_hue) return false;
    if (std::fabs(x.v - y.v) >= 0.10001) return false;
    // Hue is a circle, so 10 and 350 are 20 apart: the second test computes 10 + 360 - 350.
    return std::fabs(x.h - y.h) < 43.2 || (x.h < 36 && std::fabs(x.h + 360 - y.h) < 43.2) ||
           (y.h < 36 && std::fabs(y.h + 360 - x.h) < 43.2);
}

// Points run from the `to` end back to the `from` end. A y of 20 is the next row's side, -0.5 the
// previous row's side, and 9 to 10.5 the height of the node. Column 2 has its centre at x = 11 * 2
// + 6 = 28.
std::vector<GraphPoint> lane_edge_points(const LaneCell& cell) {
    auto x = [](std::size_t column) { return float(11 * column + 6); };
    float xf = x(cell.from_column), xt = x(cell.to_column);
    if (cell.from_column == cell.to_column)
        return {{xt, cell.ends_here ? 10.5f : 20.f}, {xf, cell.kind == 1 ? 9.f : -0.5f}};
    if (cell.ends_here) {
        if (cell.kind == 1) return {{xt, 10.5f}, {xf, 9.f}};
        return {{xt, 10.5f}, {xf, 2.f}, {xf, -0.5f}};
    }
    // A lane leaving the node slants to its new column and then runs straight; a carried lane
    // changes column above the node's height.
    if (cell.kind == 1) return {{xt, 20.f}, {xt, 17.f}, {xf, 9.f}};
    return {{xt, 20.f}, {xt, 17.f}, {xt, 9.5f}, {xf, 2.f}, {xf, -0.5f}};
}

}  // namespace quorvane
