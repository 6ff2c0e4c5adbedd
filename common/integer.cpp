/*
 * Turns the text of a stored number into an int. parse() skips leading spaces, picks base and sign
 * from the prefix, then accumulates digits, returning nothing on any violation; readInteger()
 * turns that into a Failure quoting the undivided text.
 */
#include "common/integer.h"

#include "common/cp1251.h"
#include "common/failure.h"

#include <cstdint>
#include <optional>

namespace {

std::optional<int> parse(const QByteArray &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    if (i == n)
        return std::nullopt;

    int base = 10;
    bool negative = false;
    if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') {
        base = 16;
        ++i;
    } else if (text[i] == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    // A prefix or sign with no digits, such as "$" or "-", is refused here.
    if (i == n)
        return std::nullopt;

    // The negative limit is one larger, so "-2147483648" is accepted but "2147483648" is not.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull
                                           : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t value = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // Checking the limit after every digit keeps value within 32 bits before the next
        // multiplication, so the 64-bit sum cannot overflow however long the text is.
        value = value * base + digit;
        if (value > limit)
            return std::nullopt;
    }
    if (base == 16)
        return static_cast<int>(static_cast<std::uint32_t>(value));
    return negative ? static_cast<int>(-static_cast<std::int64_t>(value)) : static_cast<int>(value);
}

} // namespace

int readInteger(const QByteArray &text)
{
    if (const auto value = parse(text))
        return *value;
    throw Failure(Messages::notValidInteger(Cp1251::decode(text)));
}
