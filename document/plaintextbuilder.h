#pragma once

#include <QString>
#include <QStringView>
#include <QTextCharFormat>
#include <QTextCursor>

class QTextDocument;

// Builds a plain document through one cursor: text in the default format (so
// it always shows in the document's default font), link addresses (http://,
// https://, ftp://, www., mailto:) as anchors, at most capacity characters.
class PlainTextBuilder
{
public:
    PlainTextBuilder(QTextDocument *document, qsizetype capacity);

    // Some text did not fit and was dropped.
    bool truncated() const { return m_truncated; }

    // Takes the next stretch of text. The text after its last white space may
    // be the start of an address that the next stretch completes, so it waits.
    void add(QStringView text);
    // Writes what was held back.
    void finish();

private:
    static constexpr qsizetype maxHeldBack = 4096;

    void write(QStringView text);
    qsizetype linkAt(QStringView text, qsizetype i);
    void insert(QStringView text, const QTextCharFormat &format);

    QTextCursor m_cursor;
    QTextCharFormat m_plainFormat; // empty: the document's default font and colour
    QTextCharFormat m_linkFormat;
    QString m_hrefPrefix;
    QString m_pending;
    qsizetype m_capacity;
    qsizetype m_count = 0;
    bool m_truncated = false;
};
