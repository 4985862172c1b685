/*
 * Keeps the graph's contents behind a pointer to Data, defined only here, so the special members
 * that need the complete type are compiled here. Copies get their own Data.
 */
#include "graph.h"

namespace quorvane {

struct CommitGraph::Data {
    std::size_t rows = 0;
};

CommitGraph::CommitGraph() : data_(std::make_unique<Data>()) {}
CommitGraph::~CommitGraph() = default;
CommitGraph::CommitGraph(CommitGraph&&) noexcept = default;
CommitGraph& CommitGraph::operator=(CommitGraph&&) noexcept = default;
CommitGraph::CommitGraph(const CommitGraph& other) : data_(std::make_unique<Data>(*other.data_)) {}
CommitGraph& CommitGraph::operator=(const CommitGraph& other) {
    if (this != &other) data_ = std::make_unique<Data>(*other.data_);
    return *this;
}

// A moved-from graph has no Data and counts as empty.
std::size_t CommitGraph::size() const { return data_ ? data_->rows : 0; }

}  // namespace quorvane
