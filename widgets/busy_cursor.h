#pragma once
// Shows the busy pointer for its lifetime; always restores the pointer, whatever way the scope ends.

namespace tessaril {

class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace tessaril
