// The console path of a launch: tool output arriving in 4 KiB reads, decoded as one UTF-8
// stream with its line ends, appended to the bounded console, and the console's end
// classified after every read (as while the game has not loaded yet). Against the same work
// written lean with Qt's own pieces, interleaved in one run, both checked to end with the
// same text and the same issues. Then the cost of one append by how full the console is,
// which must stay flat. The goal is at least 80 MB/s with classification.
#include "engine/core/LaunchIssue.h"
#include "engine/launch/ConsoleBuffer.h"
#include "engine/launch/ConsoleDecoder.h"
#include "engine/session/SessionActivity.h"
#include "platform/core/MemoryUserDefaults.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr qsizetype totalBytes = 50 * 1024 * 1024;
constexpr qsizetype readBytes = 4096;
constexpr int rounds = 7;

// Terminal output: CR LF line ends, progress lines redrawn with a lone CR, some accented
// letters and dashes (characters that reads split now and then).
std::vector<QByteArray> makeReads() {
    QByteArray all;
    all.reserve(totalBytes + 256);
    for (int line = 0; all.size() < totalBytes; ++line) {
        if (line % 10 == 0)
            all += "Downloading core.scs  " + QByteArray::number(line % 100) + "%\r";
        else
            all += "** INFO **  Checking mod file " + QByteArray::number(line) +
                   " of the m\xc3\xb3"
                   "d \xe2\x80\x94 ok\r\n";
    }
    all.truncate(totalBytes);
    std::vector<QByteArray> out;
    for (qsizetype at = 0; at < all.size(); at += readBytes)
        out.push_back(all.mid(at, readBytes));
    return out;
}

struct Result {
    QString text;
    int issues = 0;
};

Result ours(const std::vector<QByteArray>& reads) {
    hn::ConsoleDecoder decoder;
    hn::ConsoleBuffer console;
    Result result;
    for (const QByteArray& read : reads) {
        console.append(decoder.decode(read));
        if (console.classifyTail())
            ++result.issues;
    }
    console.append(decoder.finish());
    result.text = console.text();
    return result;
}

