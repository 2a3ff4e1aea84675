// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Memory for the output pane's text, in blocks mapped straight from the kernel: a freed
// block goes back to the system at once, a line that grows is remapped rather than
// copied, and the front of one can be given back while its end is kept.
#include <cstddef>

namespace text_memory {

// The unit all sizes below are rounded up to.
std::size_t pageSize();
std::size_t roundUp(std::size_t bytes);

// At least size bytes, their pages taken in one call where the kernel can.
char* allocate(std::size_t size);
void release(char* bytes, std::size_t size);
// The block moved or grown in place to newSize; the bytes it held stay.
char* grow(char* bytes, std::size_t size, std::size_t newSize);
// Gives back the first bytes (a whole number of pages) of a block.
void releaseFront(char* bytes, std::size_t count);

} // namespace text_memory
