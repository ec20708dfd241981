/*
 * Measures how deeply a property list nests before a recursive parser gets to it, using loops and
 * a bounded stack instead of recursion. Binary data is opened through a reader that decodes the
 * trailer, offset table and objects with bounds checks, and a walk over its object graph tracks
 * depth, cycles, keys and the expanded size. Other data goes to a scanner that looks only at tags
 * and keeps a running depth. Both borrow the caller's bytes and report a refusal by throwing;
 * neither builds any values.
 */
#include "platform/core/PropertyListShape.h"

#include "platform/core/PropertyList.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace hn::PropertyList {
namespace {

[[noreturn]] void refuse(const char* why) {
    throw PropertyListError(why);
}

[[noreturn]] void tooDeep() {
    refuse("the property list is nested too deeply");
}

// --- Binary lists: "bplist00", objects, an offset table and a 32-byte trailer.

class BinaryList {
public:
    explicit BinaryList(QByteArrayView bytes) : m_bytes(bytes) {
        constexpr qsizetype header = 8;
        constexpr qsizetype trailer = 32;
        if (bytes.size() < header + trailer)
            malformed();
        const qsizetype at = bytes.size() - trailer;
        m_offsetSize = byteAt(at + 6);
        m_refSize = byteAt(at + 7);
        m_objects = number(at + 8, 8);
        m_root = number(at + 16, 8);
        m_table = number(at + 24, 8);
        // The offset table has to lie between header and trailer. Its size is tested by division
        // because a product with a huge object count could wrap around: in 100 bytes the trailer
        // starts at 68, so a table at 60 with 1-byte offsets has room for 8 objects.
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 ||
            m_objects == 0 || m_root >= m_objects || m_table < header ||
            m_table > static_cast<std::uint64_t>(at) ||
            m_objects > (static_cast<std::uint64_t>(at) - m_table) / m_offsetSize)
            malformed();
    }

    std::uint64_t objects() const { return m_objects; }
    std::uint64_t root() const { return m_root; }

    struct Object {
        int type = 0;               // the marker's high nibble
        std::uint64_t count = 0;    // elements, bytes or code units
        std::uint64_t payload = 0;  // where the references or the bytes start
    };

    // The index must be below objects(); the constructor ensures this for the root and reference()
    // for everything reached from it.
    Object object(std::uint64_t index) const {
        const std::uint64_t offset = number(m_table + index * m_offsetSize, m_offsetSize);
        if (offset < 8 || offset >= m_table)
            malformed();
        const int marker = byteAt(offset);
        Object object{marker >> 4, static_cast<std::uint64_t>(marker & 0x0F), offset + 1};
        // A low nibble of 0xF means that the count follows as an integer with its own marker. With
        // 5F 10 14 at offset 8, the type is 5, the width 1, the count 20 and the payload starts at
        // 11.
        if (object.count == 0x0F) {
            const int sizeMarker = byteAt(offset + 1);
            if ((sizeMarker >> 4) != 0x1 || (sizeMarker & 0x0F) > 3)
                malformed();
            const unsigned width = 1u << (sizeMarker & 0x0F);
            object.count = number(offset + 2, width);
            object.payload = offset + 2 + width;
        }
        return object;
    }

    static bool isContainer(int type) { return type >= 0xA && type <= 0xD; }

    // The references an array, set or dictionary holds (a dictionary's keys first).
    std::uint64_t referenceCount(const Object& object) const {
        // A dictionary of 3 pairs holds 6 references. Doubling can wrap around, 2^63 pairs giving
        // 0, so the undoubled count is tested against m_table as well.
        const std::uint64_t count = object.type == 0xD ? object.count * 2 : object.count;
        if (object.count > m_table || count > (m_table - object.payload) / m_refSize)
            malformed();
        return count;
    }

    std::uint64_t reference(const Object& object, std::uint64_t i) const {
        const std::uint64_t target = number(object.payload + i * m_refSize, m_refSize);
        // checkBinary uses the result as an index into its vectors, so it must name an existing
        // object.
        if (target >= m_objects)
            malformed();
        return target;
    }

