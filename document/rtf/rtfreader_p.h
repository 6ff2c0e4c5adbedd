#pragma once

#include "common/viewcapacity.h"
#include "document/rtf/rtfcolortable_p.h"
#include "document/rtf/rtfcontrolwords_p.h"
#include "document/rtf/rtffonttable_p.h"
#include "document/rtf/rtfheightestimate_p.h"
#include "document/rtf/rtfpicture_p.h"
#include "document/rtf/rtfreader.h"
#include "document/rtf/rtfstate_p.h"
#include "document/rtf/rtftablebuilder_p.h"
#include "document/rtf/rtftextdecoder_p.h"
#include "document/rtf/rtftokenizer.h"

#include <QTextCharFormat>
#include <QTextCursor>

#include <vector>

class QTextDocument;

// The reader: a stack of group states fed by the tokenizer. Its work is split
// over rtfreader.cpp (the tokens and the group stack), rtfdispatch.cpp (what
// each control word does) and rtfparagraphs.cpp (text, paragraphs and where
// content goes).
class RtfReader::Private final : public RtfTokenizer::Handler
{
public:
    static constexpr int maxGroupDepth = 500;
    static constexpr int maxFields = 64;
    static constexpr int maxFieldInstruction = 4096;
    // Decoded pictures of one document, in bytes (a 5000 x 5000 picture takes 100 MB).
    static constexpr qint64 maxPictureBytes = 128 * 1024 * 1024;

    Private(QTextDocument *document, qreal heightBudget);
    ~Private() override;

    void groupStart() override;
    void groupEnd() override;
    void controlWord(QByteArrayView name, bool hasParameter, int parameter) override;
    void controlSymbol(char symbol) override;
    void text(QByteArrayView bytes) override;
    void hexByte(uint8_t byte) override;
    void binary(QByteArrayView bytes) override;

    void finishDocument();
    // Writes what is settled of the paragraph being read (see rtfparagraphs.cpp).
    void flushSettledText();

    QTextDocument *document;
    QTextCursor cursor;
    RtfTokenizer tokenizer;
    QByteArray head;
    bool rejected = false;
    bool finished = false;
    bool truncated = false; // the document reached maxBlocks, or its height the budget
    bool tooTall = false;   // the height did

    bool midTable() const { return tables.midPart(); }
    qreal estimatedHeight() const { return heights.height(); }

private:
    Rtf::State &top() { return stack.back(); }
    bool ignoring() const { return done || truncated || stack.empty(); }

    // rtfdispatch.cpp
    void destinationWord(Rtf::Word word);
    void unicodeWord(Rtf::Word word, int parameter);
    void documentWord(Rtf::WordInfo info, bool hasParameter, int parameter);
    void documentSetting(Rtf::Word word, int parameter);
    void characterWord(Rtf::Word word);
    void tableEnd(Rtf::Word word);
    void startFieldResult();

    // rtfparagraphs.cpp
    void decodeBytes(QByteArrayView bytes);
    void appendChars(QStringView chars);
    void appendChar(char16_t c) { appendChars(QStringView(&c, 1)); }
    void flushDecoder();
    void flushText();
    void insertRun(QStringView text, const QTextCharFormat &format);
    bool insertWithinHeight(QStringView text, const QTextCharFormat &format);
    void stopForHeight();
    void continueParagraph();
    qsizetype unbrokenTail() const;
    bool continueCellBelow();
    void continueNestedCellBelow();
    void ensureFormat();
    void setParagraphFormat();
    int paragraphLevel() const;
    void endParagraph();
    void insertPendingBlock();
    void prepareContent(int level);
    void endCell(int level);
    void endRow(int level);
    void finishPicture();
    QString placeholderName();
    void endDocument();

    std::vector<Rtf::State> stack;
    int overflowDepth = 0; // groups beyond maxGroupDepth, counted but not kept
    bool done = false;     // the closing brace of the document was read
    bool starPending = false;
    int ucSkip = 0;

    Rtf::FontTable fonts;
    Rtf::ColorTable colors;

    QString pending;
    QTextCharFormat pendingFormat;
    bool formatDirty = true;
    Rtf::TextDecoder decoder;
    bool blockPending = false;
    QTextCharFormat pendingBlockFormat;

    std::vector<QString> fields; // instruction text of each open field
    Rtf::Picture picture;
    int pictureCount = 0;
    qint64 pictureBytes = 0; // decoded pictures so far
    bool placeholderAdded = false;
    int footnoteCount = 0;

    Rtf::TableBuilder tables{cursor, colors, maxBlocks};
    // How tall the document is at the narrowest window, from below.
    Rtf::HeightEstimate heights;

    // The paragraph ended last, for the spacing between paragraphs of one style.
    // A cursor, not a QTextBlock: the table builder's cell merges remove
    // blocks, and a block handle kept across that points into freed memory,
    // where a cursor moves with the document.
    QTextCursor previousParagraph;
    int previousStyle = 0;
    bool previousContextualSpace = false;
};
