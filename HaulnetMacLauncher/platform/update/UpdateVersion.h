#pragma once

#include <QString>

namespace hn {

// Compares build numbers as the common appcast tools do, so a feed written for them orders the
// same here: each text splits into runs of digits, runs of other characters and single periods
// (white space separates and is dropped). Runs compare pairwise, digits as numbers of any
// length, text as text; where the kinds differ, a number beats a period and anything beats text.
// When one side has runs left over, a leftover text run ("1.0" against "1.0b1") makes the
// shorter side newer, a leftover number or period ("1.0" against "1.0.1") the longer one.
namespace UpdateVersion {

// Negative when `a` is older than `b`, zero when equal, positive when newer.
int compare(const QString& a, const QString& b);

inline bool isNewer(const QString& candidate, const QString& running) {
    return compare(candidate, running) > 0;
}

} // namespace UpdateVersion
} // namespace hn
