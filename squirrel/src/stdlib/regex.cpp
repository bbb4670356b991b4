/*
 * Compiles a regular expression to a small program and runs it with a backtracking matcher. Parser
 * turns the pattern into a vector of Ast nodes, CodeGen turns these into the instructions of a
 * Regex, and Matcher interprets them with its own stack of undo entries instead of native
 * recursion. CompileRegex drives the first two steps; the search functions go through Run, which
 * tries one start position after another. Group positions live in numbered slots that the program
 * writes and backtracking restores. A step budget shared by the attempts of one search bounds the
 * running time.
 */
#include "regex.h"

#include <bitset>
#include <cctype>
#include <cstring>

namespace sqstd {

const char *const kRegexTooComplex = "regexp too complex for this text (step budget exceeded)";

namespace {

using CharSet = std::bitset<256>;

// Why these limits: parsing and code generation recurse once per nesting level, and a counted
// repeat of a group copies the group's code, so both are bounded to keep native memory small.
constexpr int kMaxNesting = 200; // groups inside each other
// Nested counts multiply: "((ab){1000}){1000}" asks for a million copies of the inner group, so
// generation stops here with an error.
constexpr size_t kMaxProgram = 100000;
constexpr int kMaxCount = 1000000; // larger repeat counts saturate: no text is that long
constexpr int kInfinite = -1;
// The backtrack stack may hold this many entries before the search counts as too complex.
constexpr size_t kMaxBacktrack = 1 << 21;

// Kinds of syntax tree nodes. The one-character kinds (kChar, kAny, kClass) also appear in
// instructions, where they tell Matcher::one which test to make. A kConcat without children
// matches the empty text.
enum class Node : uint8_t {
    kChar,
    kAny,
    kClass,
    kBol,
    kEol,
    kWordB,
    kNotWordB,
    kBalanced,
    kGroup,
    kConcat,
    kAlt,
    kRepeat
};

// A syntax tree node. Children are indices into Parser::nodes rather than pointers, because that
// vector moves its elements as it grows. For kBalanced, arg packs two characters.
struct Ast {
    Ast(Node kind, int arg = 0, int min = 0, int max = 0)
        : kind(kind), arg(arg), min(min), max(max) {}
    Node kind;
    int arg; // char, class index, or capture index (-1: not capturing)
    int min; // repeats
    int max; // kInfinite for no bound
    bool greedy = true;
    std::vector<int> kids;
};

enum class Op : uint8_t {
    kChar,
    kAny,
    kClass,
    kBol,
    kEol,
    kWordB,
    kNotWordB,
    kBalanced,
    kSplit,
    kJmp,
    kSave,
    kLoopTail,
    kRep,
    kMatch
};

// kSplit: x is tried first, y on backtrack. kLoopTail: slot x holds where the iteration began;
// only an iteration that consumed something may loop back to y. kRep: one-character matcher
// (kind, x) repeated min..max times.
struct Inst {
    Inst(Op op, Node kind = Node::kChar, bool greedy = true, int x = 0, int y = 0)
        : op(op), kind(kind), greedy(greedy), x(x), y(y) {}
    Op op;
    Node kind;
    bool greedy;
    int x;
    int y;
    int min = 0;
    int max = 0;
};

bool IsWordChar(unsigned char c) {
    return std::isalnum(c) || c == '_';
}

// The predefined classes of "\x" escapes; false when the letter names none.
bool PredefinedClass(char letter, CharSet &set) {
    // Wrapped in lambdas: the standard library's own functions may not have their address taken.
    bool (*test)(int) = nullptr;
    // The lower-case letter selects the test; an upper-case one selects the same test and is
    // negated below, so "\\D" is every byte that is not a digit.
    switch (std::tolower(static_cast<unsigned char>(letter))) {
    case 'a': test = [](int c) { return std::isalpha(c) != 0; }; break;
    case 'w': test = [](int c) { return IsWordChar(static_cast<unsigned char>(c)); }; break;
    case 's': test = [](int c) { return std::isspace(c) != 0; }; break;
    case 'd': test = [](int c) { return std::isdigit(c) != 0; }; break;
    case 'x': test = [](int c) { return std::isxdigit(c) != 0; }; break;
    case 'c': test = [](int c) { return std::iscntrl(c) != 0; }; break;
    case 'p': test = [](int c) { return std::ispunct(c) != 0; }; break;
    default: break;
    }
    // These two sit outside the switch because it ignores case. "\\L" and "\\U" therefore name no
    // class and end up as plain letters.
    if (letter == 'l') test = [](int c) { return std::islower(c) != 0; };
    if (letter == 'u') test = [](int c) { return std::isupper(c) != 0; };
    if (!test) return false;
    const bool negate = std::isupper(static_cast<unsigned char>(letter)) && letter != 'u';
    for (int c = 0; c < 256; ++c)
        set[static_cast<size_t>(c)] = test(c) != negate;
    return true;
}

// Letters without a special meaning stand for themselves, which is how "\\." becomes a plain dot.
// The result is 0 to 255, the range Matcher::one compares with.
int EscapedChar(char letter) {
    switch (letter) {
    case 't': return '\t';
    case 'n': return '\n';
    case 'r': return '\r';
    case 'f': return '\f';
    case 'v': return '\v';
    default: return static_cast<unsigned char>(letter);
    }
}

// Recursive descent over the pattern: alternation calls sequence, sequence calls atom and then
// quantified, and atom calls alternation again for a group. Each of these returns a node index, or
// -1 once fail has recorded an error, and a caller that gets -1 must return at once.
struct Parser {
    explicit Parser(std::string_view pattern) : p(pattern) {}
    std::string_view p;
    size_t at = 0;
    const char *error = nullptr;
    std::vector<Ast> nodes;
    std::vector<CharSet> classes;
    // Group 0 is the whole match, so captures are numbered from 1.
    int groups = 1;
    int depth = 0;

