#pragma once

#include "kw/art/ArtSource.h"

// The plug-in's embedded resource table (every PNG layer at 1x/2x/3x, the
// layout document and the catalogue's shared documents), as the kw art store
// reads it.
const kw::ArtSource& wumpArtSource();