// The lean way: Qt's stateful decoder, line ends fixed in one pass, characters counted by
// the boundary finder from the last line's start, the cut found by the finder over the
// removed part only, the window's start by the finder from the end, and each phrase looked
// for in the lower-cased new text with the overlap the longest phrase needs.
class LeanConsole {
public:
    void add(QByteArrayView bytes) { append(lineEnds(m_decoder(bytes))); }
    void finish() {
        if (m_pendingCarriageReturn)
            append(QStringLiteral("\n"));
    }
    bool classify() {
        const qsizetype lowered = std::max<qsizetype>(0, m_scanned - (m_longest - 1));
        const QString fresh = QStringView(m_text).sliced(lowered).toString().toLower();
        for (std::size_t p = 0; p < m_phrases.size(); ++p) {
            const qsizetype at = fresh.lastIndexOf(m_phrases[p]);
            if (at >= 0)
                m_last[p] = m_dropped + lowered + at;
        }
        m_scanned = m_text.size();
        const qsizetype windowStart = m_dropped + windowOffset();
        return hn::LaunchIssues::classifyBy([&](QLatin1StringView phrase) {
                   for (std::size_t p = 0; p < m_phrases.size(); ++p)
                       if (m_phrases[p] == phrase)
                           return m_last[p] >= windowStart;
                   return false;
               })
            .has_value();
    }
    const QString& text() const { return m_text; }

private:
    QString lineEnds(QString text) {
        QString out;
        out.reserve(text.size() + 1);
        qsizetype i = 0;
        if (m_pendingCarriageReturn && !text.isEmpty()) {
            out += QLatin1Char('\n');
            m_pendingCarriageReturn = false;
            if (text.front() == QLatin1Char('\n'))
                i = 1;
        }
        for (; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c != QLatin1Char('\r')) {
                out += c;
            } else if (i + 1 == text.size()) {
                m_pendingCarriageReturn = true;
            } else {
                out += QLatin1Char('\n');
                if (text[i + 1] == QLatin1Char('\n'))
                    ++i;
            }
        }
        return out;
    }

    static qsizetype countFrom(QStringView text) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
        qsizetype n = 0;
        while (finder.toNextBoundary() >= 0)
            ++n;
        return n;
    }

    void append(const QString& piece) {
        if (piece.isEmpty())
            return;
        const qsizetype oldSize = m_text.size();
        m_text += piece;
        const qsizetype lineCount = countFrom(QStringView(m_text).sliced(m_lineStart));
        m_count += lineCount - m_lineCount;
        m_lineCount = lineCount;
        const qsizetype lf = piece.lastIndexOf(QLatin1Char('\n'));
        if (lf >= 0) {
            m_lineStart = oldSize + lf + 1;
            m_lineCount = countFrom(QStringView(m_text).sliced(m_lineStart));
        }
        if (m_count >= hn::ConsoleBuffer::defaultCutAt)
            cut(m_count - hn::ConsoleBuffer::defaultKeep);
    }

    void cut(qsizetype characters) {
        for (qsizetype span = characters * 2;; span *= 2) {
            const qsizetype length = std::min(span, m_text.size());
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text.constData(), length);
            qsizetype n = 0;
            while (n < characters && finder.toNextBoundary() >= 0)
                ++n;
            if (finder.position() < length || length == m_text.size()) {
                const qsizetype position = finder.position();
                m_text.remove(0, position);
                m_dropped += position;
                m_scanned = std::max<qsizetype>(0, m_scanned - position);
                m_lineStart -= position;
                m_count -= characters;
                return;
            }
        }
    }

    // A character takes at least one unit, so the window begins after the line feed before
    // its last 4000 units at the earliest.
    qsizetype windowOffset() const {
        const qsizetype window = hn::ConsoleBuffer::classificationWindow;
        for (qsizetype span = window;; span *= 2) {
            const qsizetype lf = m_text.size() > span
                                     ? m_text.lastIndexOf(QLatin1Char('\n'), m_text.size() - span)
                                     : -1;
            const qsizetype from = lf + 1;
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text.constData() + from,
                                       m_text.size() - from);
            finder.toEnd();
            qsizetype n = 0;
            while (n < window && finder.toPreviousBoundary() >= 0)
                ++n;
            if (n == window)
                return from + finder.position();
            if (from == 0)
                return 0;
        }
    }

    QStringDecoder m_decoder{QStringDecoder::Utf8};
    bool m_pendingCarriageReturn = false;
    QString m_text;
    qsizetype m_count = 0;
    qsizetype m_lineStart = 0;
    qsizetype m_lineCount = 0;
    qsizetype m_dropped = 0;
    qsizetype m_scanned = 0;
    std::vector<QLatin1StringView> m_phrases = hn::LaunchIssues::phrases();
    std::vector<qsizetype> m_last = std::vector<qsizetype>(m_phrases.size(), -1);
    qsizetype m_longest = [this] {
        qsizetype longest = 0;
        for (QLatin1StringView phrase : m_phrases)
            longest = std::max(longest, phrase.size());
        return longest;
    }();
};

Result lean(const std::vector<QByteArray>& reads) {
    LeanConsole console;
    Result result;
    for (const QByteArray& read : reads) {
        console.add(read);
        if (console.classify())
            ++result.issues;
    }
    console.finish();
    result.text = console.text();
    return result;
}

