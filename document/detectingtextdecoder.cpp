/*
 * Turns the bytes of a text file, fed in pieces, into characters appended to out, working out the
 * encoding on the way. feed() puts any bytes held from the last piece in front of the new one and
 * passes them to decode(), which settles the question of a mark once and then hands the rest to
 * the UTF-8, UTF-16 or Windows-1251 path. What a piece leaves unfinished waits in the members, so
 * pieces must come in order, with finish() last to flush it. Once a restart is asked for, further
 * input is ignored.
 */
#include "document/detectingtextdecoder.h"

namespace {

constexpr char16_t replacement = u'\uFFFD';

// The bytes that start a byte-order mark, and how long a whole one is.
bool couldStartMark(QByteArrayView bytes)
{
    static const QByteArrayView marks[] = {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    for (QByteArrayView mark : marks) {
        // Only a part of a mark counts: EF BB means wait, while a whole FF FE needs no more bytes.
        // An empty piece is the start of any mark, so it leaves the question open.
        if (bytes.size() < mark.size() && mark.startsWith(bytes))
            return true;
    }
    return false;
}

// The length of the UTF-8 sequence that starts with lead, and the range of
// its second byte (the later ones are always 0x80-0xBF); 0 for a byte that
// starts none.
struct Utf8Lead
{
    int length = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
};

Utf8Lead utf8Lead(unsigned char lead)
{
    // C0 and C1 are left out because they could only spell ASCII in two bytes; the raised lower
    // bounds after E0 and F0 refuse such overlong forms too.
    if (lead >= 0xC2 && lead <= 0xDF)
        return {2};
    if (lead == 0xE0)
        return {3, 0xA0, 0xBF};
    if (lead == 0xED) // no surrogates
        return {3, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF)
        return {3};
    if (lead == 0xF0)
        return {4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3)
        return {4};
    if (lead == 0xF4) // nothing past U+10FFFF
        return {4, 0x80, 0x8F};
    return {};
}

enum class Sequence { Valid, Incomplete, Invalid };

// Whether bytes start with a whole, valid UTF-8 sequence of lead's length.
Sequence utf8Sequence(QByteArrayView bytes, const Utf8Lead &lead)
{
    if (lead.length == 0)
        return Sequence::Invalid;
    for (qsizetype i = 1; i < lead.length; ++i) {
        // Bytes are checked in order, so a wrong one is Invalid even when later ones have yet to
        // come: E0 80 fails at once, E0 A0 is Incomplete.
        if (i >= bytes.size())
            return Sequence::Incomplete;
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const unsigned char low = i == 1 ? lead.secondLow : 0x80;
        const unsigned char high = i == 1 ? lead.secondHigh : 0xBF;
        if (byte < low || byte > high)
            return Sequence::Invalid;
    }
    return Sequence::Valid;
}

} // namespace

void DetectingTextDecoder::feed(QByteArrayView piece, QString &out)
{
    if (m_held.isEmpty()) {
        decode(piece, out, false);
        return;
    }
    const QByteArray joined = m_held + piece.toByteArray();
    // Cleared before decoding, since decode() may hold back bytes again.
    m_held.clear();
    decode(joined, out, false);
}

void DetectingTextDecoder::finish(QString &out)
{
    const QByteArray held = std::exchange(m_held, QByteArray());
    // With last set nothing is held back: a lone EF, kept as a possible mark, is now read as text
    // and turns the file to Windows-1251.
    decode(held, out, true);
    if (m_encoding == Encoding::Windows1251)
        m_windows1251.finish(out);
    if (m_highSurrogate != 0 && !m_restart)
        out.append(QChar(replacement));
    m_highSurrogate = 0;
    m_pendingCr = false;
}

void DetectingTextDecoder::decode(QByteArrayView bytes, QString &out, bool last)
{
    if (m_restart)
        return;
    if (!m_markChecked) {
        if (!last && couldStartMark(bytes)) {
            m_held = bytes.toByteArray();
            return;
        }
        m_markChecked = true;
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            m_encoding = Encoding::MarkedUtf8;
            bytes = bytes.sliced(3);
        } else if (bytes.startsWith("\xFF\xFE")) {
            m_encoding = Encoding::Utf16LittleEndian;
            bytes = bytes.sliced(2);
        } else if (bytes.startsWith("\xFE\xFF")) {
            m_encoding = Encoding::Utf16BigEndian;
            bytes = bytes.sliced(2);
        }
    }
    switch (m_encoding) {
    case Encoding::Windows1251:
        m_windows1251.feed(bytes, out);
        break;
    case Encoding::Utf16LittleEndian:
    case Encoding::Utf16BigEndian:
        decodeUtf16(bytes, out, last);
        break;
    case Encoding::Undecided:
    case Encoding::Utf8:
    case Encoding::MarkedUtf8:
        decodeUtf8(bytes, out, last);
        break;
    }
}

