#include "search/sectionsearch.h"

#include "common/cp1251.h"
#include "common/failure.h"
#include "search/sectiontext.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <chrono>
#include <future>
#include <mutex>
#include <new>

namespace {

using TextResult = std::shared_ptr<const SectionText>;

// Hits travel to the window in batches of at most this many.
constexpr qsizetype batchSize = 500;

// What says that a file is the one read before.
struct FileStamp
{
    qint64 size = -1;
    qint64 modified = 0; // milliseconds since the epoch

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

std::optional<FileStamp> stampOf(const QByteArray &path)
{
    const QFileInfo info(Cp1251::decode(path));
    if (!info.exists())
        return std::nullopt;
    return FileStamp{info.size(), info.lastModified().toMSecsSinceEpoch()};
}

// A reading's result: the text, or the failure's message.
struct Reading
{
    TextResult text;
    QString failure;
};

bool isReady(const std::shared_future<Reading> &reading)
{
    return reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

class SectionSearch::Private
{
public:
    explicit Private(SectionSearch *owner) : owner(owner)
    {
        // The readings of a first search go on side by side; the machine
        // keeps a thread for the window and whatever else it runs.
        readers.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 4));
        searcher.setMaxThreadCount(1);
    }

    ~Private()
    {
        stopSearch();
        closing = true;
        searcher.waitForDone();
        readers.waitForDone();
    }

    void stopSearch()
    {
        if (current)
            current->store(true);
        current.reset();
        ++generation;
    }

    // The text of the file at path as it is now: the one kept when the file
    // has not changed since it was read, else a new reading.
    std::shared_future<Reading> textOf(const QByteArray &path)
    {
        const std::optional<FileStamp> stamp = stampOf(path);
        std::lock_guard lock(cacheMutex);
        if (stamp) {
            auto kept = cache.find(path);
            // A file that could not be read is tried again: what kept it from
            // being read (its rights, a disk) may have changed since.
            if (kept != cache.end() && kept->stamp == *stamp
                && !(isReady(kept->reading) && !kept->reading.get().text))
                return kept->reading;
        }
        auto promise = std::make_shared<std::promise<Reading>>();
        std::shared_future<Reading> reading = promise->get_future().share();
        readers.start([this, path, promise] {
            Reading result;
            try {
                result.text = SectionText::read(path, closing);
            } catch (const Failure &failure) {
                result.failure = failure.message();
            } catch (const std::bad_alloc &) {
                // No memory for this file's document: the others are still
                // searched, and the window goes on.
                result.failure = Messages::failedToLoadStream();
            }
            promise->set_value(std::move(result));
        });
        // A file that is not there is looked for again at every search.
        if (stamp)
            cache.insert(path, {*stamp, reading});
        else
            cache.remove(path);
        return reading;
    }

    void run(const QList<SearchSection> &sections, const SearchQuery &query, qsizetype limit,
             const std::shared_ptr<std::atomic_bool> &stop, int searchGeneration);

    // Runs report on the owner's thread, unless the search was stopped since.
    template <class Report>
    void post(int searchGeneration, Report &&report)
    {
        QMetaObject::invokeMethod(
            owner,
            [this, searchGeneration, report = std::forward<Report>(report)] {
                if (generation == searchGeneration)
                    report();
            },
            Qt::QueuedConnection);
    }

    SectionSearch *owner;
    qsizetype hitLimit = defaultHitLimit;
    // Only on the owner's thread: the search under way and its stop flag.
    int generation = 0;
    std::shared_ptr<std::atomic_bool> current;

    std::atomic_bool closing = false;
    mutable std::mutex cacheMutex;
    struct Kept
    {
        FileStamp stamp;
        std::shared_future<Reading> reading;
    };
    QHash<QByteArray, Kept> cache;

