// FreedMemoryWatch: while one lives, the test program's operator delete keeps
// every block it is given instead of freeing it, with a copy of its bytes as
// they were when it was deleted. A handler that goes on after its object was
// deleted under it writes into such a block, and the write stays there to be
// found: no later allocation takes the block, and its old bytes are not
// cleared, as a heap does not clear them. The blocks are freed when the watch
// goes. One watch at a time.
#pragma once

#include <cstddef>

namespace app_testing {

class FreedMemoryWatch {
 public:
  FreedMemoryWatch();
  ~FreedMemoryWatch();
  FreedMemoryWatch(const FreedMemoryWatch&) = delete;
  FreedMemoryWatch& operator=(const FreedMemoryWatch&) = delete;

  // Blocks deleted while the watch lives.
  std::size_t deleted() const;
  // Of those, the blocks whose bytes changed after they were deleted.
  std::size_t WrittenAfterDelete() const;
};

}  // namespace app_testing