    bool atEnd() const { return at >= p.size(); }
    char peek() const { return p[at]; }

    // Keeps the first error only, and returns -1 so that a caller can fail and return in one
    // statement.
    int fail(const char *text) {
        if (!error) error = text;
        return -1;
    }

    int add(Ast node) {
        nodes.push_back(std::move(node));
        return static_cast<int>(nodes.size()) - 1;
    }

    int addClass(const CharSet &set) {
        // The node refers to its set by index, which stays valid when CompileRegex moves the
        // vector into the Regex.
        classes.push_back(set);
        return add({Node::kClass, static_cast<int>(classes.size()) - 1});
    }

    // Stops at the end or at a ')' without consuming it: atom checks it for a group, and
    // CompileRegex reports it at the outermost level. A single alternative is returned without a
    // kAlt around it.
    int alternation() {
        Ast alt(Node::kAlt);
        for (;;) {
            const int seq = sequence();
            if (seq < 0) return -1;
            alt.kids.push_back(seq);
            if (atEnd() || peek() != '|') break;
            ++at;
        }
        if (alt.kids.size() == 1) return alt.kids[0];
        return add(std::move(alt));
    }

    // A sequence holds at least one element. Its first is taken literally even when it is a
    // character that elsewhere closes a group, separates alternatives or repeats.
    int sequence() {
        Ast seq(Node::kConcat);
        bool first = !p.empty(); // the empty pattern matches the empty text
        while (first || (!atEnd() && peek() != '|' && peek() != ')')) {
            // Reached with first still set when an element is missing, as in "a|" or a lone "^".
            if (atEnd()) return fail("letter expected");
            const int atom = this->atom(seq.kids.empty(), first);
            if (atom < 0) return -1;
            // "^" needs an element after it, which again may be any character
            first = nodes[static_cast<size_t>(atom)].kind == Node::kBol;
            // "^" takes no quantifier, so in "^*" the star becomes the literal element after the
            // anchor.
            const int repeated = first ? atom : quantified(atom);
            if (repeated < 0) return -1;
            seq.kids.push_back(repeated);
        }
        if (seq.kids.size() == 1) return seq.kids[0];
        return add(std::move(seq));
    }

