// Decoding the page a user is likely to turn to next, in the background:
// the control panel shows a page and names the next one in its order; when
// the user gets there the page is already decoded. Only the loading core
// runs off the GUI thread; widgets are never touched there.
//
// The decodes run on one thread kept for the whole program (started with
// the first of them, stopped at exit): a page handed to it is begun at
// once, without a thread made and torn down for every page.
#pragma once
#include <QDateTime>
#include <QString>
#include <memory>

#include "PageDecoder.h"

class PagePrefetch {
public:
    PagePrefetch() = default;
    ~PagePrefetch();  // a decode still running finishes on its own and is freed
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
    // Drops the background decode: one not yet begun is not begun, one
    // running finishes on its own and its page is freed then.
    void Drop();
    // True when a finished background decode of that page is waiting.
    bool Ready(const QString& nativeFile) const;

    int decodedAtOnce = 0;  // pages that Take had to decode itself

    struct Job;  // one page for the background thread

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

    Key key_;
    std::shared_ptr<Job> pending_;
};
