/*
 * Asks the C runtime to return unused heap memory to the system, without reporting the outcome.
 */
#include "platform/memory.h"

#include <malloc.h>

namespace quorvane::platform {

void give_back_free_memory() { _heapmin(); }

}  // namespace quorvane::platform