    // Returns false without moving when there is no digit. Clamping inside the loop keeps value
    // from overflowing however many digits follow.
    bool number(int &out) {
        if (atEnd() || !std::isdigit(static_cast<unsigned char>(peek()))) return false;
        long value = 0;
        while (!atEnd() && std::isdigit(static_cast<unsigned char>(peek()))) {
            value = value * 10 + (peek() - '0');
            if (value > kMaxCount) value = kMaxCount;
            ++at;
        }
        out = static_cast<int>(value);
        return true;
    }

    // Wraps atom in a kRepeat when a quantifier follows, and otherwise returns it unchanged. "{3}"
    // gives min = max = 3, "{2,}" gives min 2 without a bound, and "{,4}" is an error because the
    // first number is required.
    int quantified(int atom) {
        if (atEnd()) return atom;
        int min = 0, max = 0;
        switch (peek()) {
        case '*': min = 0, max = kInfinite, ++at; break;
        case '+': min = 1, max = kInfinite, ++at; break;
        case '?': min = 0, max = 1, ++at; break;
        case '{':
            ++at;
            if (!number(min)) return fail("number expected");
            if (atEnd() || (peek() != ',' && peek() != '}')) return fail(", or } expected");
            max = min;
            if (peek() == ',') {
                ++at;
                if (!number(max)) max = kInfinite;
                if (atEnd() || peek() != '}') return fail("expected paren");
            }
            ++at;
            break;
        default: return atom;
        }
        const bool lazy = !atEnd() && peek() == '?';
        if (lazy) ++at;
        // a "{" after a repeat starts a literal element
        if (!atEnd() && (peek() == '*' || peek() == '+' || peek() == '?'))
            return fail("unexpected character");
        // A repeated assertion is the assertion itself, or nothing when it may occur 0 times.
        const Node kind = nodes[static_cast<size_t>(atom)].kind;
        if (kind == Node::kBol || kind == Node::kEol || kind == Node::kWordB ||
            kind == Node::kNotWordB)
            return min == 0 ? add(Ast(Node::kConcat)) : atom;
        Ast repeat(Node::kRepeat, 0, min, max);
        repeat.greedy = !lazy;
        repeat.kids.push_back(atom);
        return add(std::move(repeat));
    }

    // "^" anchors only where a sequence begins; elsewhere it is an ordinary character.
    int atom(bool sequenceStart, bool literal) {
        // The caller must have checked that the pattern is not at its end.
        const char c = p[at++];
        if (literal && (c == ')' || c == '|' || c == '*' || c == '+' || c == '?' || c == '{'))
            return add({Node::kChar, static_cast<unsigned char>(c)});
        switch (c) {
        case '(': {
            if (++depth > kMaxNesting) return fail("pattern too deeply nested");
            int capture = -1;
            if (!atEnd() && peek() == '?') {
                if (at + 1 >= p.size() || p[at + 1] != ':') return fail("expected paren");
                at += 2;
            } else {
                // Numbered before the contents are parsed, so groups count by their opening
                // parenthesis: in "((a)b)" the outer one is 1 and the inner one 2.
                capture = groups++;
            }
            const int inner = alternation();
            if (inner < 0) return -1;
            if (atEnd() || peek() != ')') return fail("expected paren");
            ++at;
            --depth;
            Ast group(Node::kGroup, capture);
            group.kids.push_back(inner);
            return add(std::move(group));
        }
        case '[': return characterClass();
        case '.': return add({Node::kAny});
        case '^':
            if (sequenceStart) return add({Node::kBol});
            return add({Node::kChar, '^'});
        case '$': return add({Node::kEol});
        case '\\': {
            if (atEnd()) return fail("letter expected for argument of escape sequence");
            const char letter = p[at++];
            // These letters are taken before the predefined classes and plain escapes get a chance
            // at them.
            if (letter == 'b') return add({Node::kWordB});
            if (letter == 'B') return add({Node::kNotWordB});
            if (letter == 'm') return balanced();
            CharSet set;
            if (PredefinedClass(letter, set)) return addClass(set);
            return add({Node::kChar, EscapedChar(letter)});
        }
        default: return add({Node::kChar, static_cast<unsigned char>(c)});
        }
    }

