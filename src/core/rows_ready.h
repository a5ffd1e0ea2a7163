#pragma once
// How far a picture being decoded has got, for a thread that reads its rows meanwhile: the
// decoder calls onAllocated once the picture has its size, then raises `ready` after every
// batch of rows (release order: the rows below it are written) and calls onRows, on its own
// thread (an exception from it ends the decode with that exception). A reader on another
// thread waits for the rows it needs, and gives up when `abandoned` is set (the decode failed
// or was cancelled).
#include <atomic>
#include <functional>

namespace vistrel {

struct RowsReady {
    std::atomic<int> ready{0};
    std::atomic<bool> abandoned{false};
    std::function<void()> onAllocated;
    std::function<void()> onRows;
};

} // namespace vistrel
