/*
 * Splits work between the calling thread and extra threads that live only for one call.
 * runOnWorkers starts and joins them; runTasksOnWorkers builds on it with a shared counter from
 * which each worker takes its next task.
 */
#include "toolkit/parallel.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace toolkit {

namespace {

constexpr qsizetype BytesPerWorker = qsizetype(4) << 20;
constexpr int MostWorkers = 8;

} // namespace

int workersFor(qsizetype bytes)
{
    static const int processors = int(std::max(1u, std::thread::hardware_concurrency()));
    // 10 MiB gives 10 / 4 = 2 workers; less than 4 MiB still gives 1.
    return int(std::clamp<qsizetype>(bytes / BytesPerWorker, 1, std::min(MostWorkers, processors)));
}

void runOnWorkers(int workers, const std::function<void(int worker)> &work)
{
    std::vector<std::thread> threads;
    threads.reserve(size_t(std::max(workers - 1, 0)));
    try {
        for (int worker = 1; worker < workers; ++worker)
            threads.emplace_back(work, worker);
    } catch (const std::system_error &) {
        // The process may start no more threads: those started and this one do it all.
    }
    work(0);
    for (std::thread &thread : threads)
        thread.join();
}

void runTasksOnWorkers(int tasks, int workers, const std::function<void(int task)> &task)
{
    std::atomic<int> next{0};
    runOnWorkers(std::min(tasks, workers), [&](int) {
        // fetch_add hands each number to one worker only, so no task runs twice, and one worker
        // alone would finish them all.
        for (int taken; (taken = next.fetch_add(1)) < tasks;)
            task(taken);
    });
}

} // namespace toolkit