    // "\\m" and two characters: a run from the first to its matching second, nesting counted.
    int balanced() {
        if (at + 2 > p.size()) return fail("balanced chars expected");
        const unsigned char open = static_cast<unsigned char>(p[at]);
        const unsigned char close = static_cast<unsigned char>(p[at + 1]);
        at += 2;
        // With equal characters an opener could not be told from a closer, and nesting could not
        // be counted.
        if (open == close) return fail("open/close char can't be the same");
        // The opener goes in the low byte and the closer in the next: "\\m()" packs 0x28 and 0x29
        // into 0x2928. Matcher::balancedRun unpacks them.
        return add({Node::kBalanced, open | close << 8});
    }

    // One member of a class: a character (returned) or a predefined class (merged, -1).
    int classMember(CharSet &set, bool &isClass) {
        // -1 is returned for a predefined class and for an error alike, so callers test error
        // first and isClass after it.
        isClass = false;
        const char c = p[at++];
        if (c != '\\') return static_cast<unsigned char>(c);
        if (atEnd()) {
            fail("letter expected for argument of escape sequence");
            return -1;
        }
        const char letter = p[at++];
        CharSet predefined;
        if (PredefinedClass(letter, predefined)) {
            set |= predefined;
            isClass = true;
            return -1;
        }
        return EscapedChar(letter);
    }

    // Called just past the '['. Members are collected into one set, and negation is applied only
    // at the end, so it covers ranges and predefined classes too.
    int characterClass() {
        CharSet set;
        bool negate = false;
        if (!atEnd() && peek() == '^') {
            negate = true;
            ++at;
        }
        if (!atEnd() && peek() == ']') return fail("empty class");
        // What a following '-' would refer to. After a finished range it is kNone, so in "[a-c-e]"
        // the second '-' is a plain member, as is the leading one in "[-a]".
        enum { kNone, kSingle, kPredefined } last = kNone;
        int lastChar = 0;
        for (;;) {
            if (atEnd()) return fail("letter expected");
            const char c = peek();
            if (c == ']') {
                ++at;
                break;
            }
            if (c == '-' && last != kNone) {
                ++at;
                // As in C's own scanners, "-]" after a character is a range up to ']'.
                if (last == kPredefined) return fail("invalid range");
                // The upper end may be ']' itself: "[a-]" fails as an invalid range because ']'
                // (93) lies below 'a' (97).
                if (atEnd()) return fail("letter expected");
                bool isClass = false;
                const int high = classMember(set, isClass);
                if (error) return -1;
                if (isClass || high < lastChar) return fail("invalid range");
                for (int ch = lastChar; ch <= high; ++ch)
                    set[ch] = true;
                last = kNone;
                continue;
            }
            bool isClass = false;
            const int ch = classMember(set, isClass);
            if (error) return -1;
            if (isClass) {
                last = kPredefined;
            } else {
                set[ch] = true;
                last = kSingle;
                lastChar = ch;
            }
        }
        if (negate) set.flip();
        return addClass(set);
    }
};

} // namespace

// A compiled pattern. The program starts with the save of slot 0, then holds the pattern's code,
// the save of slot 1 and kMatch. Matching reads it through const references and keeps its changing
// state in Matcher.
struct Regex {
    std::vector<Inst> program;
    std::vector<CharSet> classes;
    int groups = 1;
    int slots = 2; // two per group, then one per loop for its progress check
};

// Defined here because deleting needs the complete type, which only this file has.
void RegexDeleter::operator()(Regex *regex) const {
    delete regex;
}

namespace {

// Emits code for a node and its children in order. Jump targets are instruction indices, often
// unknown when a jump is emitted, so they are filled in once the target's place is reached. After
// an error the indices returned by emit mean nothing, hence the checks before each patch.
struct CodeGen {
    CodeGen(const Parser &parsed, Regex &out) : parsed(parsed), out(out) {}
    const Parser &parsed;
    Regex &out;
    const char *error = nullptr;

    size_t emit(Inst inst) {
        // Past the limit nothing more is kept; the caller sees the error and discards the code.
        if (out.program.size() >= kMaxProgram) {
            error = "pattern too large";
            return 0;
        }
        out.program.push_back(inst);
        return out.program.size() - 1;
    }

