// What each control word does, by the destination of its group.

#include "document/rtf/rtfreader_p.h"

#include "document/rtf/rtffield_p.h"
#include "document/rtf/rtfformats_p.h"

#include <algorithm>

using namespace Rtf;

void RtfReader::Private::controlWord(QByteArrayView name, bool hasParameter, int parameter)
{
    if (ignoring())
        return;
    flushDoubleBytes();
    const bool starred = starPending;
    starPending = false;
    State &s = top();
    const Word word = lookUpWord(name);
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
    const int p = hasParameter ? parameter : 0;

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
        if (fields.size() < size_t(maxFields)) {
            s.field = int(fields.size());
            s.fieldOwner = true;
            fields.emplace_back();
        } else {
            s.field = -1;
        }
        return;
    case Word::FieldInstruction:
        if (s.dest == Dest::Normal || s.dest == Dest::FieldInstruction)
            s.dest = Dest::FieldInstruction;
        return;
    case Word::FieldResult: startFieldResult(); return;
    case Word::Upr: s.upr = true; return;
    case Word::NestTableProps: s.nestedTableProps = true; return;
    case Word::U:
        if (s.dest == Dest::Normal || s.dest == Dest::FieldInstruction) {
            const int code = p < 0 ? p + 65536 : p;
            if (code > 0 && code <= 0xFFFF)
                appendChar(char16_t(code));
        }
        ucSkip = top().uc;
        return;
    case Word::Uc: s.uc = std::clamp(p, 0, 16); return;
    default: break;
    }

    switch (s.dest) {
    case Dest::FontTable: fonts.tableWord(word, p); return;
    case Dest::ColorTable: colors.tableWord(word, p); return;
    case Dest::Picture: picture.word(word, p); return;
    case Dest::Normal: documentWord(word, hasParameter, p); return;
    default: return;
    }
}

// A word in the document's text: its characters, formats and tables.
void RtfReader::Private::documentWord(Word word, bool hasParameter, int p)
{
    State &s = top();
    if (isRowDefinition(word)) {
        applyRowWord(tables.definition(s.nestedTableProps), word, p);
        return;
    }
    if (applyCharacterWord(s.ch, word, hasParameter, p)) {
        formatDirty = true;
        codepageDirty = true;
        return;
    }
    if (applyParagraphWord(s.para, word, hasParameter, p))
        return;
    switch (word) {
    case Word::Ansi: fonts.setDocumentCodepage(1252); break;
    case Word::Mac: fonts.setDocumentCodepage(10000); break;
    case Word::Pc: fonts.setDocumentCodepage(437); break;
    case Word::Pca: fonts.setDocumentCodepage(850); break;
    case Word::AnsiCodepage:
        if (p > 0)
            fonts.setDocumentCodepage(p);
        break;
    case Word::DefaultFont:
        fonts.setDefaultFont(p);
        formatDirty = true;
        break;

    case Word::Par:
    case Word::Page:
    case Word::Sect: endParagraph(); return;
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
    case Word::Chftn: appendChars(QString::number(++footnoteCount)); return;

    case Word::Cell: endCell(std::max(paragraphLevel(), 1)); return;
    case Word::NestCell: endCell(std::max(paragraphLevel(), 2)); return;
    case Word::Row: endRow(1); return;
    case Word::NestRow: endRow(std::max(paragraphLevel(), 2)); return;
    default: return;
    }
    codepageDirty = true; // the document's code page or default font changed
}

// A field's result begins: a link's text takes the link's target.
void RtfReader::Private::startFieldResult()
{
    State &s = top();
    if (s.dest != Dest::Normal || s.field < 0 || size_t(s.field) >= fields.size())
        return;
    const QString url = hyperlinkTarget(fields[s.field]);
    if (!url.isEmpty()) {
        s.ch.href = url;
        formatDirty = true;
    }
}
