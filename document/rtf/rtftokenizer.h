#pragma once

#include <QByteArrayView>

#include <cstdint>

// Splits RTF bytes into tokens: groups, control words (with their numeric
// parameter), control symbols, text runs, \'hh bytes and the data of \binN.
// Input may arrive in pieces cut anywhere; the tokens are the same whatever the
// cuts (text runs may be split, which readers must not care about).
//   "{\b0 ab\'e0}" => groupStart, word("b", 0), text("ab"), hexByte(0xe0), groupEnd
// Bounded: control word names longer than maxWordLength are cut (and so match
// no known word), parameters saturate at the int range, \binN data is streamed
// to the handler and never buffered here.
class RtfTokenizer
{
public:
    class Handler
    {
    public:
        virtual ~Handler() = default;
        virtual void groupStart() = 0;
        virtual void groupEnd() = 0;
        virtual void controlWord(QByteArrayView name, bool hasParameter, int parameter) = 0;
        // A backslash and one non-letter: '*', '~', '-', '_', '{', '}', '\\', ':',
        // '|'; a backslash before CR or LF arrives as '\n'.
        virtual void controlSymbol(char symbol) = 0;
        // Raw text bytes; CR, LF and NUL are already dropped.
        virtual void text(QByteArrayView bytes) = 0;
        virtual void hexByte(uint8_t byte) = 0;
        // Data that follows \binN, possibly in several calls.
        virtual void binary(QByteArrayView bytes) = 0;
    };

    static constexpr int maxWordLength = 32;

    // The value of a hex digit ('0'-'9', 'a'-'f', 'A'-'F'), or -1 for any other character.
    static int hexDigit(char c);

    explicit RtfTokenizer(Handler &handler) : m_handler(handler) {}

    void feed(QByteArrayView data);
    // Ends the input: a control word cut by the end of the data is delivered.
    void finish();

private:
    enum class State { Text, Backslash, Word, Minus, Parameter, Hex1, Hex2, Binary };

    void endWord(bool hasParameter);

    Handler &m_handler;
    State m_state = State::Text;
    char m_word[maxWordLength];
    int m_wordLength = 0;
    int64_t m_parameter = 0;
    bool m_negative = false;
    int m_hexHigh = 0;
    int64_t m_binaryLeft = 0;
};