    // The index the next emitted instruction will get, used as a jump target.
    int here() const { return static_cast<int>(out.program.size()); }

    void single(const Ast &node, Inst &inst) {
        inst.kind = node.kind;
        inst.x = node.arg;
    }

    void gen(int index) {
        if (error) return;
        const Ast &node = parsed.nodes[static_cast<size_t>(index)];
        switch (node.kind) {
        case Node::kChar: emit({Op::kChar, node.kind, true, node.arg}); break;
        case Node::kAny: emit({Op::kAny, Node::kAny}); break;
        case Node::kClass: emit({Op::kClass, node.kind, true, node.arg}); break;
        case Node::kBol: emit({Op::kBol}); break;
        case Node::kEol: emit({Op::kEol}); break;
        case Node::kWordB: emit({Op::kWordB}); break;
        case Node::kNotWordB: emit({Op::kNotWordB}); break;
        case Node::kBalanced: emit({Op::kBalanced, node.kind, true, node.arg}); break;
        case Node::kGroup:
            // Group g writes its begin to slot 2g and its end to slot 2g + 1; a group that does
            // not capture adds no code of its own.
            if (node.arg >= 0) emit({Op::kSave, node.kind, true, node.arg * 2});
            gen(node.kids[0]);
            if (node.arg >= 0) emit({Op::kSave, node.kind, true, node.arg * 2 + 1});
            break;
        case Node::kConcat:
            for (int kid : node.kids)
                gen(kid);
            break;
        // "a|b|c" becomes, counted from its first instruction: 0 split(1, 3), 1 a, 2 jmp 7, 3
        // split(4, 6), 4 b, 5 jmp 7, 6 c. The last alternative needs neither split nor jump, since
        // there is nothing left to try or to step over.
        case Node::kAlt: {
            std::vector<size_t> exits;
            for (size_t i = 0; i < node.kids.size(); ++i) {
                size_t split = 0;
                if (i + 1 < node.kids.size()) split = emit({Op::kSplit});
                if (error) return;
                if (i + 1 < node.kids.size()) out.program[split].x = here();
                gen(node.kids[i]);
                if (i + 1 < node.kids.size()) {
                    exits.push_back(emit({Op::kJmp}));
                    if (error) return;
                    out.program[split].y = here();
                }
            }
            if (error) return;
            for (size_t exit : exits)
                out.program[exit].x = here();
            break;
        }
        case Node::kRepeat: repeat(node); break;
        }
    }

    // Preference order of a split that may enter the body or skip it.
    void orderSplit(size_t split, int body, int skip, bool greedy) {
        if (error) return;
        out.program[split].x = greedy ? body : skip;
        out.program[split].y = greedy ? skip : body;
    }

