/*
 * Orders two build numbers by cutting each into typed runs and comparing the runs in pairs; the
 * first unequal pair decides, and leftover runs decide when all pairs match. The runs are views
 * into the caller's strings, so they must not outlive them. Digit runs are compared as text and
 * never converted to an integer, so a long build number cannot overflow.
 */
#include "platform/update/UpdateVersion.h"

#include <QStringView>
#include <vector>

namespace hn {
namespace {

enum class RunKind { number, period, text };

struct Run {
    RunKind kind;
    QStringView text;
};

// Only ASCII 0 to 9 make a number; digits of other scripts, hyphens and plus signs count as text.
RunKind kindOf(QChar c) {
    if (c >= u'0' && c <= u'9')
        return RunKind::number;
    if (c == u'.')
        return RunKind::period;
    return RunKind::text;
}

std::vector<Run> split(QStringView version) {
    std::vector<Run> runs;
    qsizetype start = -1;
    // The extra pass at i == size closes the last run: "1.0b1" gives 1, ., 0, b, 1.
    for (qsizetype i = 0; i <= version.size(); ++i) {
        const bool end = i == version.size();
        const bool space = !end && version[i].isSpace();
        if (start >= 0) {
            const RunKind kind = kindOf(version[start]);
            // A period never continues, so "1..2" keeps two period runs.
            const bool continues =
                !end && !space && kind != RunKind::period && kindOf(version[i]) == kind;
            if (continues)
                continue;
            runs.push_back({kind, version.mid(start, i - start)});
            start = -1;
        }
        if (!end && !space)
            start = i;
    }
    return runs;
}

// Digit runs of any length: leading zeros dropped, then the longer is larger.
int compareNumbers(QStringView a, QStringView b) {
    // One digit stays, so "000" becomes "0". Once lengths are equal, text order is numeric order.
    while (a.size() > 1 && a.front() == u'0')
        a = a.mid(1);
    while (b.size() > 1 && b.front() == u'0')
        b = b.mid(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

int sign(int value) {
    return (value > 0) - (value < 0);
}

int compareRuns(const Run& a, const Run& b) {
    if (a.kind == b.kind)
        return sign(a.kind == RunKind::number ? compareNumbers(a.text, b.text)
                                              : a.text.compare(b.text));
    if (b.kind == RunKind::text)
        return 1;
    if (a.kind == RunKind::text)
        return -1;
    return a.kind == RunKind::number ? 1 : -1;
}

} // namespace

int UpdateVersion::compare(const QString& a, const QString& b) {
    const std::vector<Run> left = split(a);
    const std::vector<Run> right = split(b);
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (const int order = compareRuns(left[i], right[i]))
            return order;
    }
    if (left.size() == right.size())
        return 0;
    const bool leftLonger = left.size() > right.size();
    // "1.0" against "1.0b1": three pairs match, the leftover is "b" on the right, longerWins is -1
    // and the result is 1. Against "1.0.1" the leftover is a period and the result is -1.
    const Run& leftover = leftLonger ? left[common] : right[common];
    const int longerWins = leftLonger ? 1 : -1;
    return leftover.kind == RunKind::text ? -longerWins : longerWins;
}

} // namespace hn
