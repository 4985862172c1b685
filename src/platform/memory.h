#pragma once
// The process's heap: memory freed after a large piece of work (the text of a long git listing)
// handed back to the system instead of kept for later allocations.
namespace quorvane::platform {

void give_back_free_memory();

}  // namespace quorvane::platform