    void repeat(const Ast &node) {
        const Ast &body = parsed.nodes[static_cast<size_t>(node.kids[0])];
        // A one-character body takes a single kRep instruction whatever its counts, so "a{5000}"
        // uses no more of the program limit than "a*".
        if (body.kind == Node::kChar || body.kind == Node::kAny || body.kind == Node::kClass) {
            Inst rep{Op::kRep};
            single(body, rep);
            rep.greedy = node.greedy;
            rep.min = node.min;
            rep.max = node.max;
            emit(rep);
            return;
        }
        int copies = node.min;
        // x{n,} is n-1 copies and a loop that runs at least once.
        if (node.max == kInfinite && copies > 0) --copies;
        // Each copy saves to the same group slots, so a repeated capture reports its last
        // iteration.
        for (int i = 0; i < copies && !error; ++i)
            gen(node.kids[0]);
        if (node.max == kInfinite) {
            size_t head = 0;
            if (node.min == 0) head = emit({Op::kSplit});
            // Every generated loop gets a slot of its own, even copies of the same inner loop, so
            // that nested loops do not overwrite each other's start.
            const int slot = out.slots++;
            const int loop = here();
            // "(ab)*" becomes: 0 split(1, 7), 1 save loop slot, 2 save 2, 3 a, 4 b, 5 save 3, 6
            // loop tail back to 1. Going back to the save rather than past it renews the
            // iteration's start each time round.
            emit({Op::kSave, Node::kChar, true, slot});
            gen(node.kids[0]);
            emit({Op::kLoopTail, Node::kChar, node.greedy, slot, loop});
            if (node.min == 0) orderSplit(head, loop, here(), node.greedy);
            return;
        }
        std::vector<size_t> splits;
        // "(ab){1,3}" is one required copy followed by two optional ones, each behind a split.
        // Skipping either goes to the common end, so a later copy runs only after the earlier ones
        // matched.
        for (int i = node.min; i < node.max && !error; ++i) {
            splits.push_back(emit({Op::kSplit}));
            gen(node.kids[0]);
        }
        if (error) return;
        for (size_t split : splits)
            orderSplit(split, static_cast<int>(split) + 1, here(), node.greedy);
    }
};

// One backtrack entry: resume at pc and pos, restore a slot, or retry a kRep with another count.
enum class Undo : uint8_t { kBranch, kRestore, kRepeat };
// One layout serves the three kinds of undo; for kRestore, pos and count hold a slot and its old
// value instead of a position and a repeat count.
struct Entry {
    Undo kind;
    int pc;
    int pos;   // kRestore: the slot
    int count; // kRestore: the old value
};

// Runs a program against a text. One Matcher serves all start positions of a search, so the
// vectors keep their memory between attempts.
struct Matcher {
    const Regex &re;
    std::string_view text;
    // Where the search began, not the current attempt: "^" matches here, and word boundaries treat
    // what lies before it as no word character.
    int begin;
    bool whole;
    // A reference, so that steps spent on one start position are missing for the next and the
    // limit holds for the whole search.
    long &budget;
    std::vector<int> slots;
    std::vector<Entry> stack;

    bool one(const Inst &inst, int pos) const {
        if (pos >= static_cast<int>(text.size())) return false;
        const unsigned char c = static_cast<unsigned char>(text[static_cast<size_t>(pos)]);
        switch (inst.kind) {
        case Node::kChar: return c == inst.x;
        case Node::kAny: return true;
        default: return re.classes[static_cast<size_t>(inst.x)][c];
        }
    }

    // Positions outside the searched text count as no word character, so "\\b" holds at either
    // edge when a word character is there.
    bool wordAt(int pos) const {
        return pos >= begin && pos < static_cast<int>(text.size()) &&
               IsWordChar(static_cast<unsigned char>(text[static_cast<size_t>(pos)]));
    }

    // Length of the balanced run at pos, 0 when there is none.
    int balancedRun(int pair, int pos) const {
        const int end = static_cast<int>(text.size());
        const int open = pair & 0xff, close = pair >> 8;
        if (pos >= end || static_cast<unsigned char>(text[static_cast<size_t>(pos)]) != open)
            return 0;
        // The first character is the opener, so depth is at least 1 before a closer is seen. On
        // "(a(b)c)" it goes 1, 2, 1, 0 and the run is 7 long.
        int depth = 0;
        for (int at = pos; at < end; ++at) {
            const int c = static_cast<unsigned char>(text[static_cast<size_t>(at)]);
            if (c == close && --depth == 0) return at + 1 - pos;
            if (c == open) ++depth;
        }
        return 0;
    }

    bool push(Entry entry) {
        if (stack.size() >= kMaxBacktrack) return false;
        stack.push_back(entry);
        return true;
    }

