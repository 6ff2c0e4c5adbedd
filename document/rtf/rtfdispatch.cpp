// What each control word does, by the destination of its group.

#include "document/rtf/rtfreader_p.h"

#include "document/rtf/rtffield_p.h"
#include "document/rtf/rtfformats_p.h"

#include <algorithm>

using namespace Rtf;

// Filters first, then routes. Words that set a destination or give a character by its code act in
// every group that is read; the rest go to the owner of the group's destination. A \b in the font
// table thus reaches fonts.tableWord, which has no case for it, and leaves the character format
// alone.
void RtfReader::Private::controlWord(QByteArrayView name, bool hasParameter, int parameter)
{
    if (ignoring())
        return;
    const WordInfo info = lookUpWord(name);
    const Word word = info.word;
    // Done before the word acts, so that held bytes come out with the format and destination that
    // were in force when they were read.
    if (word != Word::U)
        flushDecoder(); // \uN may complete a character begun by the one before
    // The \* mark holds for one word only, whatever that word turns out to be.
    const bool starred = starPending;
    starPending = false;
    State &s = top();
    if (word == Word::Ud) {
        s.dest = s.outerDest;
        return;
    }
    if (s.dest == Dest::Skip)
        return;
    // An ignorable destination we do not read is skipped whole.
    if (starred && word != Word::ReadableStarred && word != Word::NestTableProps
        && word != Word::FieldInstruction && word != Word::Picture) {
        s.dest = Dest::Skip;
        return;
    }
    // \b and \b0 both give 0 here, so documentWord also takes hasParameter to tell them apart.
    const int p = hasParameter ? parameter : 0;

    switch (info.kind) {
    case WordKind::Destination: destinationWord(word); return;
    case WordKind::Unicode: unicodeWord(word, p); return;
    default: break;
    }
    switch (s.dest) {
    case Dest::FontTable: fonts.tableWord(word, p); return;
    case Dest::ColorTable: colors.tableWord(word, p); return;
    case Dest::Picture: picture.word(word, p); return;
    case Dest::Normal: documentWord(info, hasParameter, p); return;
    default: return;
    }
}

// A word that says where the text of its group goes.
void RtfReader::Private::destinationWord(Word word)
{
    State &s = top();
    switch (word) {
    case Word::SkipDestination: s.dest = Dest::Skip; return;
    case Word::FontTable: s.dest = Dest::FontTable; return;
    case Word::ColorTable:
        s.dest = Dest::ColorTable;
        colors.startTable();
        return;
    case Word::Picture:
        s.dest = Dest::Picture;
        s.pictureOwner = true;
        picture = Picture();
        return;
    case Word::Field:
        // Past the cap the index is -1, not that of a field around this one: the instruction's
        // text is dropped, and the result is shown without a link of its own.
        if (fields.size() < size_t(maxFields)) {
            s.field = int(fields.size());
            s.fieldOwner = true;
            fields.emplace_back();
        } else {
            s.field = -1;
        }
        return;
    case Word::FieldInstruction:
        // Within a font table or a picture the destination stays, so the text there is not taken
        // for an instruction.
        if (s.dest == Dest::Normal || s.dest == Dest::FieldInstruction)
            s.dest = Dest::FieldInstruction;
        return;
    case Word::FieldResult: startFieldResult(); return;
    case Word::Upr: s.upr = true; return;
    case Word::NestTableProps: s.nestedTableProps = true; return;
    default: return; // \shppict: its content is read as it comes
    }
}

// \uN gives a character by its UTF-16 code (negative above 32767), and the
// next \ucN characters are its stand-in for readers without Unicode.
void RtfReader::Private::unicodeWord(Word word, int p)
{
    State &s = top();
    if (word == Word::Uc) {
        s.uc = std::clamp(p, 0, 16);
        return;
    }
    if (s.dest == Dest::Normal || s.dest == Dest::FieldInstruction) {
        QString chars;
        decoder.unicode(p, chars);
        appendChars(chars);
    }
    ucSkip = s.uc;
}

