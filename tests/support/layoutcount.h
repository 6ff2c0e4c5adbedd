#pragma once

// Counting how many times Qt's rich-text layout lays documents out from the
// start, for the tests of how often that happens.

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSet>
#include <QTextDocument>

// Qt's rich-text layout says with one update each time it lays a document out
// again from the start (a new page, width or font), and at no other time
// unless the text changes; a layout held back says nothing. A count of one
// document's layouts (the layout it has, or gets later), or of those of every
// document that gets a rich-text layout while the count lives.
class LayoutCount : public QObject
{
public:
    explicit LayoutCount(QTextDocument *document) { follow(document); }
    LayoutCount() { QCoreApplication::instance()->installEventFilter(this); }

    int operator()() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A document's layout is its child; the document is whole by then.
        if (event->type() == QEvent::ChildAdded) {
            if (auto *document = qobject_cast<QTextDocument *>(watched))
                follow(document);
        }
        return false;
    }

private:
    void follow(QTextDocument *document)
    {
        if (m_followed.contains(document))
            return;
        m_followed.insert(document);
        connect(document, &QObject::destroyed, this, [this, document] { m_followed.remove(document); });
        if (auto *layout = document->findChild<QAbstractTextDocumentLayout *>(QString(), Qt::FindDirectChildrenOnly))
            count(layout);
        connect(document, &QTextDocument::documentLayoutChanged, this,
                [this, document] { count(document->documentLayout()); });
    }

    void count(QAbstractTextDocumentLayout *layout)
    {
        if (layout->inherits("QTextDocumentLayout"))
            connect(layout, &QAbstractTextDocumentLayout::update, this, [this] { ++m_count; });
    }

    QSet<QTextDocument *> m_followed;
    int m_count = 0;
};
