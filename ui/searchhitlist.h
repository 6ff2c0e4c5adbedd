#pragma once

#include "search/sectionsearch.h"

#include <QAbstractListModel>
#include <QStringList>

#include <vector>

// The rows of the search window's list: one a hit, in the order the search
// finds them (catalogue order, then by position), one a section that could not
// be read, with the program's message for it, and, when the search found more
// hits than the list holds, a last row that says so. Only the first listLimit
// hits are kept and listed; the search's end brings the count of all.
//
// A row's text, shown and spoken, is "NAME: LINE: text" for a hit ("Музыка: 12:
// ...и нота до..."), "NAME: message" for a section that could not be read.
class SearchHitList : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        // Where the match starts in the row's text, and its length (hits only).
        MatchStartRole = Qt::UserRole + 1,
        MatchLengthRole,
        // The length of the row text's "NAME: LINE: " before the line.
        PrefixLengthRole,
        KindRole,
    };
    enum class Kind { Hit, Failure, Cut };
    Q_ENUM(Kind)

    static constexpr qsizetype defaultListLimit = SectionSearch::defaultHitLimit;

    explicit SearchHitList(QObject *parent = nullptr, qsizetype listLimit = defaultListLimit);
    qsizetype listLimit() const { return m_listLimit; }

    // The names of the sections that hits and failures refer to by position.
    void setSectionNames(const QStringList &names);

    // Empties the list for a new search.
    void clear();
    void addHits(const QList<SearchHit> &hits);
    void addFailure(int section, const QString &message);
    // The search is over: it found hitCount hits (listed or not) in sections.
    void finish(qsizetype hitCount, qsizetype sections);

    // The hits found since clear() (all of them once finish() came), and the
    // sections they are in.
    qsizetype hitCount() const { return m_hitCount; }
    qsizetype sectionsWithHits() const { return m_sectionsWithHits; }

    // The hit on row, or null when the row is no hit.
    const SearchHit *hitAt(int row) const;
    // The hit's number among all hits, from 1; 0 for a row that is no hit.
    qsizetype hitNumber(int row) const;
    // The nearest hit row after (step 1) or before (step -1) row, from -1 for
    // the first and last hit; -1 when there is none that way.
    int hitRowFrom(int row, int step) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct Row
    {
        Kind kind;
        qsizetype index; // into m_hits or m_failures
    };
    struct Failed
    {
        int section;
        QString message;
    };

    QString sectionName(int section) const;
    QString prefix(const SearchHit &hit) const;
    // The last row tells of the hits left out, when there are any.
    void showCut();
    bool hasCutRow() const { return !m_rows.empty() && m_rows.back().kind == Kind::Cut; }

    qsizetype m_listLimit;
    QStringList m_sectionNames;
    std::vector<Row> m_rows;
    std::vector<SearchHit> m_hits;
    std::vector<Failed> m_failures;
    qsizetype m_hitCount = 0;
    qsizetype m_sectionsWithHits = 0;
    int m_lastSectionWithHits = -1;
};
