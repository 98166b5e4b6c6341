#include "shared_records.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace {

SharedRecords makeSearchable(ProviderRecords list, RecordText text) {
    return std::make_shared<const SearchableRecords>(std::move(list), text);
}

// The pool calls its function with the arguments as lvalues: a list passed by value would be
// copied whole (100k records: a quarter of a second, and the answer's memory twice). It travels
// in a box instead.
SharedRecords makeSearchableFromBox(const std::shared_ptr<ProviderRecords>& box, RecordText text) {
    return makeSearchable(std::move(*box), text);
}

void letGo(SharedRecords list) {
    list.reset();
}

} // namespace

QCoro::Task<SharedRecords> searchableRecords(ProviderRecords list, RecordText text) {
    if (list.size() < offThreadRecords)
        co_return makeSearchable(std::move(list), text);
    // A function and its arguments, never a lambda: GCC 12 destroys a lambda that is a temporary
    // inside a co_await expression twice, and with it the future's result, which freed this
    // list while the pages still showed it. The box is made apart for the same reason.
    const auto box = std::make_shared<ProviderRecords>(std::move(list));
    co_return co_await QtConcurrent::run(&makeSearchableFromBox, box, text);
}

void replaceRecords(SharedRecords& field, SharedRecords value) {
    SharedRecords old = std::exchange(field, std::move(value));
    if (old && old.use_count() == 1 && old->records.size() >= offThreadRecords)
        (void)QtConcurrent::run(&letGo, std::move(old));
}
