// The background decode of the next page.
#include "PagePrefetch.h"

#include <QFileInfo>
#include <thread>

#include "PageTransform.h"

namespace {

template <class S>
void waitFor(S& state) {
    std::unique_lock<std::mutex> guard(state.lock);
    state.finished.wait(guard, [&] { return state.done; });
}

}  // namespace

PagePrefetch::~PagePrefetch() {
    Drop();
    for (const auto& state : dropped_) waitFor(*state);
}

PagePrefetch::Key PagePrefetch::keyOf(const QString& nativeFile, const QString& rasterType, int divisor,
                                      int rotation) {
    const QFileInfo info(nativeFile);
    return Key{nativeFile, rasterType.toUpper(), divisor, rotation, info.exists() ? info.size() : -1,
               info.exists() ? info.lastModified() : QDateTime()};
}

void PagePrefetch::Drop() {
    if (pending_) dropped_.push_back(std::move(pending_));
    pending_.reset();
    key_ = {};
    std::erase_if(dropped_, [](const std::shared_ptr<State>& s) {
        std::lock_guard<std::mutex> guard(s->lock);
        return s->done;
    });
}

PageDecoder::Result PagePrefetch::Take(const QString& nativeFile, const QString& rasterType, int divisor, int rotation,
                                       bool* turned) {
    if (turned) *turned = false;
    if (pending_ && key_ == keyOf(nativeFile, rasterType, divisor, rotation)) {
        const std::shared_ptr<State> state = std::move(pending_);
        pending_.reset();
        key_ = {};
        waitFor(*state);
        if (turned) *turned = state->turned;
        return std::move(state->result);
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
    pending_ = std::make_shared<State>();
    std::thread([state = pending_, nativeFile, rasterType, divisor, rotation] {
        PageDecoder::Result result = PageDecoder::DecodePage(nativeFile, rasterType, divisor, rotation);
        // A format that cannot be turned is left to the panel, which says so.
        bool turned = result.turned;
        if (!turned && rotation != 0 && !result.image.isNull() && PageTransform::Supported(result.image.format())) {
            QImage image = PageTransform::Rotate(result.image, rotation);
            if (!image.isNull()) {
                result.image = image;
                turned = true;
            }
        }
        std::lock_guard<std::mutex> guard(state->lock);
        state->turned = turned;
        state->result = std::move(result);
        state->done = true;
        state->finished.notify_all();
    }).detach();
}

bool PagePrefetch::Ready(const QString& nativeFile) const {
    if (!pending_ || key_.file != nativeFile) return false;
    std::lock_guard<std::mutex> guard(pending_->lock);
    return pending_->done;
}
