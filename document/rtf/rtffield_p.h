#pragma once

#include <QString>

namespace Rtf {

// The target of a field's instruction (\fldinst) when the field is a link:
// HYPERLINK "url" [\l "bookmark"] [\o "tip"] ...; empty for any other field.
//   HYPERLINK "https://example.org/a" \l "part" => "https://example.org/a#part"
//   PAGE => ""
QString hyperlinkTarget(QStringView instruction);

} // namespace Rtf