// A word in the document's text: its characters, formats and tables.
void RtfReader::Private::documentWord(WordInfo info, bool hasParameter, int p)
{
    State &s = top();
    switch (info.kind) {
    case WordKind::RowDefinition: applyRowWord(tables.definition(s.nestedTableProps), info.word, p); return;
    case WordKind::CharacterFormat:
        // The format is only marked as changed. ensureFormat works it out when text arrives, so
        // \b\b0 with no text between splits no run. The decoder is told because \f or \plain may
        // change the code page.
        applyCharacterWord(s.ch, info.word, hasParameter, p);
        formatDirty = true;
        decoder.fontChanged();
        return;
    // No mark is needed: setParagraphFormat reads these properties when the paragraph ends, so the
    // last alignment before \par holds for all of it.
    case WordKind::ParagraphFormat: applyParagraphWord(s.para, info.word, hasParameter, p); return;
    case WordKind::Document:
        documentSetting(info.word, p);
        decoder.fontChanged(); // the document's code page or default font changed
        return;
    case WordKind::Character: characterWord(info.word); return;
    case WordKind::TableEnd: tableEnd(info.word); return;
    default: return;
    }
}

void RtfReader::Private::documentSetting(Word word, int p)
{
    switch (word) {
    case Word::Ansi: fonts.setDocumentCodepage(1252); return;
    case Word::Mac: fonts.setDocumentCodepage(10000); return;
    case Word::Pc: fonts.setDocumentCodepage(437); return;
    case Word::Pca: fonts.setDocumentCodepage(850); return;
    case Word::AnsiCodepage:
        // A bare \ansicpg or \ansicpg0 keeps the code page set before.
        if (p > 0)
            fonts.setDocumentCodepage(p);
        return;
    case Word::DefaultFont:
        fonts.setDefaultFont(p);
        // Text with a negative font index uses the default font, so its format may differ now.
        formatDirty = true;
        return;
    default: return;
    }
}

void RtfReader::Private::characterWord(Word word)
{
    switch (word) {
    // Page and section breaks only end the paragraph; no page break is made.
    case Word::Par:
    case Word::Page:
    case Word::Sect: endParagraph(); return;
    // U+2028 breaks the line within the block, so the paragraph goes on.
    case Word::Line: appendChar(u'\u2028'); return;
    case Word::Tab: appendChar(u'\t'); return;
    case Word::Emdash: appendChar(u'\u2014'); return;
    case Word::Endash: appendChar(u'\u2013'); return;
    case Word::Lquote: appendChar(u'\u2018'); return;
    case Word::Rquote: appendChar(u'\u2019'); return;
    case Word::Ldblquote: appendChar(u'\u201C'); return;
    case Word::Rdblquote: appendChar(u'\u201D'); return;
    case Word::Bullet: appendChar(u'\u2022'); return;
    case Word::Enspace: appendChar(u'\u2002'); return;
    case Word::Emspace: appendChar(u'\u2003'); return;
    case Word::Qmspace: appendChar(u'\u2005'); return;
    // Marks are numbered from 1 in reading order; one in a skipped group never gets here and is
    // not counted.
    case Word::Chftn: appendChars(QString::number(++footnoteCount)); return;
    default: return;
    }
}

void RtfReader::Private::tableEnd(Word word)
{
    switch (word) {
    // The lower bound lets \cell end a cell of the outer table even when its paragraph lacks
    // \intbl; likewise \nestcell means level 2 at least.
    case Word::Cell: endCell(std::max(paragraphLevel(), 1)); return;
    case Word::NestCell: endCell(std::max(paragraphLevel(), 2)); return;
    // Always the outer row, even after \itap2: endRow closes the deeper tables first.
    case Word::Row: endRow(1); return;
    case Word::NestRow: endRow(std::max(paragraphLevel(), 2)); return;
    default: return;
    }
}

// A field's result begins: a link's text takes the link's target.
void RtfReader::Private::startFieldResult()
{
    State &s = top();
    // The instruction must be complete by now, since its text is looked at only here.
    if (s.dest != Dest::Normal || s.field < 0 || size_t(s.field) >= fields.size())
        return;
    const QString url = hyperlinkTarget(fields[s.field]);
    // With no target href stays as it is, so a PAGE field inside a link's result does not end the
    // link.
    if (!url.isEmpty()) {
        s.ch.href = url;
        formatDirty = true;
    }
}
