/*
 * Moves one open edit block from document to document, pairing each beginEditBlock() with one
 * endEditBlock(), at the latest in the destructor.
 */
#include "document/layouthold.h"

#include "document/layoutpacer.h"

#include <QTextDocument>

LayoutHold::~LayoutHold()
{
    if (m_held)
        m_batch.endEditBlock();
}

void LayoutHold::hold(const std::shared_ptr<QTextDocument> &document, const QTextDocument *shown)
{
    if (document == m_held)
        return;
    if (m_held) {
        m_batch.endEditBlock();
        m_batch = QTextCursor();
        if (m_held.get() == shown) {
            // Watched before the layout is enabled, so that the pacer already knows this layout
            // when its background timer first fires.
            m_pacer.watch(m_held.get());
            m_held->setLayoutEnabled(true);
        }
    }
    m_held = document;
    if (m_held) {
        m_held->setLayoutEnabled(false);
        m_batch = QTextCursor(m_held.get());
        m_batch.beginEditBlock();
        // Nor does the pacer lay out what is held back.
        if (m_held.get() == shown)
            m_pacer.watch(nullptr);
    }
}
