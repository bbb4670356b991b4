// Turns source bytes into tokens, tracking line and column for error reports.
#pragma once

#include <functional>
#include <string>

#include "squirrel.h"

namespace sq {

enum Token {
    TK_EOF = 0,
    // single characters use their own byte value
    TK_IDENTIFIER = 258,
    TK_STRING_LITERAL,
    TK_INTEGER,
    TK_FLOAT,
    TK_EQ,
    TK_NE,
    TK_LE,
    TK_GE,
    TK_3WAYCMP,
    TK_AND,
    TK_OR,
    TK_SHIFTL,
    TK_SHIFTR,
    TK_USHIFTR,
    TK_PLUSPLUS,
    TK_MINUSMINUS,
    TK_PLUSEQ,
    TK_MINUSEQ,
    TK_MULEQ,
    TK_DIVEQ,
    TK_MODEQ,
    TK_NEWSLOT,
    TK_DOUBLE_COLON,
    TK_ATTR_OPEN,
    TK_ATTR_CLOSE,
    TK_VARPARAMS,
    // keywords
    TK_WHILE,
    TK_DO,
    TK_IF,
    TK_ELSE,
    TK_BREAK,
    TK_CONTINUE,
    TK_RETURN,
    TK_NULL,
    TK_FUNCTION,
    TK_LOCAL,
    TK_FOR,
    TK_FOREACH,
    TK_IN,
    TK_TYPEOF,
    TK_BASE,
    TK_DELETE,
    TK_TRY,
    TK_CATCH,
    TK_THROW,
    TK_CLONE,
    TK_YIELD,
    TK_RESUME,
    TK_SWITCH,
    TK_CASE,
    TK_DEFAULT,
    TK_THIS,
    TK_CLASS,
    TK_EXTENDS,
    TK_CONSTRUCTOR,
    TK_INSTANCEOF,
    TK_TRUE,
    TK_FALSE,
    TK_STATIC,
    TK_ENUM,
    TK_CONST,
    TK___LINE__,
    TK___FILE__,
    TK_RAWCALL,
};

struct CompileError {
    std::string message;
};

class Lexer {
  public:
    Lexer(SQLEXREADFUNC rd, SQUserPointer up) : read_(rd), up_(up) { advance(); }
    int lex(); // returns the next token
    [[noreturn]] void error(const std::string &msg) { throw CompileError{msg}; }

    std::string svalue;   // identifier or string literal
    SQInteger ivalue = 0; // integer literal
    SQFloat fvalue = 0;   // float literal
    int line = 1;         // line where the last token starts
    int prevLine = 1;     // line where the previous token ended
    bool newlineBefore = false;
    static const char *tokenText(int tok);
    // Where scanning stands, as errors report it: the 1-based column just past the last token.
    // A newline inside a comment or a verbatim string does not restart the count.
    int scanLine() const { return curLine_; }
    int scanColumn() const { return curColumn_ + (columnRestarted_ ? 0 : 1); }

  private:
    void advance();
    void next() { advance(); }
    int readString(int delim, bool verbatim);
    int readNumber();
    void blockComment();
    void lineComment();
    SQLEXREADFUNC read_;
    SQUserPointer up_;
    int cur_ = 0;
    int curLine_ = 1;
    int curColumn_ = -1;
    bool columnRestarted_ = false; // a newline between tokens seen (columns are 1-based then)
};

} // namespace sq
