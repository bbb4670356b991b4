// Turns source bytes into tokens, tracking line and column for error reports.
#pragma once

#include <functional>
#include <string>

#include "squirrel.h"

namespace sq {

// Every token with a spelling, listed once: the lexer reads keywords and operators from here,
// and the compiler's messages name tokens by the same text. Any other character is a token of
// its own byte value. An operator's prefixes must be tokens too, or end in a longer operator.
// name, spelling, kind
// clang-format off
#define SQ_TOKENS(X)                                                                               \
    X(IDENTIFIER,      "IDENTIFIER",      Value)                                                   \
    X(STRING_LITERAL,  "STRING_LITERAL",  Value)                                                   \
    X(INTEGER,         "INTEGER",         Value)                                                   \
    X(FLOAT,           "FLOAT",           Value)                                                   \
    X(EQ,              "==",              Operator)                                                \
    X(NE,              "!=",              Operator)                                                \
    X(LE,              "<=",              Operator)                                                \
    X(GE,              ">=",              Operator)                                                \
    X(3WAYCMP,         "<=>",             Operator)                                                \
    X(AND,             "&&",              Operator)                                                \
    X(OR,              "||",              Operator)                                                \
    X(SHIFTL,          "<<",              Operator)                                                \
    X(SHIFTR,          ">>",              Operator)                                                \
    X(USHIFTR,         ">>>",             Operator)                                                \
    X(PLUSPLUS,        "++",              Operator)                                                \
    X(MINUSMINUS,      "--",              Operator)                                                \
    X(PLUSEQ,          "+=",              Operator)                                                \
    X(MINUSEQ,         "-=",              Operator)                                                \
    X(MULEQ,           "*=",              Operator)                                                \
    X(DIVEQ,           "/=",              Operator)                                                \
    X(MODEQ,           "%=",              Operator)                                                \
    X(NEWSLOT,         "<-",              Operator)                                                \
    X(DOUBLE_COLON,    "::",              Operator)                                                \
    X(ATTR_OPEN,       "</",              Operator)                                                \
    X(ATTR_CLOSE,      "/>",              Operator)                                                \
    X(VARPARAMS,       "...",             Operator)                                                \
    X(WHILE,           "while",           Keyword)                                                 \
    X(DO,              "do",              Keyword)                                                 \
    X(IF,              "if",              Keyword)                                                 \
    X(ELSE,            "else",            Keyword)                                                 \
    X(BREAK,           "break",           Keyword)                                                 \
    X(CONTINUE,        "continue",        Keyword)                                                 \
    X(RETURN,          "return",          Keyword)                                                 \
    X(NULL,            "null",            Keyword)                                                 \
    X(FUNCTION,        "function",        Keyword)                                                 \
    X(LOCAL,           "local",           Keyword)                                                 \
    X(FOR,             "for",             Keyword)                                                 \
    X(FOREACH,         "foreach",         Keyword)                                                 \
    X(IN,              "in",              Keyword)                                                 \
    X(TYPEOF,          "typeof",          Keyword)                                                 \
    X(BASE,            "base",            Keyword)                                                 \
    X(DELETE,          "delete",          Keyword)                                                 \
    X(TRY,             "try",             Keyword)                                                 \
    X(CATCH,           "catch",           Keyword)                                                 \
    X(THROW,           "throw",           Keyword)                                                 \
    X(CLONE,           "clone",           Keyword)                                                 \
    X(YIELD,           "yield",           Keyword)                                                 \
    X(RESUME,          "resume",          Keyword)                                                 \
    X(SWITCH,          "switch",          Keyword)                                                 \
    X(CASE,            "case",            Keyword)                                                 \
    X(DEFAULT,         "default",         Keyword)                                                 \
    X(THIS,            "this",            Keyword)                                                 \
    X(CLASS,           "class",           Keyword)                                                 \
    X(EXTENDS,         "extends",         Keyword)                                                 \
    X(CONSTRUCTOR,     "constructor",     Keyword)                                                 \
    X(INSTANCEOF,      "instanceof",      Keyword)                                                 \
    X(TRUE,            "true",            Keyword)                                                 \
    X(FALSE,           "false",           Keyword)                                                 \
    X(STATIC,          "static",          Keyword)                                                 \
    X(ENUM,            "enum",            Keyword)                                                 \
    X(CONST,           "const",           Keyword)                                                 \
    X(__LINE__,        "__LINE__",        Keyword)                                                 \
    X(__FILE__,        "__FILE__",        Keyword)                                                 \
    X(RAWCALL,         "rawcall",         Keyword)
// clang-format on

enum class TokenKind { Value, Operator, Keyword };

// Token numbers share one int range with raw bytes. A single character such as '+' is its own
// value, 43, while "+=" is TK_PLUSEQ, 275. Starting the named tokens past 255 keeps the two groups
// from colliding.
enum Token {
    TK_EOF = 0,
    // A marker with no row in SQ_TOKENS. The first row, TK_IDENTIFIER, gets 259, so a named
    // token's row in the list is tok - TK_FIRST - 1.
    TK_FIRST = 258, // past the single characters
// Pasting with ## uses the name as spelled, without expanding it first. That matters for rows such
// as NULL, __LINE__ and __FILE__, which are macros themselves; passing them through one more macro
// layer would expand them before the paste. The prefix also makes 3WAYCMP a legal identifier. The
// variadic part swallows the spelling and kind, which the enum does not need.
#define SQ_TOKEN_ENUM(name, ...) TK_##name,
    // Values follow row order, so inserting or moving a row renumbers the tokens after it. The 64
    // rows take 259 to 322, which leaves TK_END at 323, one past the last.
    SQ_TOKENS(SQ_TOKEN_ENUM)
#undef SQ_TOKEN_ENUM
        TK_END
};

// Carries the text alone, with no position, so a handler that wants the line and column has to ask
// the lexer while it still exists. It does not derive from std::exception, so a handler for that
// type will not catch it.
struct CompileError {
    std::string message;
};

// A pull scanner: the caller asks for one token at a time with lex() and reads its details from
// the public fields. The private fields hold the reader and the scanning position, which can
// already be past the line where the token began.
class Lexer {
  public:
    // The first advance() happens here, so the source behind up must be ready before the lexer is
    // constructed. Both arguments are kept as plain pointers and not owned; what they refer to has
    // to outlive the scanning. The in-class initial values below are in place before this body
    // runs.
    Lexer(SQLEXREADFUNC rd, SQUserPointer up) : read_(rd), up_(up) { advance(); }
    // Returns int and not Token, because a single-character token is a byte value that has no
    // enumerator.
    int lex(); // returns the next token
    // Leaves by exception, so code after a call is not reached and a function that ends in error()
    // needs no dummy return value.
    [[noreturn]] void error(const std::string &msg) { throw CompileError{msg}; }