    // A key must be an ASCII, UTF-16 or UTF-8 string without NUL.
    void checkKey(std::uint64_t index) const {
        const Object key = object(index);
        const std::uint64_t unit = key.type == 0x6 ? 2 : 1;
        if ((key.type != 0x5 && key.type != 0x6 && key.type != 0x7) ||
            key.count > (m_table - key.payload) / unit)
            refuse("a dictionary key of the property list is not a string");
        for (std::uint64_t i = 0; i < key.count; ++i) {
            const std::uint64_t at = key.payload + i * unit;
            // In UTF-16 a single zero byte is normal, as in 00 41 for "A"; only two zero bytes in
            // one unit make a NUL.
            if (byteAt(at) == 0 && (unit == 1 || byteAt(at + 1) == 0))
                refuse("a dictionary key of the property list holds a NUL character");
        }
    }

private:
    [[noreturn]] static void malformed() { refuse("the binary property list is malformed"); }

    // The reads of m_bytes go through this check, so a bad offset ends in an exception and not in
    // a read past the end.
    int byteAt(std::uint64_t at) const {
        if (at >= static_cast<std::uint64_t>(m_bytes.size()))
            malformed();
        return static_cast<unsigned char>(m_bytes[static_cast<qsizetype>(at)]);
    }

    std::uint64_t number(std::uint64_t at, unsigned width) const {
        // Big-endian: the bytes 01 02 give 258. Widths up to 8 fit the result.
        std::uint64_t value = 0;
        for (unsigned i = 0; i < width; ++i)
            value = (value << 8) | static_cast<std::uint64_t>(byteAt(at + i));
        return value;
    }

    QByteArrayView m_bytes;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
    std::uint64_t m_objects = 0;
    std::uint64_t m_root = 0;
    std::uint64_t m_table = 0;
};

// Walks the object graph from the top without recursion, each object once:
// the depth is bounded while walking, a cycle is refused (libplist refuses it
// too), and the nodes that libplist's copies of shared objects would make are
// summed per object.
void checkBinary(QByteArrayView bytes) {
    const BinaryList list(bytes);
    // An open object is on the stack, so it is an ancestor of whatever is being examined; a done
    // one has its final node total.
    enum class State : unsigned char { unseen, open, done };
    std::vector<State> state(list.objects(), State::unseen);
    std::vector<std::size_t> nodes(list.objects(), 0);
    struct Frame {
        std::uint64_t index;
        BinaryList::Object object;
        std::uint64_t references;
        std::uint64_t next = 0;
        std::size_t nodes = 1;
    };
    std::vector<Frame> stack;
    stack.reserve(maximumDepth + 2); // frames are held by reference while a child is entered
    auto enter = [&](std::uint64_t index) {
        const BinaryList::Object object = list.object(index);
        if (!BinaryList::isContainer(object.type)) {
            state[index] = State::done;
            nodes[index] = 1;
            return;
        }
        // The stack holds the ancestors of the new container, so one with 64 ancestors is still
        // accepted and one with 65 is refused.
        if (stack.size() > static_cast<std::size_t>(maximumDepth))
            tooDeep();
        state[index] = State::open;
        stack.push_back({index, object, list.referenceCount(object)});
    };
    enter(list.root());
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.references) {
            state[frame.index] = State::done;
            nodes[frame.index] = frame.nodes;
            // Copied out because pop_back destroys the frame that the reference points to.
            const std::size_t finished = frame.nodes;
            stack.pop_back();
            if (!stack.empty()) {
                stack.back().nodes += finished;
                if (stack.back().nodes > maximumNodes)
                    refuse("the property list holds too many values");
            }
            continue;
        }
        const std::uint64_t i = frame.next++;
        const std::uint64_t child = list.reference(frame.object, i);
        if (frame.object.type == 0xD && i < frame.object.count)
            list.checkKey(child);
        switch (state[child]) {
        case State::open:
            refuse("the property list refers to itself");
        case State::done:
            // A shared object is not walked again, but its whole total is added, as if copied. An
            // empty array counts 1, an array naming it twice 3, and one naming that twice 7; 19
            // such doublings give 1048575 and pass the limit.
            frame.nodes += nodes[child];
            if (frame.nodes > maximumNodes)
                refuse("the property list holds too many values");
            break;
        case State::unseen:
            enter(child);
            // A leaf is done at once and gets no frame, so its node is added here; a container
            // adds its total when its frame finishes.
            if (state[child] == State::done)
                frame.nodes += 1;
            break;
        }
    }
}

