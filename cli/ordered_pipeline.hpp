// Blocks of work in three stages, as oneTBB's parallel_pipeline runs a serial input filter, a parallel
// one and a serial in-order output filter: blocks are filled in order on the calling thread, computed by
// several threads at once, and written out in their order on the calling thread again. Memory is bounded
// by the blocks, two per thread: one computed, one waiting.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace nerlo::cli {

// Block: the unit of work, with clear() to ready it for reuse. Worker: what a computing thread keeps
// from one block to the next.
template <typename Block, typename Worker> class OrderedPipeline {
public:
    // Must not throw: a block that cannot be computed says so in itself, for the writer to see.
    using Compute = std::function<void(Block&, Worker&)>;
    // Writes a computed block out; false stops the pipeline (the blocks not yet begun are dropped).
    using Write = std::function<bool(Block&)>;

    // Starts up to `threads` threads: fewer if the system refuses to start more (see startError), none
    // at all in which case blocks are computed on the calling thread as they are handed over.
    OrderedPipeline(unsigned threads, Compute compute, Write write)
        : compute_(std::move(compute)), write_(std::move(write)) {
        // What the threads keep is made here, where running out of memory can be reported.
        workers_.reserve(threads);
        for (unsigned i = 0; i < threads; ++i) {
            states_.push_back(std::make_unique<State>());
        }
        for (unsigned i = 0; i < threads; ++i) {
            try {
                workers_.emplace_back([this, &state = states_[i]->worker] { work(state); });
            } catch (const std::system_error& error) {
                startError_ = error.code();
                break;
            }
        }
        const std::size_t blockCount = 2 * std::max<std::size_t>(workers_.size(), 1);
        for (std::size_t i = 0; i < blockCount; ++i) {
            slots_.push_back(std::make_unique<Slot>());
            free_.push_back(slots_.back().get());
        }
    }

    OrderedPipeline(const OrderedPipeline&) = delete;
    OrderedPipeline& operator=(const OrderedPipeline&) = delete;

    ~OrderedPipeline() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            toCompute_.clear();
        }
        workWaiting_.notify_all();
        for (std::thread& worker : workers_) {
            worker.join();
        }
    }

    unsigned threads() const { return static_cast<unsigned>(workers_.size()); }
    // Why fewer threads than asked for started, or no error.
    std::error_code startError() const { return startError_; }
    bool stopped() const { return stopped_; }

    // A cleared block to fill next: when every block is in flight, the oldest is waited for and written.
    Block& freeBlock() {
        while (free_.empty()) {
            writeDone(true);
        }
        Slot* slot = free_.back();
        free_.pop_back();
        return slot->block;
    }

    // Hands over the block filled last (from freeBlock) to be computed.
    void submit(Block& block) {
        Slot* slot = slotOf(block);
        if (workers_.empty()) {
            if (!stopped_) {
                compute_(slot->block, ownWorker());
            }
            slot->done = true;
            inFlight_.push_back(slot);
            writeDone(false);
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            inFlight_.push_back(slot);
            toCompute_.push_back(slot);
        }
        workWaiting_.notify_one();
    }

    // Writes out the blocks at the head of the queue that are done, in order; with wait, at least the
    // first one (unless none is in flight).
    void writeDone(bool wait) {
        for (;;) {
            Slot* slot = nullptr;
            {
                std::unique_lock lock(mutex_);
                if (inFlight_.empty()) {
                    return;
                }
                if (wait) {
                    blockDone_.wait(lock, [&] { return inFlight_.front()->done; });
                } else if (!inFlight_.front()->done) {
                    return;
                }
                slot = inFlight_.front();
                inFlight_.pop_front();
            }
            wait = false;
            if (!stopped_ && !write_(slot->block)) {
                stop();
            }
            slot->block.clear();
            slot->done = false;
            free_.push_back(slot);
        }
    }

    // Waits for every block in flight and writes it out.
    void drain() {
        while (!idle()) {
            writeDone(true);
        }
    }

    bool idle() {
        const std::lock_guard lock(mutex_);
        return inFlight_.empty();
    }

private:
    struct alignas(64) Slot {
        Block block;
        bool done = false; // under the mutex once handed over
    };

    Slot* slotOf(Block& block) {
        for (const auto& slot : slots_) {
            if (&slot->block == &block) {
                return slot.get();
            }
        }
        std::terminate(); // a block that is not the pipeline's own
    }

    Worker& ownWorker() {
        if (!ownWorker_) {
            ownWorker_ = std::make_unique<Worker>();
        }
        return *ownWorker_;
    }

    // The blocks not yet begun are dropped, and nothing more is written; blocks being computed finish.
    void stop() {
        stopped_ = true;
        cancelled_.store(true, std::memory_order_relaxed);
        const std::lock_guard lock(mutex_);
        for (Slot* slot : toCompute_) {
            slot->done = true;
        }
        toCompute_.clear();
    }

    void work(Worker& worker) {
        for (;;) {
            Slot* slot = nullptr;
            {
                std::unique_lock lock(mutex_);
                workWaiting_.wait(lock, [&] { return stopping_ || !toCompute_.empty(); });
                if (toCompute_.empty()) {
                    return;
                }
                slot = toCompute_.front();
                toCompute_.pop_front();
            }
            if (!cancelled_.load(std::memory_order_relaxed)) {
                compute_(slot->block, worker);
            }
            {
                const std::lock_guard lock(mutex_);
                slot->done = true;
            }
            blockDone_.notify_all();
        }
    }

    Compute compute_;
    Write write_;
    std::vector<std::unique_ptr<Slot>> slots_;
    // One per thread, each on cache lines of its own: made one after another by one thread, they would
    // otherwise share lines at their ends, which the threads write row by row.
    struct alignas(64) State {
        Worker worker;
    };
    std::vector<std::unique_ptr<State>> states_;
    std::vector<Slot*> free_;           // the calling thread's alone
    std::unique_ptr<Worker> ownWorker_; // with no thread started
    bool stopped_ = false;              // the calling thread's view of cancelled_
    std::error_code startError_;

    std::mutex mutex_;
    std::condition_variable blockDone_;
    std::condition_variable workWaiting_;
    std::deque<Slot*> inFlight_;  // handed over, oldest first
    std::deque<Slot*> toCompute_; // not yet begun
    bool stopping_ = false;
    std::atomic<bool> cancelled_ = false; // what the threads see of stopped_
    std::vector<std::thread> workers_;    // last: started once everything they use is there
};

} // namespace nerlo::cli
