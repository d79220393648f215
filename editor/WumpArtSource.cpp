// The plug-in's embedded art, as the kw art store reads it.

#include "editor/WumpArtSource.h"

#include "WumpArt.h"

const kw::ArtSource& wumpArtSource()
{
    // The generated table lives as long as the process; the store keys its
    // cache on the address of the name array, so there is exactly one source.
    static const kw::ArtSource source{WumpArt::namedResourceList, WumpArt::namedResourceListSize,
                                      &WumpArt::getNamedResource};
    return source;
}