    // One attempt at start. The outer loop executes an instruction per round; when one fails, the
    // inner loop at the end pops entries until it finds a choice to resume, or returns kNoMatch
    // when none is left.
    RegexResult run(int start) {
        const int end = static_cast<int>(text.size());
        std::fill(slots.begin(), slots.end(), -1);
        stack.clear();
        int pc = 0, pos = start;
        for (;;) {
            if (--budget < 0) return RegexResult::kTooComplex;
            const Inst &inst = re.program[static_cast<size_t>(pc)];
            bool ok = true;
            switch (inst.op) {
            case Op::kChar:
            case Op::kAny:
            case Op::kClass:
                ok = one(inst, pos);
                if (ok) ++pos, ++pc;
                break;
            // Moving pc on although the test may fail does no harm, as backtracking sets both pc
            // and pos anew.
            case Op::kBol: ok = pos == begin, ++pc; break;
            case Op::kEol: ok = pos == end, ++pc; break;
            case Op::kWordB: ok = wordAt(pos - 1) != wordAt(pos), ++pc; break;
            case Op::kNotWordB: ok = wordAt(pos - 1) == wordAt(pos), ++pc; break;
            case Op::kBalanced: {
                const int length = balancedRun(inst.x, pos);
                ok = length > 0;
                pos += length, ++pc;
                break;
            }
            case Op::kSplit:
                if (!push({Undo::kBranch, inst.y, pos, 0})) return RegexResult::kTooComplex;
                pc = inst.x;
                break;
            case Op::kJmp: pc = inst.x; break;
            case Op::kSave:
                // The old value is recorded before the overwrite, so that giving up this path also
                // takes back its captures and loop starts.
                if (!push({Undo::kRestore, 0, inst.x, slots[static_cast<size_t>(inst.x)]}))
                    return RegexResult::kTooComplex;
                slots[static_cast<size_t>(inst.x)] = pos;
                ++pc;
                break;
            case Op::kLoopTail:
                // An iteration that consumed nothing would repeat forever, as in "(a*)*" once no
                // 'a' is left, so the loop is left instead.
                if (pos == slots[static_cast<size_t>(inst.x)]) {
                    ++pc;
                } else if (inst.greedy) {
                    if (!push({Undo::kBranch, pc + 1, pos, 0})) return RegexResult::kTooComplex;
                    pc = inst.y;
                } else {
                    if (!push({Undo::kBranch, inst.y, pos, 0})) return RegexResult::kTooComplex;
                    ++pc;
                }
                break;
            case Op::kRep: {
                int count = 0;
                // Greedy takes as many characters as it can up to max, lazy just the required min.
                // For "a{2,4}" on "aaaaa" that is 4 or 2 to begin with.
                const int want = inst.greedy ? inst.max : inst.min;
                while ((want == kInfinite || count < want) && one(inst, pos + count)) {
                    ++count;
                    if (--budget < 0) return RegexResult::kTooComplex;
                }
                ok = count >= inst.min;
                if (!ok) break;
                const bool more =
                    inst.greedy ? count > inst.min : (inst.max == kInfinite || count < inst.max);
                // A single entry stands for all remaining counts and is renewed on each retry, so
                // a long run of characters costs one stack entry, not one per character.
                if (more && !push({Undo::kRepeat, pc, pos, count})) return RegexResult::kTooComplex;
                pos += count;
                ++pc;
                break;
            }
            case Op::kMatch:
                // When the whole text must match, ending early counts as a failure and other
                // choices are tried: "a|ab" on "ab" first stops after 'a', then backtracks to the
                // second alternative.
                ok = !whole || pos == end;
                if (ok) return RegexResult::kMatch;
                break;
            }
            if (ok) continue;
            // Backtrack to the newest choice still open.
            for (;;) {
                if (stack.empty()) return RegexResult::kNoMatch;
                if (--budget < 0) return RegexResult::kTooComplex;
                const Entry entry = stack.back();
                stack.pop_back();
                // Restores are undone newest first on the way to a choice, which leaves the slots
                // as they were when that choice was recorded.
                if (entry.kind == Undo::kRestore) {
                    slots[static_cast<size_t>(entry.pos)] = entry.count;
                    continue;
                }
                if (entry.kind == Undo::kBranch) {
                    pc = entry.pc;
                    pos = entry.pos;
                    break;
                }
                const Inst &rep = re.program[static_cast<size_t>(entry.pc)];
                int count = entry.count;
                if (rep.greedy) {
                    --count;
                } else {
                    // A lazy repeat grows by one character per retry. If that character does not
                    // fit, no larger count can either, and the search goes on to an older entry.
                    if (!one(rep, entry.pos + count)) continue;
                    ++count;
                }
                const bool more =
                    rep.greedy ? count > rep.min : (rep.max == kInfinite || count < rep.max);
                // Needs no limit check, since an entry was popped just above and this one takes
                // its place.
                if (more) stack.push_back({Undo::kRepeat, entry.pc, entry.pos, count});
                pc = entry.pc + 1;
                pos = entry.pos + count;
                break;
            }
        }
    }

