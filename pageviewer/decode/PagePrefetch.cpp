// The background decode of the next page, on one kept thread.
#include "PagePrefetch.h"

#include <QFileInfo>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Log.h"
#include "PageImageBuffer.h"
#include "PageTransform.h"

struct PagePrefetch::Job {
    QString file, rasterType;
    int divisor = 1;
    int rotation = 0;

    std::mutex lock;
    std::condition_variable finished;
    bool begun = false;      // taken by the thread: only it finishes the job now
    bool cancelled = false;  // nobody waits for it: not begun, or its page freed
    bool done = false;
    bool turned = false;
    PageDecoder::Result result;
};

namespace {

PageDecoder::Result decodeTurned(const PagePrefetch::Job& job, bool* turned) {
    PageDecoder::Result result = PageDecoder::DecodePage(job.file, job.rasterType, job.divisor, job.rotation);
    // A format that cannot be turned is left to the panel, which says so.
    *turned = result.turned;
    if (!*turned && job.rotation != 0 && !result.image.isNull() && PageTransform::Supported(result.image.format())) {
        QImage image = PageTransform::Rotate(result.image, job.rotation);
        if (!image.isNull()) {
            result.image = image;
            *turned = true;
        }
    }
    return result;
}

// The thread and the one job waiting for it. Made on first use, after the
// kept pixel memory and the log it uses, so that at exit it is stopped
// (its running decode finished) before they go.
class PrefetchThread {
public:
    PrefetchThread() {
        PageDecoder::KeepPixelMemory();
        lcDecoding();
        thread_ = std::thread([this] { run(); });
    }
    ~PrefetchThread() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            stopping_ = true;
            queued_.reset();
        }
        wake_.notify_one();
        thread_.join();
    }
    // In place of a job not yet begun.
    void Post(std::shared_ptr<PagePrefetch::Job> job) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            queued_ = std::move(job);
        }
        wake_.notify_one();
    }

private:
    void run() {
        for (;;) {
            std::shared_ptr<PagePrefetch::Job> job;
            {
                std::unique_lock<std::mutex> guard(lock_);
                wake_.wait(guard, [this] { return stopping_ || queued_; });
                if (stopping_) return;
                job = std::move(queued_);
                queued_.reset();
            }
            {
                std::lock_guard<std::mutex> guard(job->lock);
                if (job->cancelled) continue;  // taken by Take, or dropped
                job->begun = true;
            }
            bool turned = false;
            PageDecoder::Result result = decodeTurned(*job, &turned);
            std::lock_guard<std::mutex> guard(job->lock);
            // A dropped page is freed here, as the job goes.
            if (job->cancelled) continue;
            job->turned = turned;
            job->result = std::move(result);
            job->done = true;
            job->finished.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::shared_ptr<PagePrefetch::Job> queued_;
    bool stopping_ = false;
    std::thread thread_;
};

PrefetchThread& prefetchThread() {
    static PrefetchThread t;
    return t;
}

}  // namespace

PagePrefetch::~PagePrefetch() { Drop(); }

PagePrefetch::Key PagePrefetch::keyOf(const QString& nativeFile, const QString& rasterType, int divisor,
                                      int rotation) {
    const QFileInfo info(nativeFile);
    return Key{nativeFile, rasterType.toUpper(), divisor, rotation, info.exists() ? info.size() : -1,
               info.exists() ? info.lastModified() : QDateTime()};
}

void PagePrefetch::Drop() {
    if (pending_) {
        std::lock_guard<std::mutex> guard(pending_->lock);
        pending_->cancelled = true;
        pending_->result = {};  // a finished page goes now
    }
    pending_.reset();
    key_ = {};
}

PageDecoder::Result PagePrefetch::Take(const QString& nativeFile, const QString& rasterType, int divisor, int rotation,
                                       bool* turned) {
    if (turned) *turned = false;
    if (pending_ && key_ == keyOf(nativeFile, rasterType, divisor, rotation)) {
        const std::shared_ptr<Job> job = std::move(pending_);
        pending_.reset();
        key_ = {};
        std::unique_lock<std::mutex> guard(job->lock);
        if (job->begun) {
            job->finished.wait(guard, [&] { return job->done; });
            if (turned) *turned = job->turned;
            return std::move(job->result);
        }
        // Not begun yet (the thread is still on a dropped page): it is
        // decoded here rather than after that one.
        job->cancelled = true;
        guard.unlock();
        ++decodedAtOnce;
        bool t = false;
        PageDecoder::Result result = decodeTurned(*job, &t);
        if (turned) *turned = t;
        return result;
    }
    Drop();
    ++decodedAtOnce;
    PageDecoder::Result result = PageDecoder::DecodePage(nativeFile, rasterType, divisor, rotation);
    if (turned) *turned = result.turned;
    return result;
}

void PagePrefetch::Start(const QString& nativeFile, const QString& rasterType, int divisor, int rotation) {
    const Key key = keyOf(nativeFile, rasterType, divisor, rotation);
    if (pending_ && key_ == key) return;
    Drop();
    if (key.size < 0) return;
    key_ = key;
    pending_ = std::make_shared<Job>();
    pending_->file = nativeFile;
    pending_->rasterType = rasterType;
    pending_->divisor = divisor;
    pending_->rotation = rotation;
    prefetchThread().Post(pending_);
}

bool PagePrefetch::Ready(const QString& nativeFile) const {
    if (!pending_ || key_.file != nativeFile) return false;
    std::lock_guard<std::mutex> guard(pending_->lock);
    return pending_->done;
}
