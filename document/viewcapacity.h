#pragma once

#include <QtGlobal>

// How many characters a view holds: the text of a longer file is cut there,
// its beginning shown, and the user told so (Messages::fileCut). The view's
// reading, the tools' loads (DocumentLoader) and the search across sections
// all cut at this one place.
namespace ViewCapacity {

inline constexpr qsizetype characters = 16'777'215;

} // namespace ViewCapacity
