/*
 * Turns source bytes, pulled one at a time from a reader callback, into token codes, leaving any
 * value in svalue, ivalue or fvalue. cur_ is the single byte of lookahead, with 0 meaning end of
 * input; it must be loaded before the first call to lex, and each token reader leaves it on the
 * first byte it did not use. lex skips blanks and comments, then reads a word itself or passes
 * strings, numbers and operators to their own readers. A table expanded from SQ_TOKENS supplies
 * the keywords, operators and token spellings. The code relies on error() not returning.
 */
#include "lexer.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace sq {

namespace {

struct TokenRow {
    int token;
    const char *spelling;
    TokenKind kind;
};

constexpr TokenRow kTokens[] = {
#define SQ_TOKEN_ROW(name, spelling, kind) {TK_##name, spelling, TokenKind::kind},
    SQ_TOKENS(SQ_TOKEN_ROW)
#undef SQ_TOKEN_ROW
};

// Built on the first call and shared by every lexer after that. Only rows of kind Keyword go in,
// so a word cannot match the spelling of another kind of token.
const std::unordered_map<std::string, int> &Keywords() {
    static const std::unordered_map<std::string, int> k = [] {
        std::unordered_map<std::string, int> m;
        for (const TokenRow &r : kTokens)
            if (r.kind == TokenKind::Keyword) m.emplace(r.spelling, r.token);
        return m;
    }();
    return k;
}

// Whether some operator starts with (or is) the `n` bytes at `s`.
bool OperatorPrefix(const char *s, size_t n) {
    for (const TokenRow &r : kTokens)
        if (r.kind == TokenKind::Operator && std::strncmp(r.spelling, s, n) == 0 &&
            std::strlen(r.spelling) >= n)
            return true;
    return false;
}

// Returns 0 for no match, which readOperator takes as failure, so no operator may have the code 0.
int OperatorToken(const std::string &s) {
    for (const TokenRow &r : kTokens)
        if (r.kind == TokenKind::Operator && s == r.spelling) return r.token;
    return 0;
}

} // namespace

// Row 0 belongs to the code TK_FIRST + 1, so the table must keep the order of the token codes.
// Codes outside the range, such as plain characters returned as themselves, give nullptr.
const char *Lexer::tokenText(int tok) {
    if (tok <= TK_FIRST || tok >= TK_END) return nullptr;
    return kTokens[tok - TK_FIRST - 1].spelling;
}

void Lexer::advance() {
    ++curColumn_;
    SQInteger c = read_(up_);
    // Going through unsigned char keeps bytes of 0x80 and above positive, as the ctype calls in
    // lex require: a reader that returns -61 gives 195.
    cur_ = (int)(unsigned char)(char)c;
    if (c == 0) cur_ = 0;
}

// Stops on the newline without consuming it, so that lex counts the line and sets newlineBefore.
void Lexer::lineComment() {
    while (cur_ != '\n' && cur_ != 0)
        next();
}

// Does not set newlineBefore, so a line break inside the comment does not count as one before the
// next token.
void Lexer::blockComment() {
    // cur_ is just past "/*"
    for (;;) {
        if (cur_ == 0) error("missing \"*/\" in comment");
        if (cur_ == '*') {
            next();
            if (cur_ == '/') {
                next();
                return;
            }
            continue;
        }
        // a newline inside a comment counts the line but does not restart the column
        if (cur_ == '\n') ++curLine_;
        next();
    }
}

