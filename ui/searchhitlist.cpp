/*
 * Keeps one table of rows over two stores: a row holds its kind and an index into the hits or the
 * failures, so a failure can stand between hits without disturbing either. The stores only grow
 * until clear(), which keeps those indexes good. Hits and failures arrive while the search runs,
 * then finish() sets the final counts; when more hits were found than are stored, showCut() adds
 * the last row.
 */
#include "ui/searchhitlist.h"

#include "ui/searchsummary.h"

SearchHitList::SearchHitList(QObject *parent, qsizetype listLimit)
    : QAbstractListModel(parent), m_listLimit(listLimit)
{
}

void SearchHitList::setSectionNames(const QStringList &names)
{
    // Names are part of the rows' text, so a new set of them changes every hit and failure at
    // once.
    beginResetModel();
    m_sectionNames = names;
    endResetModel();
}

void SearchHitList::clear()
{
    beginResetModel();
    m_rows.clear();
    m_hits.clear();
    m_failures.clear();
    m_hitCount = 0;
    m_sectionsWithHits = 0;
    m_lastSectionWithHits = -1;
    endResetModel();
}

void SearchHitList::addHits(const QList<SearchHit> &hits)
{
    if (hits.isEmpty())
        return;
    // The hits come in catalogue order: a section counts once, at its first.
    for (const SearchHit &hit : hits) {
        // The last section is remembered between calls, so a section split over two batches still
        // counts once: sections 2, 2 and then 2, 5 make two.
        if (hit.section != m_lastSectionWithHits) {
            m_lastSectionWithHits = hit.section;
            ++m_sectionsWithHits;
        }
    }
    m_hitCount += hits.size();

    // With a limit of 5, 3 hits kept and 4 arriving, room is 2: two are listed, the count becomes
    // 7 and the cut row appears.
    const qsizetype room = std::max<qsizetype>(0, m_listLimit - qsizetype(m_hits.size()));
    const qsizetype listed = std::min<qsizetype>(room, hits.size());
    const int firstNew = int(m_rows.size()) - (hasCutRow() ? 1 : 0);
    if (listed > 0) {
        beginInsertRows({}, firstNew, firstNew + int(listed) - 1);
        for (qsizetype i = 0; i < listed; ++i) {
            // The index is taken before the hit is stored, so it is the place the hit is about to
            // get.
            m_rows.insert(m_rows.begin() + firstNew + i, Row{Kind::Hit, qsizetype(m_hits.size())});
            m_hits.push_back(hits.at(i));
        }
        endInsertRows();
    }
    showCut();
}

void SearchHitList::finish(qsizetype hitCount, qsizetype sections)
{
    // The total never falls below the number of hits listed.
    m_hitCount = std::max(hitCount, qsizetype(m_hits.size()));
    m_sectionsWithHits = sections;
    showCut();
}

void SearchHitList::showCut()
{
    if (m_hitCount <= qsizetype(m_hits.size()))
        return;
    // The row's text is made from the counts on demand, so a repaint is enough.
    if (hasCutRow()) {
        const QModelIndex cut = index(int(m_rows.size()) - 1);
        emit dataChanged(cut, cut);
        return;
    }
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
    m_rows.push_back(Row{Kind::Cut, 0});
    endInsertRows();
}

void SearchHitList::addFailure(int section, const QString &message)
{
    // Before the last row that tells of hits left out, which stays last.
    const int at = int(m_rows.size()) - (hasCutRow() ? 1 : 0);
    beginInsertRows({}, at, at);
    m_rows.insert(m_rows.begin() + at, Row{Kind::Failure, qsizetype(m_failures.size())});
    m_failures.push_back({section, message});
    endInsertRows();
}

const SearchHit *SearchHitList::hitAt(int row) const
{
    if (row < 0 || row >= int(m_rows.size()) || m_rows[row].kind != Kind::Hit)
        return nullptr;
    // The pointer leads into a vector: adding hits or clearing the list can invalidate it.
    return &m_hits[m_rows[row].index];
}

qsizetype SearchHitList::hitNumber(int row) const
{
    // The listed hits are the first ones found, in their order.
    return hitAt(row) ? m_rows[row].index + 1 : 0;
}

int SearchHitList::hitRowFrom(int row, int step) const
{
    const int count = int(m_rows.size());
    // Over the rows hit, failure, hit: from -1 a step of 1 gives row 0, from 0 it gives 2, and
    // from 2 it gives -1. A step of -1 from -1 starts at the last row.
    int next = row < 0 ? (step > 0 ? 0 : count - 1) : row + step;
    for (; next >= 0 && next < count; next += step) {
        if (m_rows[next].kind == Kind::Hit)
            return next;
    }
    return -1;
}

int SearchHitList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString SearchHitList::sectionName(int section) const
{
    return section >= 0 && section < m_sectionNames.size() ? m_sectionNames.at(section) : QString();
}

QString SearchHitList::prefix(const SearchHit &hit) const
{
    return QStringLiteral("%1: %2: ").arg(sectionName(hit.section)).arg(hit.line);
}

QVariant SearchHitList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &row = m_rows[index.row()];
    if (role == KindRole)
        return QVariant::fromValue(row.kind);
    switch (row.kind) {
    case Kind::Hit: {
        const SearchHit &hit = m_hits[row.index];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return prefix(hit) + hit.lineText;
        case MatchStartRole:
            return hit.matchInLine;
        case MatchLengthRole:
            // A match may run past the end of its line; just the part inside counts, so the
            // delegate's slices stay within the text: at 15 in a line of 20, a length of 9 becomes
            // 5.
            return std::min(hit.length, hit.lineText.size() - hit.matchInLine);
        case PrefixLengthRole:
            return prefix(hit).size();
        }
        break;
    }
    case Kind::Failure: {
        const Failed &failed = m_failures[row.index];
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return QStringLiteral("%1: %2").arg(sectionName(failed.section), failed.message);
        break;
    }
    case Kind::Cut:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return SearchSummary::listCut(qsizetype(m_hits.size()), m_hitCount);
        break;
    }
    return {};
}
