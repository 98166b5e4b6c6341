#pragma once

#include "record_search.h"

#include <QCoro/QCoroTask>

// Lists this long are searched and freed on a worker thread: 100k records cost the UI thread
// tens of milliseconds either way.
inline constexpr size_t offThreadRecords = 5000;

// A list with its search over `text` made, on a worker thread when the list is long.
QCoro::Task<SharedRecords> searchableRecords(ProviderRecords list, RecordText text);

// Puts `value` in `field`. The list `field` held is freed on a worker thread when `field` was
// its last holder and it is long; otherwise it goes when its last holder lets it go.
void replaceRecords(SharedRecords& field, SharedRecords value);
