#pragma once

#include "kw/art/ArtSource.h"
#include "kw/art/ArtStore.h"

#include <map>
#include <memory>
#include <mutex>

namespace kw
{

// The art stores of the process, one per resource table. Every editor keeps the
// shared cache alive while it is open; the last one to close frees it all.
class ArtStoreCache
{
public:
    static std::shared_ptr<ArtStoreCache> shared();

    // The table's store, built on first request; owned by the cache.
    ArtStore* storeFor(const ArtSource&);

private:
    std::mutex lock;
    std::map<const char* const*, std::unique_ptr<ArtStore>> stores;
};

} // namespace kw
