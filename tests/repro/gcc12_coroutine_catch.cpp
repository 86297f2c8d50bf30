// Stand-alone reproduction of a GCC 12 coroutine frame fault; not part of the build.
//
//     g++ -std=c++20 -O0 tests/repro/gcc12_coroutine_catch.cpp -o /tmp/gcc12_coroutine_catch
//     /tmp/gcc12_coroutine_catch             # add --resume to resume the coroutine as a task would
//     clang++-14 -std=c++20 -O0 tests/repro/gcc12_coroutine_catch.cpp -o /tmp/clang14_coroutine_catch
//
// Shape: a coroutine awaits inside the condition of an `if` (or `switch`) in a try block whose handler is
// `catch (...)` declaring nothing. GCC 12.2 (Debian 12.2.0-14) gives the condition's hidden variable
// (`__ifcd_0`, `__swch_0`) the frame's first slot, in front of the resume and destroy pointers that the
// coroutine ABI keeps at offsets 0 and 8. The handle the compiler passes to await_suspend points at the
// frame's start, while `coroutine_handle::from_promise` (get_return_object, every task type) points 8
// bytes further: the two disagree about the same coroutine. Resuming through the awaiting handle calls
// whatever the first slot holds (null: a crash); resuming through the other runs the coroutine on a
// shifted frame that it reads its suspension point and locals from, so it continues in the wrong place
// (an exception then meets whatever handler encloses that place) or not at all. A handler that names
// its exception or declares a local, a task named before the await, or no await inside the condition,
// gives the right layout.
//
// GCC 12.2.0 (-O0 and -O2) prints:
//     handle from the promise:   +8 from the frame start
//     handle given to the awaited object: +0 from the frame start
//     the two handles differ: the frame layout is wrong
//   and with --resume: "Segmentation fault" after "resuming through the awaiting handle".
// clang 14.0.6 prints the same offset twice, "the two handles agree", and with --resume:
//     resuming through the awaiting handle
//       earlier handler caught: result not ready
//       code after the try block ran

#include <coroutine>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

void* frameStart = nullptr;
std::coroutine_handle<> awaitingHandle;

struct Task {
    struct promise_type {
        int value = 0;
        static void* operator new(std::size_t size) { return frameStart = ::operator new(size); }
        static void operator delete(void* frame) { ::operator delete(frame); }
        Task get_return_object() { return Task{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_value(int v) { value = v; }
        void unhandled_exception() { std::puts("  exception left the coroutine"); }
    };
    std::coroutine_handle<promise_type> handle;
};

// An awaited result that is read once the coroutine resumes; here it fails, as a failed task does.
struct PendingResult {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) const noexcept { awaitingHandle = awaiting; }
    int await_resume() const { throw std::logic_error("result not ready"); }
};

Task waitsInCondition() {
    try {
        if (co_await PendingResult{} == 1)
            std::puts("  condition held");
    } catch (...) {
        std::puts("  earlier handler caught: result not ready");
    }
    std::puts("  code after the try block ran");
    co_return 0;
}

long offsetFromFrame(void* address) {
    return static_cast<long>(reinterpret_cast<std::uintptr_t>(address) -
                             reinterpret_cast<std::uintptr_t>(frameStart));
}

} // namespace

int main(int argc, char** argv) {
    const Task task = waitsInCondition();
    std::printf("handle from the promise:   +%ld from the frame start\n",
                offsetFromFrame(task.handle.address()));
    std::printf("handle given to the awaited object: +%ld from the frame start\n",
                offsetFromFrame(awaitingHandle.address()));
    std::puts(task.handle.address() == awaitingHandle.address()
                  ? "the two handles agree"
                  : "the two handles differ: the frame layout is wrong");
    if (argc > 1 && std::strcmp(argv[1], "--resume") == 0) {
        std::puts("resuming through the awaiting handle");
        std::fflush(stdout);
        awaitingHandle.resume();
    }
    return 0;
}
