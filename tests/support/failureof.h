#pragma once

#include "common/failure.h"

#include <QString>

#include <functional>

// The message of the Failure a step throws, or an empty string when it throws none.
inline QString failureOf(const std::function<void()> &step)
{
    try {
        step();
    } catch (const Failure &failure) {
        return failure.message();
    }
    return {};
}