    QThreadPool readers;
    QThreadPool searcher;
};

void SectionSearch::Private::run(const QList<SearchSection> &sections, const SearchQuery &query,
                                 qsizetype limit, const std::shared_ptr<std::atomic_bool> &stop,
                                 int searchGeneration)
{
    // Every file that needs reading starts now, in catalogue order.
    std::vector<std::shared_future<Reading>> readings;
    readings.reserve(sections.size());
    for (const SearchSection &section : sections)
        readings.push_back(textOf(section.path));

    qsizetype hitCount = 0;
    int sectionsWithHits = 0;
    QList<SearchHit> batch;
    for (int i = 0; i < int(sections.size()); ++i) {
        while (readings[i].wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            if (stop->load())
                return;
        }
        const Reading &reading = readings[i].get();
        if (stop->load() || (!reading.text && reading.failure.isEmpty()))
            return;
        if (!reading.text) {
            if (!batch.isEmpty())
                post(searchGeneration, [this, hits = std::exchange(batch, {})] { emit owner->hitsFound(hits); });
            post(searchGeneration, [this, i, message = reading.failure] { emit owner->sectionFailed(i, message); });
            continue;
        }
        const SectionText &text = *reading.text;
        const qsizetype before = hitCount;
        SectionText::LineCursor lines;
        const bool complete = text.forEachMatch(query, *stop, [&](qsizetype index) {
            if (hitCount++ >= limit)
                return;
            const SectionText::Line line = text.line(index, query.text.size(), &lines);
            const qsizetype position = text.documentPosition(index);
            SearchHit hit;
            hit.section = i;
            hit.position = position;
            // The match covers the positions of its first to its last character.
            hit.length = text.documentPosition(index + query.text.size() - 1) + 1 - position;
            hit.line = line.number;
            hit.lineText = line.text;
            hit.matchInLine = line.matchStart;
            batch.append(std::move(hit));
            if (batch.size() >= batchSize)
                post(searchGeneration, [this, hits = std::exchange(batch, {})] { emit owner->hitsFound(hits); });
        });
        if (!complete)
            return;
        if (hitCount > before)
            ++sectionsWithHits;
        if (!batch.isEmpty())
            post(searchGeneration, [this, hits = std::exchange(batch, {})] { emit owner->hitsFound(hits); });
    }
    post(searchGeneration, [this, hitCount, sectionsWithHits] {
        current.reset();
        emit owner->finished(hitCount, sectionsWithHits);
    });
}

SectionSearch::SectionSearch(QObject *parent) : QObject(parent), d(std::make_unique<Private>(this))
{
}

SectionSearch::~SectionSearch() = default;

void SectionSearch::start(const QList<SearchSection> &sections, const SearchQuery &query)
{
    d->stopSearch();
    auto stop = std::make_shared<std::atomic_bool>(false);
    d->current = stop;
    const int searchGeneration = d->generation;
    if (query.text.isEmpty()) {
        d->post(searchGeneration, [this] {
            d->current.reset();
            emit finished(0, 0);
        });
        return;
    }
    d->searcher.start([p = d.get(), sections, query, limit = d->hitLimit, stop, searchGeneration] {
        p->run(sections, query, limit, stop, searchGeneration);
    });
}

void SectionSearch::stop()
{
    d->stopSearch();
}

bool SectionSearch::isRunning() const
{
    return d->current != nullptr;
}

void SectionSearch::setHitLimit(qsizetype limit)
{
    d->hitLimit = std::max<qsizetype>(limit, 0);
}

qsizetype SectionSearch::hitLimit() const
{
    return d->hitLimit;
}

SectionSearch::KeptTexts SectionSearch::keptTexts() const
{
    KeptTexts kept;
    std::lock_guard lock(d->cacheMutex);
    for (const Private::Kept &entry : std::as_const(d->cache)) {
        if (!isReady(entry.reading))
            continue;
        if (const TextResult &text = entry.reading.get().text) {
            ++kept.texts;
            kept.characters += text->size();
            kept.bytes += text->memoryBytes();
        }
    }
    return kept;
}