template <typename Work> double seconds(Work&& work, Result& result) {
    const auto start = std::chrono::steady_clock::now();
    result = work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One append of a read's text, timed alone, grouped by how many characters the console
// held before it; the appends that cut are counted apart.
void appendCostByFill(const std::vector<QByteArray>& reads) {
    hn::ConsoleDecoder decoder;
    std::vector<QString> pieces;
    for (const QByteArray& read : reads)
        pieces.push_back(decoder.decode(read));
    constexpr int groups = 4;
    std::vector<double> costs[groups + 1];
    hn::ConsoleBuffer console;
    // Cleared every 64 reads (about 250000 characters), so that every fill is seen often;
    // the first pass warms the allocator and is not counted.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i % 64 == 0)
                console.clear();
            const qsizetype before = console.characterCount();
            const auto start = std::chrono::steady_clock::now();
            const hn::ConsoleEdit edit = console.append(pieces[i]);
            console.classifyTail();
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count();
            if (pass == 0)
                continue;
            const int group =
                edit.removed > 0
                    ? groups
                    : int(std::min<qsizetype>(groups - 1,
                                              before * groups / hn::ConsoleBuffer::defaultCutAt));
            costs[group].push_back(us);
        }
    }
    std::printf("one append with classification, median by console fill:");
    for (int g = 0; g < groups; ++g)
        std::printf(" %d-%dk %.1f us,", g * 50, (g + 1) * 50, median(costs[g]));
    std::printf(" with a cut %.1f us (%zu cuts)\n", median(costs[groups]), costs[groups].size());
}

// The same decoded reads recorded by the session activity of an attempt that has not
// loaded yet, the rest of what each console append does: each one is kept in the attempt's
// log and its stage log is searched for the stage markers.
void sessionLog(const std::vector<QByteArray>& reads) {
    hn::ConsoleDecoder decoder;
    std::vector<QString> pieces;
    for (const QByteArray& read : reads)
        pieces.push_back(decoder.decode(read));
    hn::SessionActivity::Environment environment;
    environment.applicationVersion = QStringLiteral("bench");
    environment.systemVersion = QStringLiteral("bench");
    std::vector<double> times;
    for (int round = 0; round < 3; ++round) {
        hn::MemoryUserDefaults defaults;
        hn::SessionActivity activity(defaults, environment);
        activity.begin(hn::GameKind::ets2);
        const auto start = std::chrono::steady_clock::now();
        for (const QString& piece : pieces)
            activity.append(piece);
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("the session activity's part of the same appends: %.0f MB/s\n",
                totalBytes / 1e6 / median(times));
}

} // namespace

int main() {
    const std::vector<QByteArray> reads = makeReads();
    const double megabytes = totalBytes / 1e6;
    std::printf("console path: %.0f MB in %zu reads of %lld bytes, classified after each\n",
                megabytes, reads.size(), static_cast<long long>(readBytes));
    std::vector<double> ourTimes, leanTimes, ratios;
    for (int round = 0; round < rounds; ++round) {
        Result a, b;
        const double ourTime = seconds([&] { return ours(reads); }, a);
        const double leanTime = seconds([&] { return lean(reads); }, b);
        if (a.text != b.text || a.issues != b.issues) {
            std::fprintf(stderr,
                         "The two ways disagree: %lld and %lld characters, %d and %d "
                         "issues.\n",
                         static_cast<long long>(a.text.size()),
                         static_cast<long long>(b.text.size()), a.issues, b.issues);
            return 1;
        }
        ourTimes.push_back(ourTime);
        leanTimes.push_back(leanTime);
        ratios.push_back(ourTime / leanTime);
        std::printf("round %d: ours %.0f MB/s, lean %.0f MB/s, time ratio %.2f\n", round + 1,
                    megabytes / ourTime, megabytes / leanTime, ourTime / leanTime);
    }
    const double ourRate = megabytes / median(ourTimes);
    std::printf("median: ours %.0f MB/s, lean %.0f MB/s, median time ratio %.2f (goal: at least "
                "80 MB/s: %s)\n",
                ourRate, megabytes / median(leanTimes), median(ratios),
                ourRate >= 80 ? "met" : "NOT MET");
    appendCostByFill(reads);
    sessionLog(reads);
    return 0;
}
