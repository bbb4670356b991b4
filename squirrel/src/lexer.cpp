#include "lexer.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace sq {

static const std::unordered_map<std::string, int> &Keywords() {
    static const std::unordered_map<std::string, int> k = {
        {"while", TK_WHILE},
        {"do", TK_DO},
        {"if", TK_IF},
        {"else", TK_ELSE},
        {"break", TK_BREAK},
        {"continue", TK_CONTINUE},
        {"return", TK_RETURN},
        {"null", TK_NULL},
        {"function", TK_FUNCTION},
        {"local", TK_LOCAL},
        {"for", TK_FOR},
        {"foreach", TK_FOREACH},
        {"in", TK_IN},
        {"typeof", TK_TYPEOF},
        {"base", TK_BASE},
        {"delete", TK_DELETE},
        {"try", TK_TRY},
        {"catch", TK_CATCH},
        {"throw", TK_THROW},
        {"clone", TK_CLONE},
        {"yield", TK_YIELD},
        {"resume", TK_RESUME},
        {"switch", TK_SWITCH},
        {"case", TK_CASE},
        {"default", TK_DEFAULT},
        {"this", TK_THIS},
        {"class", TK_CLASS},
        {"extends", TK_EXTENDS},
        {"constructor", TK_CONSTRUCTOR},
        {"instanceof", TK_INSTANCEOF},
        {"true", TK_TRUE},
        {"false", TK_FALSE},
        {"static", TK_STATIC},
        {"enum", TK_ENUM},
        {"const", TK_CONST},
        {"__LINE__", TK___LINE__},
        {"__FILE__", TK___FILE__},
        {"rawcall", TK_RAWCALL},
    };
    return k;
}

const char *Lexer::tokenText(int tok) {
    switch (tok) {
    case TK_IDENTIFIER: return "IDENTIFIER";
    case TK_STRING_LITERAL: return "STRING_LITERAL";
    case TK_INTEGER: return "INTEGER";
    case TK_FLOAT: return "FLOAT";
    default: break;
    }
    for (auto &kv : Keywords())
        if (kv.second == tok) return kv.first.c_str();
    return nullptr;
}

void Lexer::advance() {
    ++curColumn_;
    SQInteger c = read_(up_);
    cur_ = (int)(unsigned char)(char)c;
    if (c == 0) cur_ = 0;
}

void Lexer::lineComment() {
    while (cur_ != '\n' && cur_ != 0)
        next();
}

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
            if (cur_ == '=') {
                next();
                return TK_DIVEQ;
            }
            if (cur_ == '>') {
                next();
                return TK_ATTR_CLOSE;
            }
            return '/';
        case '=':
            next();
            if (cur_ == '=') {
                next();
                return TK_EQ;
            }
            return '=';
        case '<': {
            next();
            int t = '<';
            if (cur_ == '=') {
                next();
                t = TK_LE;
                if (cur_ == '>') {
                    next();
                    t = TK_3WAYCMP;
                }
            } else if (cur_ == '-') {
                next();
                t = TK_NEWSLOT;
            } else if (cur_ == '<') {
                next();
                t = TK_SHIFTL;
            } else if (cur_ == '/') {
                next();
                t = TK_ATTR_OPEN;
            }
            return t;
        }
        case '>': {
            next();
            int t = '>';
            if (cur_ == '=') {
                next();
                t = TK_GE;
            } else if (cur_ == '>') {
                next();
                t = TK_SHIFTR;
                if (cur_ == '>') {
                    next();
                    t = TK_USHIFTR;
                }
            }
            return t;
        }
        case '!':
            next();
            if (cur_ == '=') {
                next();
                return TK_NE;
            }
            return '!';
        case '@': {
            next();
            if (cur_ != '"') {
                return '@';
            }
            return readString('"', true);
        }
        case '"':
        case '\'': return readString(cur_, false);
        case '{':
        case '}':
        case '(':
        case ')':
        case '[':
        case ']':
        case ';':
        case ',':
        case '?':
        case '^':
        case '~': {
            int t = cur_;
            next();
            return t;
        }
        case '.': {
            next();
            if (cur_ != '.') {
                return '.';
            }
            next();
            if (cur_ != '.') error("invalid token '..'");
            next();
            return TK_VARPARAMS;
        }
        case '&':
            next();
            if (cur_ == '&') {
                next();
                return TK_AND;
            }
            return '&';
        case '|':
            next();
            if (cur_ == '|') {
                next();
                return TK_OR;
            }
            return '|';
        case ':':
            next();
            if (cur_ == ':') {
                next();
                return TK_DOUBLE_COLON;
            }
            return ':';
        case '*':
            next();
            if (cur_ == '=') {
                next();
                return TK_MULEQ;
            }
            return '*';
        case '%':
            next();
            if (cur_ == '=') {
                next();
                return TK_MODEQ;
            }
            return '%';
        case '-':
            next();
            if (cur_ == '=') {
                next();
                return TK_MINUSEQ;
            }
            if (cur_ == '-') {
                next();
                return TK_MINUSMINUS;
            }
            return '-';
        case '+':
            next();
            if (cur_ == '=') {
                next();
                return TK_PLUSEQ;
            }
            if (cur_ == '+') {
                next();
                return TK_PLUSPLUS;
            }
            return '+';
        default:
            if (std::isdigit(cur_)) return readNumber();
            if (std::isalpha(cur_) || cur_ == '_') {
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
                int t = cur_;
                next();
                return t;
            }
        }
    }
}

static int HexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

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

int Lexer::readString(int delim, bool verbatim) {
    svalue.clear();
    next(); // opening quote
    for (;;) {
        if (cur_ == 0) error("unfinished string");
        if (cur_ == delim) {
            next();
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
                for (int n = 0; n < 2 && HexValue(cur_) >= 0; ++n) {
                    v = v * 16 + HexValue(cur_);
                    next();
                }
                svalue.push_back((char)v);
                continue;
            }
            case 'u':
            case 'U': {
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
    uint32_t v = 0;
    for (char c : text)
        v = v * 10 + (uint32_t)(c - '0');
    ivalue = (SQInteger)v;
    return TK_INTEGER;
}

} // namespace sq
