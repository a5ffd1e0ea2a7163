#pragma once
// How far a picture being decoded has got, for a thread that reads its rows meanwhile: the
// decoder calls onAllocated once the picture has its size, then raises `ready` after every
// batch of rows (release order: the rows below it are written) and calls onRows, on its own
// thread (an exception from it ends the decode with that exception). A reader on another
// thread sleeps until the rows it needs are there (ready.wait), and gives up when `abandoned` is
// set (the decode failed or was cancelled). Rows are published and the decode abandoned only
// through publish() and abandon(), which wake the sleepers.
#include <atomic>
#include <functional>

namespace vistrel {

struct RowsReady {
    std::atomic<int> ready{0};
    std::atomic<bool> abandoned{false};

    // The first `rows` rows are written.
    void publish(int rows) {
        ready.store(rows, std::memory_order_release);
        ready.notify_all();
    }
    // No more rows come. The count is raised so that the sleepers wake; they look at
    // `abandoned` before the count, so none reads the rows the raise seems to promise.
    void abandon() {
        abandoned.store(true);
        ready.fetch_add(1, std::memory_order_release);
        ready.notify_all();
    }

    std::function<void()> onAllocated;
    std::function<void()> onRows;
};

} // namespace vistrel