    // Turns slots into spans, with positions counted from the start of the text, not of the
    // search. A group that took no part, or whose end lies before its begin, stays {-1, -1}.
    void report(std::vector<RegexSpan> &groups) const {
        groups.assign(static_cast<size_t>(re.groups), {-1, -1});
        for (int g = 0; g < re.groups; ++g) {
            const int b = slots[static_cast<size_t>(2 * g)];
            const int e = slots[static_cast<size_t>(2 * g + 1)];
            if (b >= 0 && e >= b) groups[static_cast<size_t>(g)] = {b, e};
        }
    }
};

RegexResult Run(const Regex &re, std::string_view text, size_t start, bool whole,
                std::vector<RegexSpan> &groups, long budget) {
    groups.clear();
    // A start equal to the length is allowed, because a pattern may match the empty text there;
    // the loop below includes that position for the same reason.
    if (start > text.size()) return RegexResult::kNoMatch;
    Matcher m{re, text, static_cast<int>(start), whole, budget, {}, {}};
    m.slots.assign(static_cast<size_t>(re.slots), -1);
    const Inst &first = re.program[1]; // after the save of group 0
    for (size_t at = start; at <= text.size(); ++at) {
        // A search whose pattern must begin with a fixed character jumps straight to its next
        // occurrence. A leading group, alternation or repeat puts another instruction in this
        // place and gets no such jump.
        if (first.op == Op::kChar && !whole) {
            if (at == text.size()) break; // the first character cannot match there
            const void *hit = std::memchr(text.data() + at, first.x, text.size() - at);
            if (!hit) break;
            at = static_cast<size_t>(static_cast<const char *>(hit) - text.data());
        }
        const RegexResult result = m.run(static_cast<int>(at));
        if (result == RegexResult::kMatch) {
            m.report(groups);
            return result;
        }
        if (result == RegexResult::kTooComplex) return result;
        // "^" holds only at the first position tried, so later ones could not match; a whole match
        // may start nowhere else either.
        if (whole || first.op == Op::kBol) break;
    }
    return RegexResult::kNoMatch;
}

} // namespace

// Returns null and sets *error to a message when the pattern is rejected; on success *error is
// left untouched.
RegexPtr CompileRegex(std::string_view pattern, const char **error) {
    Parser parser(pattern);
    const int root = parser.alternation();
    if (root >= 0 && !parser.atEnd()) parser.fail("unexpected character"); // a stray ')'
    if (parser.error) {
        *error = parser.error;
        return nullptr;
    }
    RegexPtr regex(new Regex);
    // The sets can be moved out already, because CodeGen reads only the parser's nodes.
    regex->classes = std::move(parser.classes);
    regex->groups = parser.groups;
    // Capture slots come first; CodeGen::repeat adds the loop slots behind them, so this has to be
    // set before generation.
    regex->slots = parser.groups * 2;
    CodeGen gen(parser, *regex);
    // Has to be the first instruction: Run looks at the one after it to choose its shortcuts.
    gen.emit({Op::kSave, Node::kChar, true, 0});
    gen.gen(root);
    gen.emit({Op::kSave, Node::kChar, true, 1});
    gen.emit({Op::kMatch});
    if (gen.error) {
        *error = gen.error;
        return nullptr;
    }
    return regex;
}

// Includes group 0, the whole match, so it is 1 for a pattern without captures.
int RegexGroupCount(const Regex &regex) {
    return regex.groups;
}

// Finds the first match at or after start. "^" matches at start itself, even in the middle of the
// text.
RegexResult RegexSearch(const Regex &regex, std::string_view text, size_t start,
                        std::vector<RegexSpan> &groups, long budget) {
    return Run(regex, text, start, false, groups, budget);
}

RegexResult RegexMatchWhole(const Regex &regex, std::string_view text,
                            std::vector<RegexSpan> &groups, long budget) {
    return Run(regex, text, 0, true, groups, budget);
}

} // namespace sqstd
