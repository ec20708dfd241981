#include "engine/launch/ConsolePhrases.h"

#include <array>
#include <deque>

namespace hn {
namespace {

// Lower-casing as the rules see it: the phrases are ASCII, so every unit whose lower case
// holds no ASCII letter is one symbol that no phrase contains. Only three kinds of units
// lower-case into ASCII: A-Z, the Kelvin sign (to k) and the capital I with a dot (to i and
// a combining dot, which ends any phrase there). A test holds this against the Unicode
// tables for every character.
constexpr int otherSymbol = 128;
constexpr int symbolCount = 129;

int symbolOf(char16_t unit) {
    if (unit < 128)
        return unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit;
    if (unit == 0x212A)
        return 'k';
    return otherSymbol;
}
constexpr char16_t capitalDottedI = 0x0130;

// The phrases' automaton: for each state (the longest phrase beginning that ends the text
// so far) and symbol the next state, and the phrases that end in each state.
struct Automaton {
    std::vector<QLatin1StringView> phrases;
    std::vector<qsizetype> lengths;
    std::array<std::uint8_t, symbolCount> classOf{}; // 0: a symbol no phrase holds
    int classes = 1;
    std::vector<int> next; // state * classes + class
    std::vector<quint64> ends;

    Automaton() : phrases(LaunchIssues::phrases()) {
        for (QLatin1StringView phrase : phrases) {
            lengths.push_back(phrase.size());
            for (char c : phrase)
                if (classOf[static_cast<unsigned char>(c)] == 0)
                    classOf[static_cast<unsigned char>(c)] = static_cast<std::uint8_t>(classes++);
        }
        Q_ASSERT(phrases.size() <= 64);
        // The trie; -1 where it has no edge.
        std::vector<std::vector<int>> edges(1, std::vector<int>(classes, -1));
        ends.assign(1, 0);
        for (std::size_t p = 0; p < phrases.size(); ++p) {
            int state = 0;
            for (char c : phrases[p]) {
                const int cls = classOf[static_cast<unsigned char>(c)];
                if (edges[state][cls] < 0) {
                    edges[state][cls] = static_cast<int>(edges.size());
                    edges.emplace_back(classes, -1);
                    ends.push_back(0);
                }
                state = edges[state][cls];
            }
            ends[state] |= quint64(1) << p;
        }
        // Breadth first: each state's fallback is the longest proper suffix that is a state.
        next.assign(edges.size() * classes, 0);
        std::vector<int> fallback(edges.size(), 0);
        std::deque<int> queue;
        for (int cls = 0; cls < classes; ++cls) {
            const int child = edges[0][cls];
            next[cls] = child < 0 ? 0 : child;
            if (child > 0)
                queue.push_back(child);
        }
        while (!queue.empty()) {
            const int state = queue.front();
            queue.pop_front();
            ends[state] |= ends[fallback[state]];
            for (int cls = 0; cls < classes; ++cls) {
                const int child = edges[state][cls];
                const int through = next[fallback[state] * classes + cls];
                if (child < 0) {
                    next[state * classes + cls] = through;
                } else {
                    next[state * classes + cls] = child;
                    fallback[child] = through;
                    queue.push_back(child);
                }
            }
        }
    }

    static const Automaton& instance() {
        static const Automaton automaton;
        return automaton;
    }
};

} // namespace

ConsolePhrases::ConsolePhrases() {
    restart(0);
}

void ConsolePhrases::restart(qsizetype position) {
    m_state = 0;
    m_position = position;
    m_lastStart.assign(Automaton::instance().phrases.size(), -1);
}

void ConsolePhrases::step(int symbol, qsizetype position) {
    const Automaton& a = Automaton::instance();
    m_state = a.next[m_state * a.classes + a.classOf[symbol]];
    for (quint64 ends = a.ends[m_state]; ends != 0; ends &= ends - 1) {
        const int phrase = qCountTrailingZeroBits(ends);
        m_lastStart[phrase] = position - a.lengths[phrase] + 1;
    }
}

namespace {

// Hands `visit(symbol, index)` the symbols of each unit of `text`.
template <typename Visit> void forEachSymbol(QStringView text, Visit&& visit) {
    const char16_t* units = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (units[i] == capitalDottedI) {
            visit('i', i);
            visit(otherSymbol, i);
        } else {
            visit(symbolOf(units[i]), i);
        }
    }
}

} // namespace

void ConsolePhrases::feed(QStringView text) {
    forEachSymbol(text, [this](int symbol, qsizetype i) { step(symbol, m_position + i); });
    m_position += text.size();
}

QByteArray ConsolePhrases::symbols(QStringView text) {
    QByteArray out;
    forEachSymbol(text, [&](int symbol, qsizetype) { out += static_cast<char>(symbol); });
    return out;
}

std::optional<LaunchIssue> ConsolePhrases::classifyFrom(qsizetype start) const {
    const Automaton& a = Automaton::instance();
    return LaunchIssues::classifyBy([&](QLatin1StringView phrase) {
        for (std::size_t p = 0; p < a.phrases.size(); ++p)
            if (a.phrases[p] == phrase)
                return m_lastStart[p] >= start;
        return false;
    });
}

} // namespace hn
