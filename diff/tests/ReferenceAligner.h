#pragma once

#include "AlignmentTypes.h"

#include <QStringList>

// A direct, unoptimised reading of the alignment rules: whole-file unique lines, the
// crossing walk with dropped marks, repeated gap passes over the whole list and the merge.
// Quadratic, for checking the real aligner on small inputs.
std::vector<DV::Diff::ResultRow> referenceAlign(const QStringList &left, const QStringList &right);
