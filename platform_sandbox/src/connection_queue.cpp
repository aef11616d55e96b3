#include "connection_queue.h"

#include <algorithm>

namespace sandbox {

ConnectionQueue::ConnectionQueue(size_t base, size_t limit) : base_(base), limit_(std::max(base, limit)) {
    std::lock_guard<std::mutex> lock(mu_);
    for (size_t i = 0; i < base_; ++i) start_thread();
}

ConnectionQueue::~ConnectionQueue() {
    shutdown();
}

void ConnectionQueue::start_thread() {
    // A thread that has ended only returns from its function after leaving the lock: joining it here
    // cannot wait on us.
    for (size_t id : finished_) {
        threads_[id].join();
        threads_.erase(id);
    }
    finished_.clear();
    size_t id = next_id_++;
    threads_.emplace(id, std::thread([this, id] { work(id); }));
}

void ConnectionQueue::enqueue(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(mu_);
        if (stopping_) return;
        jobs_.push_back(std::move(fn));
        if (idle_ < jobs_.size() && threads_.size() - finished_.size() < limit_) start_thread();
    }
    cv_.notify_one();
}

void ConnectionQueue::work(size_t id) {
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
        ++idle_;
        cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
        if (jobs_.empty()) break;  // stopping, and nothing left to run
        auto fn = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        fn();
        lock.lock();
        // A thread beyond the warm ones ends once there is nothing waiting for it.
        if (!stopping_ && jobs_.empty() && threads_.size() - finished_.size() > base_) break;
    }
    finished_.push_back(id);
}

void ConnectionQueue::shutdown() {
    std::map<size_t, std::thread> all;
    {
        std::lock_guard<std::mutex> lock(mu_);
        stopping_ = true;
        all.swap(threads_);
        finished_.clear();
    }
    cv_.notify_all();
    for (auto& [id, t] : all)
        if (t.joinable()) t.join();
}

size_t ConnectionQueue::threads() const {
    std::lock_guard<std::mutex> lock(mu_);
    return threads_.size() - finished_.size();
}

}  // namespace sandbox
