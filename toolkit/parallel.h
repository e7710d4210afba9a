#pragma once

#include <QtGlobal>

#include <functional>

// Work over many megabytes spread over several processors: a file's decoding, the index of a
// large text. The caller waits for all of it, so nothing outside sees more than one thread.
namespace toolkit {

// How many workers to spread work over `bytes` of memory: one for each few megabytes, at
// most eight (more gain nothing against the memory's own speed), and never more than the
// processors there are.
int workersFor(qsizetype bytes);

// Runs work(worker) for each worker from 0 to workers - 1, worker 0 on the calling thread,
// and returns when every one has returned. work must not throw. Where no thread can be
// started, fewer workers run: work must let any one worker do what the others leave.
void runOnWorkers(int workers, const std::function<void(int worker)> &work);

// Runs task(0) to task(tasks - 1), spread over up to `workers` threads as above, each thread
// taking the next task not yet taken. task must not throw.
void runTasksOnWorkers(int tasks, int workers, const std::function<void(int task)> &task);

} // namespace toolkit
