#pragma once

#include <zeltwerk2010/ZeltError.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// The number of the ZeltError an action raises; none when it raises nothing.
inline std::optional<qint32> raisedNumber(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ZeltError& error) {
        return error.number();
    }
    return std::nullopt;
}