int Lexer::lex() {
    newlineBefore = false;
    prevLine = curLine_;
    for (;;) {
        // Set again on every pass, so it ends up as the line where the token starts, even if a
        // verbatim string then runs over several lines.
        line = curLine_;
        switch (cur_) {
        case 0: return TK_EOF;
        case '\n':
            ++curLine_;
            curColumn_ = 0;
            columnRestarted_ = true;
            newlineBefore = true;
            next();
            continue;
        case ' ':
        case '\t':
        case '\r':
        case '\f':
        case '\v': next(); continue;
        case '#': lineComment(); continue;
        case '/':
            next();
            if (cur_ == '*') {
                next();
                blockComment();
                continue;
            }
            if (cur_ == '/') {
                lineComment();
                continue;
            }
            return readOperator('/');
        case '@': {
            next();
            if (cur_ != '"') {
                return '@';
            }
            return readString('"', true);
        }
        case '"':
        case '\'': return readString(cur_, false);
        default:
            if (std::isdigit(cur_)) return readNumber();
            if (std::isalpha(cur_) || cur_ == '_') {
                // The text stays in svalue whether the word turns out to be a keyword or an
                // identifier.
                svalue.clear();
                while (std::isalnum(cur_) || cur_ == '_') {
                    svalue.push_back((char)cur_);
                    next();
                }
                auto it = Keywords().find(svalue);
                return it != Keywords().end() ? it->second : TK_IDENTIFIER;
            }
            if (std::iscntrl(cur_)) error("unexpected character(control)");
            {
                int first = cur_;
                next();
                return readOperator(first);
            }
        }
    }
}

// The longest operator that starts with `first` (already consumed), or that byte alone.
int Lexer::readOperator(int first) {
    std::string s(1, (char)first);
    while (cur_ != 0) {
        s.push_back((char)cur_);
        // The longer spelling is tested before next() is called, so a byte that does not fit stays
        // in cur_ for the next token.
        if (!OperatorPrefix(s.data(), s.size())) {
            s.pop_back();
            break;
        }
        next();
    }
    if (s.size() == 1) return first;
    // A prefix of an operator need not be one itself. If the table held "..." but not "..", the
    // input "..x" would stop with ".." here and be an error, since the bytes already consumed
    // cannot be given back.
    if (int t = OperatorToken(s)) return t;
    error("invalid token '" + s + "'");
}