    // The returned token decides which of these three fields to read: svalue for TK_IDENTIFIER and
    // TK_STRING_LITERAL, ivalue for TK_INTEGER, fvalue for TK_FLOAT.
    std::string svalue;   // identifier or string literal
    SQInteger ivalue = 0; // integer literal
    SQFloat fvalue = 0;   // float literal
    int line = 1;         // line where the last token starts
    int prevLine = 1;     // line where the previous token ended
    bool newlineBefore = false;
    // Static, so a message can also name a token that was expected but not scanned, with no lexer
    // at hand.
    static const char *tokenText(int tok);
    // Where scanning stands, as errors report it: the 1-based column just past the last token.
    // A newline inside a comment or a verbatim string does not restart the count.
    int scanLine() const { return curLine_; }
    // The raw count is 0-based until a newline between tokens restarts it, and 1-based afterwards.
    // A raw 4 is therefore column 5 before the restart and column 4 after it; adding 1 in both
    // cases would shift later lines by one.
    int scanColumn() const { return curColumn_ + (columnRestarted_ ? 0 : 1); }

  private:
    void advance();
    void next() { advance(); }
    int readString(int delim, bool verbatim);
    // Only one character is held in cur_ and there is no buffer to push others back into, which is
    // why the token list restricts operator prefixes. Scanning ">>>" passes through ">" and ">>",
    // both tokens where it may stop, whereas ".." is no token and can only go on to "...".
    int readOperator(int first);
    int readNumber();
    void blockComment();
    void lineComment();
    SQLEXREADFUNC read_;
    SQUserPointer up_;
    int cur_ = 0;
    int curLine_ = 1;
    // Starts one before the 0-based first column, as no character has been read yet.
    int curColumn_ = -1;
    bool columnRestarted_ = false; // a newline between tokens seen (columns are 1-based then)
};

} // namespace sq
