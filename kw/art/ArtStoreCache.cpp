#include "kw/art/ArtStoreCache.h"

namespace kw
{

std::shared_ptr<ArtStoreCache> ArtStoreCache::shared()
{
    static juce::SpinLock spinLock;
    static std::weak_ptr<ArtStoreCache> live;

    const juce::SpinLock::ScopedLockType hold(spinLock);
    auto cache = live.lock();
    if (cache == nullptr)
    {
        cache = std::make_shared<ArtStoreCache>();
        live = cache;
    }
    return cache;
}

ArtStore* ArtStoreCache::storeFor(const ArtSource& source)
{
    // Held over the build too, so that two editors opening at once get one store.
    const std::lock_guard<std::mutex> hold(lock);
    auto& store = stores[source.names];
    if (store == nullptr)
        store = std::make_unique<ArtStore>(source);
    return store.get();
}

} // namespace kw
