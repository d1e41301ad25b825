/*
 * Runs picture decodes on one worker thread and keeps the results in a least recently used list.
 * decode() puts a job in the worker's queue, the worker fills in its result with the mutex
 * released, and poll() takes the job out, stores the picture through keep() and completes the
 * PictureDecode that the caller holds. The queue is shared under the worker's mutex, while the
 * list, the index and the counters have no lock, so the cache's methods must be called from one
 * thread.
 */
#include "platform/device/picture_cache.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace device {

namespace {
struct Job {
    std::shared_ptr<PictureDecode> decode;
    std::vector<std::uint8_t> bytes;
    std::string key;
    base::Result<Picture> result = base::error("not decoded yet");
    bool finished = false;
    std::uint64_t poll_round = 0;  // the poll() count when it was queued
};
}  // namespace

// One worker thread decoding in queue order. Jobs stay in `jobs` until poll() hands them over
// on the owner's thread, so the owner alone touches the PictureDecode objects.
struct PictureCache::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::deque<std::shared_ptr<Job>> jobs;
    std::size_t next = 0;  // index in `jobs` of the first job not yet decoded
    bool stopping = false;
    std::uint64_t polls = 0;                // owner's thread only
    std::thread thread{[this] { run(); }};  // last: starts once the rest exists

    // Jobs not yet started are dropped, but a decode already under way runs to its end before
    // join() returns.
    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || next < jobs.size(); });
            if (stopping) return;
            std::shared_ptr<Job> job = jobs[next++];
            // Decoding runs unlocked so that the owner can queue more meanwhile; the shared
            // pointer keeps the job alive.
            lock.unlock();
            auto result = decode_picture(job->bytes, job->key);
            lock.lock();
            job->result = std::move(result);
            // The compressed bytes are of no more use, and the job may still wait for its poll.
            // Emptying a vector can leave its capacity allocated, hence the shrink.
            job->bytes = {};
            job->bytes.shrink_to_fit();
            job->finished = true;
            finished.notify_all();
        }
    }
};

PictureCache::PictureCache(std::size_t budget_bytes) : budget_(budget_bytes) {}

PictureCache::~PictureCache() = default;

std::shared_ptr<const Picture> PictureCache::find(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    // splice moves the node without invalidating its iterator, so the index entry stays right.
    recent_.splice(recent_.begin(), recent_, it->second);
    return it->second->second;
}

std::shared_ptr<PictureDecode> PictureCache::decode(std::string key,
                                                    std::vector<std::uint8_t> bytes) {
    auto decode = std::shared_ptr<PictureDecode>(new PictureDecode(key));
    if (auto kept = find(key)) {
        decode->picture_ = std::move(kept);
        decode->done_ = true;
        return decode;
    }
    if (!worker_) worker_ = std::make_unique<Worker>();
    auto job = std::make_shared<Job>();
    job->decode = decode;
    job->bytes = std::move(bytes);
    job->key = std::move(key);
    job->poll_round = worker_->polls;
    {
        std::lock_guard lock(worker_->mutex);
        worker_->jobs.push_back(std::move(job));
    }
    worker_->wake.notify_one();
    ++decodes_run_;
    return decode;
}

base::Result<std::shared_ptr<const Picture>> PictureCache::decode_now(
    const std::string& key, std::span<const std::uint8_t> bytes) {
    if (auto kept = find(key)) return kept;
    ++decodes_run_;
    auto decoded = decode_picture(bytes, key);
    if (!decoded) return base::error(decoded.error());
    auto picture = std::make_shared<const Picture>(std::move(decoded).value());
    keep(picture, key);
    return picture;
}

void PictureCache::poll() {
    if (!worker_) return;
    // A job queued when polls is 3 gets poll_round 3. The next poll has round 3 and leaves it,
    // since 3 < 3 is false; the one after has round 4 and takes it.
    const std::uint64_t round = worker_->polls++;
    std::vector<std::shared_ptr<Job>> handed;
    {
        std::unique_lock lock(worker_->mutex);
        auto& jobs = worker_->jobs;
        while (!jobs.empty() && jobs.front()->poll_round < round) {
            worker_->finished.wait(lock, [&] { return jobs.front()->finished; });
            handed.push_back(std::move(jobs.front()));
            jobs.pop_front();
            // next counts from the front of the queue, so it drops by one with each job removed.
            // The removed job was finished and so lay before next, which keeps it from going below
            // zero.
            --worker_->next;
        }
    }
    for (auto& job : handed) {
        auto& decode = *job->decode;
        if (job->result) {
            auto picture = std::make_shared<const Picture>(std::move(job->result).value());
            keep(picture, job->key);
            decode.picture_ = std::move(picture);
        } else {
            decode.error_ = job->result.error();
        }
        decode.done_ = true;
    }
}

std::size_t PictureCache::pending() const {
    if (!worker_) return 0;
    std::lock_guard lock(worker_->mutex);
    return worker_->jobs.size();
}

void PictureCache::keep(const std::shared_ptr<const Picture>& picture, const std::string& key) {
    // A picture over the whole budget is not kept, though the caller still gets it.
    if (picture->bytes() > budget_) return;
    if (auto it = index_.find(key); it != index_.end()) {
        bytes_kept_ -= it->second->second->bytes();
        recent_.erase(it->second);
        index_.erase(it);
    }
    recent_.emplace_front(key, picture);
    index_[key] = recent_.begin();
    bytes_kept_ += picture->bytes();
    // Ends at the latest with the new picture alone in the list, since that one fits the budget.
    while (bytes_kept_ > budget_) {
        auto& [old_key, old] = recent_.back();
        bytes_kept_ -= old->bytes();
        // old_key refers into the list node, so the index entry goes before the node does.
        index_.erase(old_key);
        recent_.pop_back();
    }
}

}  // namespace device
