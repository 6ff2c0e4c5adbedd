/*
 * Swaps four locale variables around a single Qt locale query, then restores them.
 */
#include "app/russianformats.h"

#include <QByteArray>
#include <QLocale>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

void useRussianFormats()
{
    static const char *const names[] = {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LC_MESSAGES"};
    std::vector<std::pair<const char *, std::optional<QByteArray>>> saved;
    for (const char *name : names) {
        // An unset variable is kept as nullopt, distinct from one set to an empty value, so that
        // it ends up unset again.
        saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }

    // LC_ALL would override the three variables set below.
    qunsetenv("LC_ALL");
    for (const char *name : {"LC_NUMERIC", "LC_TIME", "LC_MESSAGES"})
        qputenv(name, "ru_RU.UTF-8");
    (void)QLocale::system(); // Qt reads and keeps its system locale here

    for (const auto &[name, value] : saved) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
}