void DetectingTextDecoder::decodeUtf8(QByteArrayView bytes, QString &out, bool last)
{
    out.reserve(out.size() + bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            append(byte, out);
            ++i;
            continue;
        }
        const Utf8Lead lead = utf8Lead(byte);
        Sequence sequence = utf8Sequence(bytes.sliced(i), lead);
        if (sequence == Sequence::Incomplete && !last) {
            m_held = bytes.sliced(i).toByteArray();
            return;
        }
        if (sequence != Sequence::Valid) {
            if (m_encoding == Encoding::Undecided) {
                // ASCII so far, which reads the same in Windows-1251.
                m_encoding = Encoding::Windows1251;
                m_windows1251 = Cp1251TextDecoder(m_pendingCr);
                m_windows1251.feed(bytes.sliced(i), out);
                return;
            }
            if (m_encoding == Encoding::Utf8) {
                // The characters already in out were read as UTF-8, so switching to Windows-1251
                // from here on would leave them wrong.
                m_restart = true;
                return;
            }
            // A marked file is Unicode whatever it holds.
            append(replacement, out);
            // One byte is skipped, not the whole sequence, so good text after it survives: E2 28
            // gives U+FFFD and "(".
            ++i;
            continue;
        }
        if (m_encoding == Encoding::Undecided)
            m_encoding = Encoding::Utf8;
        // The mask keeps the lead's own bits, and each later byte adds six: D0 81 gives 0x10, then
        // 0x10 << 6 | 1 = 0x401, "Ё".
        char32_t code = byte & (0x7F >> lead.length);
        for (int k = 1; k < lead.length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        if (code > 0xFFFF) {
            append(QChar::highSurrogate(code), out);
            append(QChar::lowSurrogate(code), out);
        } else {
            append(char16_t(code), out);
        }
        i += lead.length;
    }
}

void DetectingTextDecoder::decodeUtf16(QByteArrayView bytes, QString &out, bool last)
{
    const bool little = m_encoding == Encoding::Utf16LittleEndian;
    out.reserve(out.size() + bytes.size() / 2);
    qsizetype i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        const char16_t unit = little ? char16_t(first | second << 8) : char16_t(first << 8 | second);
        // A high surrogate waits in a member, as its low one may come in the next piece; a second
        // high one in a row turns the first into U+FFFD.
        if (QChar::isHighSurrogate(unit)) {
            if (m_highSurrogate != 0)
                append(replacement, out);
            m_highSurrogate = unit;
            continue;
        }
        if (QChar::isLowSurrogate(unit)) {
            if (m_highSurrogate != 0) {
                append(m_highSurrogate, out);
                append(unit, out);
            } else {
                append(replacement, out);
            }
            m_highSurrogate = 0;
            continue;
        }
        if (m_highSurrogate != 0)
            append(replacement, out);
        m_highSurrogate = 0;
        append(unit, out);
    }
    if (i < bytes.size()) {
        if (last)
            append(replacement, out);
        else
            m_held = bytes.sliced(i).toByteArray();
    }
}

// One character with the line ends folded: CR LF, a lone LF and a lone CR
// each become one '\n'.
void DetectingTextDecoder::append(char16_t c, QString &out)
{
    // The line end is written at the CR, and an LF right after it is dropped, even when it opens
    // the next piece. The flag falls with that LF, so CR LF LF gives two line ends.
    if (c == u'\r') {
        out.append(u'\n');
        m_pendingCr = true;
        return;
    }
    if (c == u'\n') {
        if (!m_pendingCr)
            out.append(u'\n');
    } else {
        out.append(c == 0 ? QChar(nullSymbol) : QChar(c));
    }
    m_pendingCr = false;
}