// --- XML lists: the nesting of <dict> and <array> elements, with comments,
// CDATA sections, processing instructions and declarations skipped so that
// nothing inside them counts.

class XmlScanner {
public:
    explicit XmlScanner(QByteArrayView bytes) : m_bytes(bytes) {}

    void check() {
        int depth = 0;
        for (qsizetype at = m_bytes.indexOf('<'); at >= 0; at = m_bytes.indexOf('<', at)) {
            const QByteArrayView rest = m_bytes.sliced(at);
            // The longer openings are tested before the plain "<!", which would match them too and
            // stop at the first ">" inside.
            if (rest.startsWith("<!--")) {
                at = skipPast(at + 4, "-->");
            } else if (rest.startsWith("<![CDATA[")) {
                at = skipPast(at + 9, "]]>");
            } else if (rest.startsWith("<?")) {
                at = skipPast(at + 2, "?>");
            } else if (rest.startsWith("<!")) {
                at = skipPast(at + 2, ">");
            } else if (rest.startsWith("</")) {
                const QByteArrayView name = nameAt(at + 2);
                // A stray end tag must not push the depth below zero, or later nesting would be
                // undercounted.
                if (isContainer(name) && depth > 0)
                    --depth;
                at = skipPast(at + 2, ">");
            } else {
                const QByteArrayView name = nameAt(at + 1);
                bool selfClosing = false;
                at = tagEnd(at + 1 + name.size(), selfClosing);
                // The top-level container already counts as 1 here, so 65 may be open at once, the
                // same bound as in checkBinary.
                if (isContainer(name) && !selfClosing && ++depth > maximumDepth + 1)
                    tooDeep();
            }
            if (at < 0)
                return; // unterminated: libplist refuses it
        }
    }

private:
    static bool isContainer(QByteArrayView name) { return name == "dict" || name == "array"; }

    qsizetype skipPast(qsizetype from, const char* end) const {
        // Gives the position just after the end mark, or -1 if there is none, which ends the scan.
        const qsizetype found = m_bytes.indexOf(QByteArrayView(end), from);
        return found < 0 ? -1 : found + qstrlen(end);
    }

    QByteArrayView nameAt(qsizetype from) const {
        qsizetype end = from;
        // The whole name is taken, so an element such as <dictionary> is not mistaken for <dict>.
        while (end < m_bytes.size() && !isNameEnd(m_bytes[end]))
            ++end;
        return m_bytes.sliced(from, end - from);
    }

    static bool isNameEnd(char c) {
        return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    // Past the ">" of a start tag, over quoted attribute values.
    qsizetype tagEnd(qsizetype from, bool& selfClosing) const {
        char quote = 0;
        for (qsizetype at = from; at < m_bytes.size(); ++at) {
            const char c = m_bytes[at];
            // Inside quotes a ">" does not end the tag, and only the same quote character closes
            // the value.
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                // In <dict/> the scan starts at the slash, so the tag is self-closing and adds no
                // depth; in <dict> it starts at ">" itself and there is no character before it to
                // look at.
                selfClosing = at > from && m_bytes[at - 1] == '/';
                return at + 1;
            }
        }
        return -1;
    }

    QByteArrayView m_bytes;
};

} // namespace

// Data without the binary signature goes to the scanner even if it is not XML; whether it is a
// property list at all is left for libplist to decide.
void checkShape(QByteArrayView bytes) {
    // The same test libplist uses to pick its parser.
    if (bytes.startsWith("bplist00"))
        checkBinary(bytes);
    else
        XmlScanner(bytes).check();
}

} // namespace hn::PropertyList
