#pragma once

#include "common/linelist.h"
#include "search/sectionsearch.h"

#include <QList>

// The sections the chooser can show, in catalogue order: each name that has a
// file at its position. Of a name that stands more than once only its last
// position counts, since picking the name loads every position in turn and
// leaves the last one on view.
//   names A B A C, files a b c  => B:b, A:c  (C has no file)
QList<SearchSection> searchableSections(const LineList &names, const LineList &files);
