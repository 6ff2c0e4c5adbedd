/*
 * A state machine that cuts RTF into tokens and hands them to the handler. What is half-read (the
 * state, the letters of the word, the parameter, the count of binary bytes left) lives in members,
 * so feed can stop at any byte and go on with the next piece. In a word, parameter or hex escape,
 * a byte that does not belong is left unread for the next state, except the one space that
 * delimits a word. Call finish after the last piece, since a word at the very end has no delimiter
 * to complete it.
 */
#include "document/rtf/rtftokenizer.h"

#include <algorithm>
#include <climits>

namespace {

// ASCII ranges only, so a byte above 0x7F ends a control word whatever the locale.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

int RtfTokenizer::hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void RtfTokenizer::endWord(bool hasParameter)
{
    int parameter = 0;
    if (hasParameter) {
        // Negated in 64 bits, so that -2147483648 arrives intact: its digits give 2147483648, one
        // more than an int holds.
        const int64_t value = m_negative ? -m_parameter : m_parameter;
        parameter = int(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
    }
    const QByteArrayView name(m_word, m_wordLength);
    m_state = State::Text;
    m_handler.controlWord(name, hasParameter, parameter);
    // \binN switches to raw data: exactly N bytes follow the delimiter.
    if (hasParameter && parameter > 0 && name == "bin") {
        m_binaryLeft = parameter;
        m_state = State::Binary;
    }
}

void RtfTokenizer::feed(QByteArrayView data)
{
    const char *p = data.data();
    const char *const end = p + data.size();
    while (p < end) {
        switch (m_state) {
        case State::Text: {
            const char *run = p;
            while (p < end) {
                const char c = *p;
                if (c == '\\' || c == '{' || c == '}' || c == '\r' || c == '\n' || c == '\0')
                    break;
                ++p;
            }
            // The view points into the data being fed, so a handler that keeps the text must copy
            // it.
            if (p > run)
                m_handler.text(QByteArrayView(run, p - run));
            if (p == end)
                break;
            const char c = *p++;
            if (c == '\\')
                m_state = State::Backslash;
            else if (c == '{')
                m_handler.groupStart();
            else if (c == '}')
                m_handler.groupEnd();
            // CR, LF and NUL in the text carry no meaning.
            break;
        }
        case State::Backslash: {
            const char c = *p++;
            if (isLetter(c)) {
                m_word[0] = c;
                m_wordLength = 1;
                m_parameter = 0;
                m_negative = false;
                m_state = State::Word;
            } else if (c == '\'') {
                m_state = State::Hex1;
            } else {
                m_state = State::Text;
                // When CR LF follows the backslash, the CR gives the symbol and the LF is then
                // skipped in Text, so the pair counts once.
                m_handler.controlSymbol(c == '\r' || c == '\n' ? '\n' : c);
            }
            break;
        }
        case State::Word: {
            const char c = *p;
            if (isLetter(c)) {
                if (m_wordLength < maxWordLength)
                    m_word[m_wordLength++] = c;
                ++p;
            } else if (isDigit(c)) {
                // The digit stays unread; Parameter takes it as its first.
                m_state = State::Parameter;
            } else if (c == '-') {
                ++p;
                m_state = State::Minus;
            } else {
                if (c == ' ')
                    ++p; // the delimiter belongs to the word
                endWord(false);
            }
            break;
        }
        case State::Minus: {
            if (isDigit(*p)) {
                m_negative = true;
                m_state = State::Parameter;
            } else {
                // A '-' not followed by a digit is text after a word without parameter.
                endWord(false);
                if (m_state == State::Text)
                    m_handler.text("-");
            }
            break;
        }
        case State::Parameter: {
            const char c = *p;
            if (isDigit(c)) {
                // Once the value passes INT_MAX, further digits are read but not added, so it
                // cannot overflow 64 bits; endWord then clamps it: 99999999999 becomes 2147483647.
                if (m_parameter <= INT_MAX)
                    m_parameter = m_parameter * 10 + (c - '0');
                ++p;
            } else {
                if (c == ' ')
                    ++p;
                endWord(true);
            }
            break;
        }
        case State::Hex1: {
            const int v = hexDigit(*p);
            if (v < 0) {
                m_state = State::Text; // an invalid escape is dropped
            } else {
                m_hexHigh = v;
                m_state = State::Hex2;
                ++p;
            }
            break;
        }
        case State::Hex2: {
            const int v = hexDigit(*p);
            m_state = State::Text;
            // A bad second digit drops the escape but stays unread: in \'4} the brace still closes
            // its group.
            if (v >= 0) {
                ++p;
                m_handler.hexByte(uint8_t(m_hexHigh * 16 + v));
            }
            break;
        }
        case State::Binary: {
            const int64_t n = std::min<int64_t>(m_binaryLeft, end - p);
            m_handler.binary(QByteArrayView(p, n));
            p += n;
            m_binaryLeft -= n;
            if (m_binaryLeft == 0)
                m_state = State::Text;
            break;
        }
        }
    }
}

void RtfTokenizer::finish()
{
    if (m_state == State::Word || m_state == State::Minus)
        endWord(false);
    else if (m_state == State::Parameter)
        endWord(true);
    // This also drops a half-read escape or unfinished \binN data, so a later feed starts in plain
    // text.
    m_state = State::Text;
}
