/*
 * Translates RTF formatting words into stored properties, and those properties into Qt formats.
 * The two apply functions only record what a word says: font and colour numbers stay plain
 * numbers, lengths stay in twips. charFormat() and blockFormat() resolve them later against the
 * font and colour tables and convert to points and pixels. Vertical spacing goes through
 * paragraphSpacing(), which the reader also calls for its height estimate, so layout and estimate
 * start from the same numbers.
 */
#include "document/rtf/rtfformats_p.h"

#include "document/linkaddress.h"
#include "document/rtf/rtfcodepage.h"
#include "document/rtf/rtfcolortable_p.h"
#include "document/rtf/rtffonttable_p.h"

#include <algorithm>

namespace Rtf {

bool applyCharacterWord(CharProps &ch, Word word, bool hasParameter, int p)
{
    // p is 0 both for \b and for \b0, so only hasParameter tells them apart.
    const bool on = !hasParameter || p != 0;
    switch (word) {
    case Word::Plain: {
        // A link's text stays a link, whatever its format.
        const QString href = ch.href;
        // The reset clears every other property, hidden included; href has to be copied out first
        // or it would go too.
        ch = CharProps();
        ch.href = href;
        return true;
    }
    case Word::Bold: ch.bold = on; return true;
    case Word::Italic: ch.italic = on; return true;
    case Word::Underline: ch.underline = on; return true;
    case Word::UnderlineNone: ch.underline = false; return true;
    case Word::Strike: ch.strike = on; return true;
    case Word::Font: ch.font = p; return true;
    // Sizes are half points: a missing, zero or negative one becomes 24 (12 points), and larger
    // ones stop at 3276 (1638 points).
    case Word::FontSize: ch.halfPoints = p > 0 ? std::min(p, 3276) : 24; return true;
    case Word::Foreground: ch.foreground = p; return true;
    case Word::Background: ch.background = p; return true;
    case Word::Super: ch.verticalAlign = 1; return true;
    case Word::Sub: ch.verticalAlign = -1; return true;
    case Word::NoSuperSub: ch.verticalAlign = 0; return true;
    case Word::Up: ch.verticalAlign = p > 0 ? 1 : 0; return true;
    case Word::Dn: ch.verticalAlign = p > 0 ? -1 : 0; return true;
    case Word::Hidden: ch.hidden = on; return true;
    case Word::Caps: ch.caps = on; return true;
    case Word::SmallCaps: ch.smallCaps = on; return true;
    default: return false;
    }
}

bool applyParagraphWord(ParaProps &para, Word word, bool hasParameter, int p)
{
    const bool on = !hasParameter || p != 0;
    switch (word) {
    // This also drops the collected tab stops, the style and the table membership, so \intbl
    // counts only when it follows \pard.
    case Word::Pard: para = ParaProps(); return true;
    case Word::Ql: para.alignment = Qt::AlignLeft; return true;
    case Word::Qr: para.alignment = Qt::AlignRight; return true;
    case Word::Qc: para.alignment = Qt::AlignHCenter; return true;
    case Word::Qj: para.alignment = Qt::AlignJustify; return true;
    case Word::Li: para.left = boundedTwips(p); return true;
    case Word::Ri: para.right = boundedTwips(p); return true;
    case Word::Fi: para.first = boundedTwips(p); return true;
    case Word::Sb: para.before = boundedTwips(p); return true;
    case Word::Sa: para.after = boundedTwips(p); return true;
    // The sign is kept, since paragraphSpacing() reads a negative value as an exact height.
    case Word::Sl: para.lineSpacing = boundedTwips(p); return true;
    case Word::SlMult: para.lineMultiple = on; return true;
    // The tab kind comes before its position: \tqr\tx1440 makes a right tab 96 pixels from the
    // margin.
    case Word::Tqr: para.nextTabType = QTextOption::RightTab; return true;
    case Word::Tqc: para.nextTabType = QTextOption::CenterTab; return true;
    case Word::Tqdec: para.nextTabType = QTextOption::DelimiterTab; return true;
    case Word::Tx:
        // A stop past the limit or at a negative position is dropped, but the word still counts as
        // handled.
        if (para.tabs.size() < maxTabs && p >= 0) {
            QTextOption::Tab tab(qreal(boundedTwips(p)) / twipsPerPixel, para.nextTabType);
            if (tab.type == QTextOption::DelimiterTab)
                tab.delimiter = u'.';
            para.tabs.append(tab);
        }
        // The kind holds for one \tx only, so it is reset even when the stop was dropped.
        para.nextTabType = QTextOption::LeftTab;
        return true;
    case Word::RtlPar: para.rightToLeft = true; return true;
    case Word::LtrPar: para.rightToLeft = false; return true;
    case Word::InTable: para.inTable = true; return true;
    // The depth has no effect by itself: paragraphLevel() uses it only when inTable is set, and
    // then takes 0 as 1.
    case Word::Itap: para.nesting = std::clamp(p, 0, maxTableDepth); return true;
    case Word::Style: para.style = p; return true;
    case Word::ContextualSpace: para.contextualSpace = on; return true;
    case Word::ShadingBack: para.shading.back = p; return true;
    case Word::ShadingFore: para.shading.fore = p; return true;
    case Word::Shading: para.shading.percent = p; return true;
    default: return false;
    }
}

// Properties that are off stay unset. Hidden text needs no case here, as the reader drops it
// before it is inserted.
QTextCharFormat charFormat(const CharProps &ch, const FontTable &fonts, const ColorTable &colors)
{
    QTextCharFormat f;
    const FontEntry *font = fonts.find(ch.font);
    // Text of a symbol font has become ordinary Unicode characters (a bullet, a
    // Greek letter), which that font's own encoding would draw wrongly or not at all.
    if (font && !font->family.isEmpty() && font->codepage != RtfCodepage::symbol)
        f.setFontFamilies({font->family});
    // Dividing by 2.0 keeps half sizes: 21 gives 10.5 points.
    f.setFontPointSize(ch.halfPoints / 2.0);
    if (ch.bold)
        f.setFontWeight(QFont::Bold);
    if (ch.italic)
        f.setFontItalic(true);
    if (ch.underline)
        f.setFontUnderline(true);
    if (ch.strike)
        f.setFontStrikeOut(true);
    // Full capitals win when both kinds are on.
    if (ch.caps)
        f.setFontCapitalization(QFont::AllUppercase);
    else if (ch.smallCaps)
        f.setFontCapitalization(QFont::SmallCaps);
    if (ch.verticalAlign > 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (ch.verticalAlign < 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    // An invalid colour means none was given, and the text keeps the view's default.
    if (const QColor color = colors.at(ch.foreground); color.isValid())
        f.setForeground(color);
    if (const QColor color = colors.at(ch.background); color.isValid())
        f.setBackground(color);
    // A link looks like one whatever the document's own colour for it.
    if (!ch.href.isEmpty())
        setLinkFormat(f, ch.href);
    return f;
}

// Contextual spacing is not applied here, because it depends on the neighbouring paragraph;
// setParagraphFormat() removes those margins afterwards.
QTextBlockFormat blockFormat(const ParaProps &para, const ColorTable &colors)
{
    QTextBlockFormat f;
    f.setAlignment(para.alignment);
    f.setLeftMargin(qreal(para.left) / twipsPerPixel);
    f.setRightMargin(qreal(para.right) / twipsPerPixel);
    f.setTextIndent(qreal(para.first) / twipsPerPixel);
    const ParagraphSpacing spacing = paragraphSpacing(para);
    f.setTopMargin(spacing.before);
    f.setBottomMargin(spacing.after);
    switch (spacing.lines.kind) {
    case LineSpacing::Natural: break;
    case LineSpacing::Proportional:
        f.setLineHeight(spacing.lines.value, QTextBlockFormat::ProportionalHeight);
        break;
    case LineSpacing::AtLeast: f.setLineHeight(spacing.lines.value, QTextBlockFormat::MinimumHeight); break;
    case LineSpacing::Exact: f.setLineHeight(spacing.lines.value, QTextBlockFormat::FixedHeight); break;
    }
    // Otherwise the direction stays unset, and Qt takes it from the text.
    if (para.rightToLeft)
        f.setLayoutDirection(Qt::RightToLeft);
    if (const QColor shading = shadingColor(para.shading, colors); shading.isValid())
        f.setBackground(shading);
    // RTF measures tab stops from the page margin, Qt from where the line
    // starts, which is the left indent (plus the first-line indent on the first line).
    QList<QTextOption::Tab> tabs;
    for (QTextOption::Tab tab : para.tabs) {
        // With \li720, a stop at 1440 moves from 96 to 48 pixels; one at 720 lands on 0 and is
        // left out.
        tab.position -= qreal(para.left) / twipsPerPixel;
        if (tab.position > 0)
            tabs.append(tab);
    }
    // A hanging indent is a tab stop too: a list label and its tab end there.
    if (para.first < 0 && para.left > 0) {
        // With \li720\fi-360 the first line starts 24 pixels before the others, so a stop 24
        // pixels along it meets the left indent.
        const qreal indent = -qreal(para.first) / twipsPerPixel;
        const auto before = std::find_if(tabs.begin(), tabs.end(),
                                         [&](const QTextOption::Tab &t) { return t.position >= indent; });
        // A stop already at that position is kept with its own kind; otherwise the new one goes in
        // front of the first stop beyond it.
        if (before == tabs.end() || before->position != indent)
            tabs.insert(before, QTextOption::Tab(indent, QTextOption::LeftTab));
    }
    if (!tabs.isEmpty())
        f.setTabPositions(tabs);
    return f;
}

ParagraphSpacing paragraphSpacing(const ParaProps &para)
{
    ParagraphSpacing spacing;
    spacing.before = qreal(para.before) / twipsPerPixel;
    spacing.after = qreal(para.after) / twipsPerPixel;
    // 240 is single spacing, so \sl360\slmult1 gives 150 per cent, capped at 1000. A negative
    // value is exact even with \slmult1, and 0 leaves the natural height. The negation is done in
    // 64 bits because the lowest int has no positive counterpart.
    if (para.lineMultiple && para.lineSpacing > 0)
        spacing.lines = {LineSpacing::Proportional, std::min(para.lineSpacing, 2400) * 100.0 / 240};
    else if (para.lineSpacing > 0)
        spacing.lines = {LineSpacing::AtLeast, qreal(para.lineSpacing) / twipsPerPixel};
    else if (para.lineSpacing < 0)
        spacing.lines = {LineSpacing::Exact, qreal(-qint64(para.lineSpacing)) / twipsPerPixel};
    return spacing;
}

QColor shadingColor(const Shading &shading, const ColorTable &colors)
{
    const QColor back = colors.at(shading.back);
    // Without a pattern the background shows alone, and if that is invalid the paragraph has no
    // fill.
    if (shading.percent <= 0)
        return back;
    // From here the result is a valid colour: a missing background counts as white and a missing
    // foreground as black, so 2500 alone gives a grey of 191.
    const QColor over = back.isValid() ? back : QColor(Qt::white);
    const QColor fore = colors.at(shading.fore).isValid() ? colors.at(shading.fore) : QColor(Qt::black);
    // The share is in hundredths of a per cent; above 10000 the background's weight would turn
    // negative.
    const int share = std::min(shading.percent, 10000);
    // Adding 5000 rounds to the nearest value: white and black at 5000 give 128, not 127.
    const auto mix = [&](int b, int f) { return (b * (10000 - share) + f * share + 5000) / 10000; };
    return QColor(mix(over.red(), fore.red()), mix(over.green(), fore.green()), mix(over.blue(), fore.blue()));
}

} // namespace Rtf
