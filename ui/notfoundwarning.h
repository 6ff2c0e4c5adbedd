#pragma once

#include <QString>

#include <functional>

// The warning that a search found nothing: caption "Warning", the warning
// icon, one "OK" (Enter, Esc and the close box dismiss it), centred on the
// screen.
namespace NotFoundWarning {

// The search text goes in as it is; a percent sign or a quote stays itself.
//   abc => ` "abc" не найдено :-(.` (22 characters)
QString text(const QString &findText);

// Shows the warning modally and returns when it is dismissed.
void show(const QString &findText);

// Tests replace the box with a recorder that receives the text as shown.
using Recorder = std::function<void(const QString &shownText)>;
void setRecorder(Recorder recorder);

} // namespace NotFoundWarning