static int HexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Encodes a code point in one to four bytes: 0x20AC takes the three-byte branch and becomes E2 82
// AC.
static void AppendUtf8(std::string &s, uint32_t cp) {
    if (cp < 0x80) {
        s.push_back((char)cp);
    } else if (cp < 0x800) {
        s.push_back((char)(0xC0 | (cp >> 6)));
        s.push_back((char)(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        s.push_back((char)(0xE0 | (cp >> 12)));
        s.push_back((char)(0x80 | ((cp >> 6) & 0x3F)));
        s.push_back((char)(0x80 | (cp & 0x3F)));
    } else {
        s.push_back((char)(0xF0 | (cp >> 18)));
        s.push_back((char)(0x80 | ((cp >> 12) & 0x3F)));
        s.push_back((char)(0x80 | ((cp >> 6) & 0x3F)));
        s.push_back((char)(0x80 | (cp & 0x3F)));
    }
}

// Expects cur_ on the opening quote. A single-quoted literal goes through the same loop but comes
// back as an integer token.
int Lexer::readString(int delim, bool verbatim) {
    svalue.clear();
    next(); // opening quote
    for (;;) {
        if (cur_ == 0) error("unfinished string");
        if (cur_ == delim) {
            next();
            // A doubled quote in a verbatim string stands for one quote, so @"a""b" gives a"b.
            if (verbatim && cur_ == '"') {
                svalue.push_back('"');
                next();
                continue;
            }
            break;
        }
        if (cur_ == '\n') {
            if (!verbatim) error("newline in a constant");
            svalue.push_back('\n');
            ++curLine_;
            next();
            continue;
        }
        if (cur_ == '\\' && !verbatim) {
            next();
            switch (cur_) {
            case 'x': {
                next();
                if (HexValue(cur_) < 0) error("hexadecimal number expected");
                int v = 0;
                // Takes at most two digits, so \x414 is the byte 0x41 followed by the character 4.
                // cur_ is already past the escape, hence the continue that skips the shared next()
                // below.
                for (int n = 0; n < 2 && HexValue(cur_) >= 0; ++n) {
                    v = v * 16 + HexValue(cur_);
                    next();
                }
                svalue.push_back((char)v);
                continue;
            }
            case 'u':
            case 'U': {
                // The limit has to be read before next() moves cur_ off the letter. Fewer digits
                // are accepted, but at least one is needed.
                int maxDigits = cur_ == 'u' ? 4 : 8;
                next();
                if (HexValue(cur_) < 0) error("hexadecimal number expected");
                uint32_t v = 0;
                for (int n = 0; n < maxDigits && HexValue(cur_) >= 0; ++n) {
                    v = v * 16 + (uint32_t)HexValue(cur_);
                    next();
                }
                AppendUtf8(svalue, v);
                continue;
            }
            case 't': svalue.push_back('\t'); break;
            case 'a': svalue.push_back('\a'); break;
            case 'b': svalue.push_back('\b'); break;
            case 'n': svalue.push_back('\n'); break;
            case 'r': svalue.push_back('\r'); break;
            case 'v': svalue.push_back('\v'); break;
            case 'f': svalue.push_back('\f'); break;
            case '0': svalue.push_back('\0'); break;
            case '\\': svalue.push_back('\\'); break;
            case '"': svalue.push_back('"'); break;
            case '\'': svalue.push_back('\''); break;
            default: error("unrecognised escaper char");
            }
            next();
            continue;
        }
        svalue.push_back((char)cur_);
        next();
    }
    if (delim == '\'') {
        if (svalue.empty()) error("empty constant");
        if (svalue.size() > 1) error("constant too long");
        // The byte is taken as signed, so '\xff' is -1. The length checks above count bytes, so a
        // character that takes two bytes in UTF-8 is too long.
        ivalue = (SQInteger)(signed char)svalue[0];
        return TK_INTEGER;
    }
    return TK_STRING_LITERAL;
}

int Lexer::readNumber() {
    std::string text;
    int first = cur_;
    text.push_back((char)cur_);
    next();
    if (first == '0' && (cur_ == 'x' || cur_ == 'X')) {
        next();
        uint32_t v = 0;
        int digits = 0;
        while (HexValue(cur_) >= 0) {
            v = v * 16 + (uint32_t)HexValue(cur_);
            ++digits;
            next();
        }
        // Checked after all digits are consumed; v has wrapped by then if there were more than
        // eight, but the error discards it. 0x1F gives 1 * 16 + 15 = 31.
        if (digits > 8) error("too many digits for an Hex number");
        ivalue = (SQInteger)v;
        return TK_INTEGER;
    }
    // 0 then an octal digit: octal, ending at the first non-digit (so `00.1` is 0 then `.1`)
    if (first == '0' && cur_ >= '0' && cur_ <= '7') {
        uint32_t v = 0;
        while (cur_ >= '0' && cur_ <= '7') {
            v = v * 8 + (uint32_t)(cur_ - '0');
            next();
        }
        // 017 gives 1 * 8 + 7 = 15, while 018 stops at the 8 and fails here. 08 never enters this
        // branch and is read as decimal 8.
        if (std::isdigit(cur_)) error("invalid octal number");
        ivalue = (SQInteger)v;
        return TK_INTEGER;
    }
    bool isFloat = false;
    for (;;) {
        if (std::isdigit(cur_)) {
            text.push_back((char)cur_);
            next();
        } else if (cur_ == '.') {
            isFloat = true;
            text.push_back('.');
            next();
        } else if (cur_ == 'e' || cur_ == 'E') {
            isFloat = true;
            text.push_back((char)cur_);
            next();
            // A sign is accepted only straight after the exponent letter; anywhere else it ends
            // the number, so 1+2 is three tokens.
            if (cur_ == '+' || cur_ == '-') {
                text.push_back((char)cur_);
                next();
            }
            if (!std::isdigit(cur_)) error("exponent expected");
        } else {
            break;
        }
    }
    if (isFloat) {
        fvalue = (SQFloat)std::strtod(text.c_str(), nullptr);
        return TK_FLOAT;
    }
    // Only digits can be in text here, since a dot or an exponent would have made it a float. The
    // sum wraps at 32 bits, so 4294967297 gives 1.
    uint32_t v = 0;
    for (char c : text)
        v = v * 10 + (uint32_t)(c - '0');
    ivalue = (SQInteger)v;
    return TK_INTEGER;
}

} // namespace sq
