// Decoding the page a user is likely to turn to next, in the background:
// the control panel shows a page and names the next one in its order; when
// the user gets there the page is already decoded. Only the loading core
// runs off the GUI thread; widgets are never touched there.
#pragma once
#include <QDateTime>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "PageDecoder.h"

class PagePrefetch {
public:
    PagePrefetch() = default;
    ~PagePrefetch();  // waits for the decodes still running
    PagePrefetch(const PagePrefetch&) = delete;
    PagePrefetch& operator=(const PagePrefetch&) = delete;

    // The page (a native file name, found by the caller): the background
    // result when it was decoded for this file as it is now, else decoded
    // at once. A background decode of another page is dropped. *turned
    // says whether the image is already turned by the rotation asked for.
    PageDecoder::Result Take(const QString& nativeFile, const QString& rasterType, int divisor, int rotation = 0,
                             bool* turned = nullptr);
    // Starts decoding that page in the background, and turning it by the
    // rotation it will likely be shown in, in place of any other.
    void Start(const QString& nativeFile, const QString& rasterType, int divisor, int rotation = 0);
    // Leaves the background decode to finish on its own; its page is freed then.
    void Drop();
    // True when a finished background decode of that page is waiting.
    bool Ready(const QString& nativeFile) const;

    int decodedAtOnce = 0;  // pages that Take had to decode itself

private:
    struct Key {
        QString file, rasterType;
        int divisor = 1;
        int rotation = 0;
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Key&) const = default;
    };
    static Key keyOf(const QString& nativeFile, const QString& rasterType, int divisor, int rotation);

    struct State {
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        bool turned = false;
        PageDecoder::Result result;
    };

    Key key_;
    std::shared_ptr<State> pending_;
    std::vector<std::shared_ptr<State>> dropped_;  // still running
};
