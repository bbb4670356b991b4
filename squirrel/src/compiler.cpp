// A one-pass compiler: recursive descent over the tokens, emitting register code directly.
// Expressions are described by Exp until they must land in a register (as in Lua's parser).
#include "compiler.h"

#include <cstring>
#include <memory>

#include "lexer.h"
#include "vm.h"

namespace sq {

namespace {

// Deeper nesting than this is refused so that the parser never exhausts the native stack.
constexpr int kMaxNesting = 400;
// Register numbers are stored in 16-bit instruction operands, so this limit has to stay below
// 65536.
constexpr int kMaxRegisters = 60000;

// Tells where an expression's value is at the moment. For literals, FIELD, ENV, OUTER and BASE no
// load has been emitted yet; toReg() emits it. Keeping the place unread is what lets the same Exp
// become the target of an assignment, a call with the right `this`, or a delete.
enum ExpKind {
    EK_VOID,
    EK_NULL,
    EK_BOOL,
    EK_INT,
    EK_FLOAT,
    EK_CONST,
    EK_REG,
    EK_LOCAL,
    EK_OUTER,
    EK_FIELD,
    EK_ENV,
    EK_BASE
};

// Which fields count depends on k. Code that gives an Exp a new meaning first resets it with
// Exp(), so that flags of the old one, such as fromBase, do not leak into the new one.
struct Exp {
    ExpKind k = EK_VOID;
    int reg = 0; // REG, LOCAL, FIELD object
    int key = 0; // FIELD key register or constant, ENV constant, OUTER index
    // True when key indexes the constants, false when it is a register. It picks between the
    // GETK/SETK and GET/SET instructions, and freeExp() must not free a constant index as if it
    // were a register.
    bool keyK = false;
    SQInteger ival = 0;
    SQFloat fval = 0;
    Value cval; // EK_CONST
    bool isCall = false;
    bool fromBase = false;  // a member of `base`: called with the current this
    bool valueOnly = false; // a value, not an assignment target: `(local)`, `++local`
    bool ofOuter = false;   // a unary operator's result on an outer variable
};

struct LocalVar {
    Value name;
    int reg;
    uint32_t startPc;
};

// What closeScope() has to restore. nlocals is the number of locals outside the scope and localTop
// the first register the scope may use. markCaptured() sets captured when a nested function uses
// one of its variables, which makes closeScope() emit OP_CLOSE.
struct Scope {
    size_t nlocals;
    int localTop;
    bool captured = false;
};

// Jumps whose targets are not known while the body is compiled. breaks and continues hold the pc
// of each such jump until endLoop() patches them. trapDepth and firstReg record the state on
// entry, so a jump out can undo what the body has added since.
struct LoopInfo {
    std::vector<int> breaks, continues;
    int trapDepth;
    int firstReg; // registers from here are closed on break/continue
    bool isSwitch;
    size_t scopeDepth;
};

// State of one function being compiled; nested functions form a chain through parent. Loops, traps
// and registers are kept per function, so a `break` in a nested function cannot reach a loop
// outside it.
struct FuncState {
    FuncState *parent = nullptr;
    FuncProto *proto = nullptr;
    std::vector<LocalVar> locals;
    std::vector<Scope> scopes;
    std::vector<LoopInfo> loops;
    // First free register. Register 0 holds `this`, hence the start at 1. Locals lie below
    // localTop and temporaries between localTop and freereg, so localTop must not exceed freereg.
    int freereg = 1;
    int localTop = 1;
    int trapDepth = 0;
    // Line of the newest entry in proto->lines. Setting it to -1 makes the next emitted
    // instruction write a fresh entry.
    int lastLine = -1;
    int lastDebugLine = -1;
    // Rewrites of the last instruction compare this with pc(). If they are equal, another path
    // arrives right after that instruction without having run it, so changing its destination or
    // merging it would break that path.
    int lastTarget = -1; // the latest pc a jump was patched to land on
    bool hasYield = false;
    std::vector<std::pair<Value, int>> outerNames;
    // the prototype is owned here until it is handed on, so a failed compile frees it
    ~FuncState() {
        if (proto) DecRef(proto);
    }
};

// Drives the whole compile. statement() dispatches on the current token; expression() descends
// through ternary, logical, binary, unary and postfix levels to primary(), and the results come
// back up as Exp. Names go through resolveName(), and toReg() and store() turn an Exp into loads
// and stores. fs_ points at the function that receives the code; functionBody() switches it to a
// nested one and closeFunction() switches it back. The lexer is shared by all of them, with tok_
// as the one token of lookahead.
class Compiler {
  public:
    Compiler(SQVM *v, SQLEXREADFUNC rd, SQUserPointer up, const char *src, bool debug)
        : v_(v), ss_(v->ss), lex_(rd, up), source_(src), debug_(debug) {}

    FuncProto *compileMain() {
        FuncState fs;
        openFunction(fs, nullptr);
        fs.proto->name = Value(ss_->intern("main"));
        fs.proto->varargs = true;
        fs.proto->nparams = 1;
        fs.proto->paramNames.push_back(Value(ss_->intern("this")));
        // The chunk is compiled as a function with variable arguments. declareParam() gives vargv
        // register 1 but also counts and lists it as a parameter; the two lines after this take
        // that back.
        declareParam("vargv");
        fs.proto->nparams--;
        fs.proto->paramNames.pop_back();
        tok_ = lex_.lex();
        firstLine(lex_.line);
        while (tok_ != TK_EOF)
            listedStatement();
        // the chunk returns on the line where the source ends
        debugLine(lex_.line);
        emitAt(lex_.line, OP_RETURN, 0, 0, 0);
        closeFunction();
        FuncProto *p = fs.proto;
        // Clearing the pointer keeps ~FuncState() from dropping the reference that now passes to
        // the caller.
        fs.proto = nullptr;
        return p;
    }

    int line() const { return lex_.scanLine(); }
    int column() const { return lex_.scanColumn(); }

  private:
    SQVM *v_;
    SharedState *ss_;
    Lexer lex_;
    std::string source_;
    bool debug_;
    int tok_ = 0;
    int prevTok_ = 0;
    FuncState *fs_ = nullptr;
    int depth_ = 0;

    // Counts nested statement(), expression() and unaryExpression() calls together, across nested
    // functions too, since they share the native stack. The 401st level raises the error.
    struct DepthGuard {
        Compiler *c;
        explicit DepthGuard(Compiler *cc) : c(cc) {
            if (++c->depth_ > kMaxNesting) c->error("expression or statement nested too deeply");
        }
        ~DepthGuard() { --c->depth_; }
    };

    [[noreturn]] void error(const std::string &m) { lex_.error(m); }

    // ---- tokens ----
    void advance() {
        prevTok_ = tok_;
        tok_ = lex_.lex();
    }
    static std::string tokName(int t) {
        if (t < 256) return std::string(1, (char)t);
        const char *s = Lexer::tokenText(t);
        return s ? s : "?";
    }
    [[noreturn]] void expected(int t) { error("expected '" + tokName(t) + "'"); }
    void expect(int t) {
        if (tok_ != t) expected(t);
        advance();
    }
    bool accept(int t) {
        if (tok_ != t) return false;
        advance();
        return true;
    }
    // `constructor` is an ordinary name everywhere but at the start of a table or class slot
    void expectIdentifierHere() {
        if (tok_ != TK_IDENTIFIER && tok_ != TK_CONSTRUCTOR) expected(TK_IDENTIFIER);
    }
    std::string expectIdentifier() {
        expectIdentifierHere();
        // The text has to be copied before advance(), because lexing the next token may replace
        // svalue.
        std::string s = lex_.svalue;
        advance();
        return s;
    }
    // A statement in a list (block, function, case) ends with ';', a newline, '}' or the end; a
    // statement that is itself the body of a loop, try or catch leaves that to its list.
    void listedStatement() {
        statement();
        if (prevTok_ != '}' && prevTok_ != ';') endOfStatement();
    }
    void endOfStatement() {
        if (tok_ == ';') {
            advance();
            return;
        }
        // A '}' as the current token is left for the enclosing block to consume, while a '}' as
        // the previous one means the statement ended with a block.
        if (tok_ == '}' || tok_ == TK_EOF || lex_.newlineBefore || prevTok_ == '}') return;
        error("end of statement expected (; or lf)");
    }

    // ---- code emission ----
    FuncProto *proto() { return fs_->proto; }
    // Index the next instruction will get, and so also the target for a jump that should land
    // here.
    int pc() { return (int)proto()->code.size(); }
    // With debug information: the line event of the end of a function body (always given), or
    // of an empty block's '{'.
    void debugLine(int line) {
        if (!debug_) return;
        int at = emitAt(line, OP_LINE, 0, 0, 0);
        proto()->code[at].setBc(line);
        // Remembering the line keeps statement() from emitting a second line event for it.
        fs_->lastDebugLine = line;
    }
    void firstLine(int line) {
        proto()->lines.push_back({0, line});
        fs_->lastLine = line;
    }
    int emit(int op, int a, int b, int c) { return emitAt(lex_.prevLine, op, a, b, c); }
    int emitAt(int l, int op, int a, int b, int c) {
        // The line table is run-length coded: an entry holds from its pc until the next entry, so
        // one is added just when the line changes.
        if (l != fs_->lastLine) {
            proto()->lines.push_back({(uint32_t)pc(), l});
            fs_->lastLine = l;
        }
        proto()->code.push_back(Instr{(uint16_t)op, (uint16_t)a, (uint16_t)b, (uint16_t)c});
        return pc() - 1;
    }
    // Treats b and c as one 32-bit operand, for integers, constant indexes and jump offsets that
    // need more than 16 bits.
    int emitBc(int op, int a, int32_t bc) {
        int at = emit(op, a, 0, 0);
        proto()->code[at].setBc(bc);
        return at;
    }
    int emitJump(int op = OP_JMP, int a = 0) { return emitBc(op, a, 0); }
    void patchTo(int at, int target) {
        // Only a jump landing on the next instruction to be emitted matters to the rewrites of the
        // last one, so other targets are not recorded.
        if (target == pc()) fs_->lastTarget = target;
        Instr &ins = proto()->code[at];
        // Offsets count from the instruction after the jump: a jump at 10 with target 15 stores 4.
        // Being relative, they stay right when a stretch of code is moved as a whole, as
        // forStatement() does.
        int offset = target - (at + 1);
        if (kOpInfo[ins.op].c == Opnd::Jump) { // a 16-bit offset in c
            if (offset < INT16_MIN || offset > INT16_MAX)
                error("jump too long: split the function");
            ins.c = (uint16_t)(int16_t)offset;
            return;
        }
        ins.setBc(offset);
    }
    void patchHere(int at) { patchTo(at, pc()); }

    int constIndex(const Value &v) {
        auto &k = proto()->consts;
        // Equal constants share one index, found by a linear search. The limit keeps the index
        // within a 16-bit operand.
        for (size_t i = 0; i < k.size(); ++i)
            if (SameObject(k[i], v)) return (int)i;
        if (k.size() >= 65535) error("too many constants");
        k.push_back(v);
        return (int)k.size() - 1;
    }
    int stringConst(const std::string &s) { return constIndex(Value(ss_->intern(s))); }

    // ---- registers ----
    int allocReg() {
        // Also raises stackSize, the largest number of registers the function has needed. Code
        // that sets freereg directly to a higher value, as call() does, must raise stackSize
        // itself.
        int r = fs_->freereg++;
        if (fs_->freereg > kMaxRegisters) error("too many local variables");
        if ((uint32_t)fs_->freereg > proto()->stackSize) proto()->stackSize = fs_->freereg;
        return r;
    }
    void reserveRegs(int n) {
        for (int i = 0; i < n; ++i)
            allocReg();
    }
    void freeReg(int r) {
        // Only the topmost temporary can be given back; for a local, or a temporary with others
        // above it, nothing happens. Registers left taken this way are recovered when freereg is
        // reset, at the latest at the end of the statement.
        if (r >= fs_->localTop && r == fs_->freereg - 1) fs_->freereg--;
    }
    void freeExp(Exp &e) {
        if (e.k == EK_REG)
            freeReg(e.reg);
        else if (e.k == EK_FIELD) {
            // The key was allocated after the object, so it goes first. With the object in 4 and
            // the key in 5, freeing 5 and then 4 releases both; the other order would leave 4
            // taken.
            if (!e.keyK) freeReg(e.key);
            freeReg(e.reg);
        }
    }

    // Emits whatever puts the value into r and turns e into a plain register expression, with its
    // flags cleared. freereg is not touched: the caller must have reserved r.
    void toReg(Exp &e, int r) {
        switch (e.k) {
        case EK_VOID: error("expression expected");
        case EK_NULL: emit(OP_LOADNULL, r, 1, 0); break;
        case EK_BOOL: emit(OP_LOADBOOL, r, e.ival ? 1 : 0, 0); break;
        case EK_INT: emitBc(OP_LOADINT, r, e.ival); break;
        case EK_FLOAT: {
            int32_t bits;
            std::memcpy(&bits, &e.fval, 4);
            emitBc(OP_LOADFLOAT, r, bits);
            break;
        }
        case EK_CONST: emitBc(OP_LOADK, r, constIndex(e.cval)); break;
        case EK_REG:
            // For `local x = a + b` with a in 1, b in 2 and x to be in 3, the sum was emitted as
            // ADD 4 1 2. retargetLast() changes that to ADD 3 1 2 and no MOVE is needed.
            if (e.reg != r && !retargetLast(e.reg, r)) emit(OP_MOVE, r, e.reg, 0);
            break;
        case EK_LOCAL:
            // A variable is copied and its last instruction left alone, because the variable
            // itself must keep its value.
            if (e.reg != r) emit(OP_MOVE, r, e.reg, 0);
            break;
        case EK_OUTER: emit(OP_GETOUTER, r, e.key, 0); break;
        case EK_FIELD: emit(e.keyK ? OP_GETK : OP_GET, r, e.reg, e.key); break;
        case EK_ENV: emitBc(OP_GETENV, r, e.key); break;
        case EK_BASE: emit(OP_BASE, r, 0, 0); break;
        }
        e = Exp();
        e.k = EK_REG;
        e.reg = r;
    }
    // The value about to be moved was just computed into a temporary: compute it into r instead.
    bool retargetLast(int from, int to) {
        auto &code = proto()->code;
        if (from < fs_->localTop || code.empty() || fs_->lastTarget == pc()) return false;
        Instr &last = code.back();
        // The last instruction has to be one that does nothing to register a but set it; one that
        // also reads it would go wrong with another register there.
        if (last.a != from || kOpInfo[last.op].writes != Writes::Set) return false;
        // b is the number of registers such an instruction clears, so it can be moved only when
        // that is one.
        if (kOpInfo[last.op].a == Opnd::Nulls && last.b != 1) return false;
        last.a = (uint16_t)to;
        return true;
    }
    void toRegFree(Exp &e, int r) {
        freeExp(e);
        toReg(e, r);
    }
    int toNextReg(Exp &e) {
        // Freeing before allocating lets the result take over the operand's register: a field of
        // the object in temporary 4 is loaded into 4 itself.
        freeExp(e);
        int r = allocReg();
        toReg(e, r);
        return r;
    }
    int toAnyReg(Exp &e) {
        // Locals are answered with their own register, without a copy. A caller that goes on to
        // write to the register must take a new one, or use resultReg() or toNextReg().
        if (e.k == EK_REG || e.k == EK_LOCAL) return e.reg;
        return toNextReg(e);
    }

    // ---- scopes and names ----
    void openFunction(FuncState &fs, FuncState *parent) {
        fs.parent = parent;
        fs.proto = NewProto(ss_);
        // Takes the reference that ~FuncState() gives up, unless the prototype has been handed on
        // by then.
        AddRef(fs.proto);
        fs.proto->source = Value(ss_->intern(source_));
        fs.proto->stackSize = 2;
        fs_ = &fs;
        // The outermost scope starts at register 1, above `this`, which is entered as a local in
        // register 0.
        fs.scopes.push_back(Scope{0, 1});
        fs.locals.push_back(LocalVar{Value(ss_->intern("this")), 0, 0});
    }
    void closeFunction() {
        closeScopeLocals(0);
        FuncProto *p = proto();
        p->generator = fs_->hasYield;
        // findOuter() records captured variables without a name in the prototype; the names are
        // filled in here, by index.
        for (auto &o : fs_->outerNames)
            p->outers[o.second].name = o.first;
        fs_ = fs_->parent;
        (void)p;
    }
    void closeScopeLocals(size_t keep) {
        while (fs_->locals.size() > keep) {
            LocalVar &lv = fs_->locals.back();
            // A local's debug entry is written when it goes out of scope, covering startPc up to
            // the current pc. The innermost locals therefore come first in the prototype's list.
            proto()->locals.push_back(
                LocalInfo{lv.name, (uint32_t)lv.reg, lv.startPc, (uint32_t)pc()});
            fs_->locals.pop_back();
        }
    }
    void declareParam(const std::string &name) {
        Value n(ss_->intern(name));
        int r = allocReg();
        fs_->locals.push_back(LocalVar{n, r, 0});
        fs_->localTop = fs_->freereg;
        proto()->paramNames.push_back(n);
        proto()->nparams++;
    }
    int declareLocal(const std::string &name) {
        int r = allocReg();
        activateLocal(name, r);
        return r;
    }
    // Kept apart from allocating the register, so that an initializer is compiled before the name
    // exists: in `local x = x` the right side finds an earlier x. It also drops temporaries above
    // r.
    void activateLocal(const std::string &name, int r) {
        fs_->locals.push_back(LocalVar{Value(ss_->intern(name)), r, (uint32_t)pc()});
        fs_->localTop = fs_->freereg = r + 1;
    }
    void openScope() { fs_->scopes.push_back(Scope{fs_->locals.size(), fs_->localTop}); }
    void closeScope() {
        Scope s = fs_->scopes.back();
        fs_->scopes.pop_back();
        // Emitted before the locals are ended and only for a captured scope. Closing starts at the
        // scope's first register, so variables of the enclosing scopes stay open.
        if (s.captured) emit(OP_CLOSE, s.localTop, 0, 0);
        closeScopeLocals(s.nlocals);
        fs_->localTop = fs_->freereg = s.localTop;
    }
    static int findLocal(FuncState *fs, const std::string &name) {
        // Searching from the newest local backwards makes an inner declaration hide an outer one
        // of the same name.
        for (int i = (int)fs->locals.size() - 1; i >= 0; --i)
            if (fs->locals[i].name.str()->view() == name) return i;
        return -1;
    }
    void markCaptured(FuncState *fs, int reg) {
        for (int i = (int)fs->scopes.size() - 1; i >= 0; --i)
            if (fs->scopes[i].localTop <= reg) {
                fs->scopes[i].captured = true;
                return;
            }
        fs->scopes[0].captured = true;
    }
    // Finds a variable of an enclosing function and returns its index in fs's outers, or -1
    // without adding anything. Every function on the way gets an entry: if h inside g inside f
    // uses f's local in register 2, g records Local 2 as, say, its index 0, and h records Outer 0.
    // Later uses in the same function find the first entry through outerNames.
    int findOuter(FuncState *fs, const std::string &name) {
        for (auto &o : fs->outerNames)
            if (o.first.str()->view() == name) return o.second;
        if (!fs->parent) return -1;
        int li = findLocal(fs->parent, name);
        OuterInfo info;
        if (li >= 0) {
            int reg = fs->parent->locals[li].reg;
            markCaptured(fs->parent, reg);
            info.kind = OuterKind::Local;
            info.index = (uint32_t)reg;
        } else {
            int oi = findOuter(fs->parent, name);
            if (oi < 0) return -1;
            info.kind = OuterKind::Outer;
            info.index = (uint32_t)oi;
        }
        int idx = (int)fs->proto->outers.size();
        fs->proto->outers.push_back(info);
        fs->outerNames.push_back({Value(ss_->intern(name)), idx});
        return idx;
    }
    bool lookupConst(const std::string &name, Value &out) {
        // Constants are looked up while compiling and their value goes into the code, so changing
        // the constant table afterwards does not affect code compiled earlier.
        Table *ct = ss_->constTable.isNull() ? nullptr : ss_->constTable.table();
        if (!ct || ss_->constTable.tag() != TAG_TABLE) return false;
        Value key(ss_->intern(name));
        Value *p = ct->get(key);
        if (!p) return false;
        out = *p;
        return true;
    }
    // The order decides what hides what: locals, then variables of enclosing functions, then
    // constants. What remains is a slot looked up by name when the code runs, so an unknown name
    // is no compile error.
    void resolveName(const std::string &name, Exp &e) {
        int li = findLocal(fs_, name);
        if (li >= 0) {
            e.k = EK_LOCAL;
            e.reg = fs_->locals[li].reg;
            return;
        }
        int oi = findOuter(fs_, name);
        if (oi >= 0) {
            e.k = EK_OUTER;
            e.key = oi;
            return;
        }
        Value c;
        if (lookupConst(name, c)) {
            setConstExp(e, c);
            return;
        }
        e.k = EK_ENV;
        e.key = stringConst(name);
    }
    void setConstExp(Exp &e, const Value &c) {
        // Numbers, bools and null become literal kinds, which lets the operators use them as
        // immediate operands just as if they had been written out. Strings and enum tables stay
        // EK_CONST.
        switch (c.type()) {
        case OT_INTEGER:
            e.k = EK_INT;
            e.ival = c.i();
            break;
        case OT_FLOAT:
            e.k = EK_FLOAT;
            e.fval = c.f();
            break;
        case OT_BOOL:
            e.k = EK_BOOL;
            e.ival = c.i();
            break;
        case OT_NULL: e.k = EK_NULL; break;
        default: e.k = EK_CONST; e.cval = c;
        }
    }

    // ---- statements ----
    void statement() {
        DepthGuard g(this);
        // a block reports the lines of its statements, not its own
        if (debug_ && tok_ != '{' && lex_.line != fs_->lastDebugLine) {
            fs_->lastDebugLine = lex_.line;
            emitBc(OP_LINE, 0, lex_.line);
        }
        switch (tok_) {
        case ';': advance(); break;
        case TK_IF: ifStatement(); break;
        case TK_WHILE: whileStatement(); break;
        case TK_DO: doWhileStatement(); break;
        case TK_FOR: forStatement(); break;
        case TK_FOREACH: foreachStatement(); break;
        case TK_SWITCH: switchStatement(); break;
        case TK_LOCAL: localStatement(); break;
        case TK_RETURN:
        case TK_YIELD: returnStatement(); break;
        case TK_BREAK: breakContinue(true); break;
        case TK_CONTINUE: breakContinue(false); break;
        case TK_FUNCTION: functionStatement(); break;
        case TK_CLASS: classStatement(); break;
        case TK_ENUM: enumStatement(); break;
        case TK_CONST: constStatement(); break;
        case '{': {
            int braceLine = lex_.line;
            advance();
            if (tok_ == '}' && braceLine != fs_->lastDebugLine) debugLine(braceLine);
            openScope();
            // A stray `case` or `default` ends the loop as well, and expect('}') then reports it.
            while (tok_ != '}' && tok_ != TK_CASE && tok_ != TK_DEFAULT)
                listedStatement();
            expect('}');
            closeScope();
            break;
        }
        case TK_TRY: tryStatement(); break;
        case TK_THROW: {
            advance();
            Exp e;
            commaExpression(e);
            int r = toAnyReg(e);
            emit(OP_THROW, r, 0, 0);
            break;
        }
        default: {
            Exp e;
            commaExpression(e);
            discharge(e);
            dropUnusedCopy(e);
            break;
        }
        }
        // No temporary outlives its statement, which also recovers registers that freeReg() could
        // not release in order.
        fs_->freereg = fs_->localTop;
    }

    // an expression evaluated for its effects still performs its reads (they may raise)
    // `x++` whose value nobody reads needs no copy of the old value
    void dropUnusedCopy(const Exp &e) {
        auto &code = proto()->code;
        size_t n = code.size();
        if (e.k != EK_REG || e.reg < fs_->localTop || n < 2 || fs_->lastTarget == pc()) return;
        // Looks for the pair postfixIncrement() emits for a local, MOVE t x then ADDI x x 1, and
        // keeps the ADDI alone.
        const Instr &mv = code[n - 2], &inc = code[n - 1];
        if (mv.op != OP_MOVE || mv.a != e.reg || inc.op != OP_ADDI || inc.a != mv.b ||
            inc.b != mv.b)
            return;
        code[n - 2] = code[n - 1];
        code.pop_back();
        // The ADDI moved down by one, so a line entry that began at it has to move along.
        for (auto &li : proto()->lines)
            if (li.pc == n - 1) li.pc = (uint32_t)(n - 2);
    }
    void discharge(Exp &e) {
        // Field, slot, outer and base reads have not been emitted yet; locals and literals need no
        // code because reading them cannot fail.
        if (e.k == EK_FIELD || e.k == EK_ENV || e.k == EK_OUTER || e.k == EK_BASE) toNextReg(e);
    }
    void commaExpression(Exp &e) {
        // temporaries below the start belong to the enclosing expression (a call's callee...)
        int mark = fs_->freereg;
        expression(e);
        while (tok_ == ',') {
            advance();
            discharge(e);
            freeExp(e);
            // Values before the last one in a comma list are discarded, so their temporaries are
            // released together before the next operand is compiled.
            fs_->freereg = mark;
            e = Exp();
            expression(e);
        }
    }

    void condition(Exp &e) {
        expect('(');
        commaExpression(e);
        expect(')');
    }

    // Returns the pc of a jump with no target yet; the caller must patch it to the place to go
    // when the condition is false.
    int jumpIfFalse(Exp &e) {
        int r = toAnyReg(e);
        freeExp(e);
        // `a < b` just computed into a temporary nobody else jumps past: compare and jump at once
        auto &code = proto()->code;
        if (e.k == EK_REG && r >= fs_->localTop && !code.empty() && code.back().op == OP_LT &&
            code.back().a == r && fs_->lastTarget != pc()) {
            // The comparison is taken off the code and its operands go into the jump, which then
            // does the work of LT followed by JZ.
            Instr cmp = code.back();
            code.pop_back();
            // against a number loaded just before into a temporary: the constant goes in the jump
            if (code.size() > 0 && fs_->lastTarget != pc() && cmp.c >= fs_->localTop &&
                cmp.c != cmp.b && code.back().a == cmp.c &&
                (code.back().op == OP_LOADINT || code.back().op == OP_LOADK) &&
                proto()->consts.size() < 65000) {
                Instr load = code.back();
                // OP_LOADK already names a constant. An OP_LOADINT value has to be added to the
                // constants first, which is why the test above wants room left there; otherwise
                // the form with two registers is used.
                int k = load.op == OP_LOADK ? load.bc() : constIndex(Value::Int(load.bc()));
                code.pop_back();
                return emit(OP_JLTK, cmp.b, k, 0);
            }
            return emit(OP_JLT, cmp.b, cmp.c, 0);
        }
        return emitJump(OP_JZ, r);
    }

    void ifStatement() {
        advance();
        Exp c;
        condition(c);
        int jf = jumpIfFalse(c);
        fs_->freereg = fs_->localTop;
        ifBody();
        if (tok_ == TK_ELSE) {
            // This jump must come before jf is patched: the true branch leaves through it, and the
            // false path lands just behind it, at the start of the else part.
            int jend = emitJump();
            patchHere(jf);
            advance();
            ifBody();
            patchHere(jend);
        } else {
            patchHere(jf);
        }
    }
    void ifBody() {
        // A braced body may be followed by `else` at once, whereas a single statement must first
        // end with ';' or a newline.
        if (tok_ == '{')
            statement();
        else
            listedStatement();
    }
    void scopedStatement() {
        openScope();
        statement();
        closeScope();
    }

    void beginLoop(bool isSwitch = false) {
        fs_->loops.push_back(
            LoopInfo{{}, {}, fs_->trapDepth, fs_->localTop, isSwitch, fs_->scopes.size()});
    }
    void endLoop(int continueTarget, int breakTarget) {
        // Copied and popped first, so that the loop is closed before its jumps are filled in.
        // While loops continue at the condition, for loops at the increment and foreach loops at
        // OP_FOREACH.
        LoopInfo li = fs_->loops.back();
        fs_->loops.pop_back();
        for (int j : li.breaks)
            patchTo(j, breakTarget);
        for (int j : li.continues)
            patchTo(j, continueTarget);
    }
    void breakContinue(bool isBreak) {
        int i = (int)fs_->loops.size() - 1;
        // A switch is on the same stack so that `break` can leave it, but `continue` looks past it
        // to the loop around it.
        if (!isBreak)
            while (i >= 0 && fs_->loops[i].isSwitch)
                --i;
        if (i < 0)
            error(isBreak ? "'break' has to be in a loop block"
                          : "'continue' has to be in a loop block");
        advance();
        LoopInfo &li = fs_->loops[i];
        // Jumping out of a try block skips the OP_POPTRAP at its end, so the traps set since the
        // loop began are removed here: one try inside the loop gives a count of 1.
        if (fs_->trapDepth > li.trapDepth) emit(OP_POPTRAP, 0, fs_->trapDepth - li.trapDepth, 0);
        emit(OP_CLOSE, li.firstReg, 0, 0);
        int j = emitJump();
        (isBreak ? li.breaks : li.continues).push_back(j);
    }

    void whileStatement() {
        advance();
        int start = pc();
        Exp c;
        condition(c);
        int jf = jumpIfFalse(c);
        fs_->freereg = fs_->localTop;
        beginLoop();
        scopedStatement();
        // A backward jump has a negative offset, again counted from the following instruction:
        // from pc 12 to start 5 it is -8.
        emitBc(OP_JMP, 0, start - (pc() + 1));
        patchHere(jf);
        endLoop(start, pc());
    }

    void doWhileStatement() {
        advance();
        int start = pc();
        beginLoop();
        scopedStatement();
        expect(TK_WHILE);
        // `continue` must land on the test, not at the top of the body, so the pc is noted after
        // the body is compiled.
        int condPc = pc();
        Exp c;
        condition(c);
        int r = toAnyReg(c);
        emitBc(OP_JNZ, r, start - (pc() + 1));
        fs_->freereg = fs_->localTop;
        endLoop(condPc, pc());
    }

    void forStatement() {
        advance();
        // This scope holds the variables declared in the loop head, apart from the scope that
        // scopedStatement() opens for the body.
        openScope();
        expect('(');
        if (tok_ == TK_LOCAL)
            localStatementBody();
        else if (tok_ != ';') {
            Exp e;
            commaExpression(e);
        }
        fs_->freereg = fs_->localTop;
        expect(';');
        int condStart = pc();
        int jf = -1;
        if (tok_ != ';') {
            Exp c;
            commaExpression(c);
            jf = jumpIfFalse(c);
        }
        fs_->freereg = fs_->localTop;
        expect(';');
        // the increment is compiled now but placed after the body
        int incStart = pc();
        if (tok_ != ')') {
            Exp e;
            commaExpression(e);
            discharge(e);
            dropUnusedCopy(e);
        }
        fs_->freereg = fs_->localTop;
        expect(')');
        // The increment comes before the body in the source but must run after it. Its
        // instructions and line entries are cut out here and appended behind the body; jumps
        // inside it are relative and need no change.
        std::vector<Instr> inc(proto()->code.begin() + incStart, proto()->code.end());
        std::vector<LineInfo> incLines;
        while (!proto()->lines.empty() && proto()->lines.back().pc >= (uint32_t)incStart) {
            incLines.insert(incLines.begin(), proto()->lines.back());
            proto()->lines.pop_back();
        }
        proto()->code.resize(incStart);
        // The last line entries may have been removed, so the remembered line no longer describes
        // the table.
        fs_->lastLine = -1;
        beginLoop();
        scopedStatement();
        int contTarget = pc();
        for (auto li : incLines) {
            // Rebases the entry to the new position: with incStart 8 and contTarget 20, an entry
            // at 9 moves to 21.
            li.pc = li.pc - incStart + contTarget;
            proto()->lines.push_back(li);
        }
        fs_->lastLine = -1;
        for (auto &ins : inc)
            proto()->code.push_back(ins);
        emitBc(OP_JMP, 0, condStart - (pc() + 1));
        // With an empty condition, as in `for (;;)`, there is no exit jump and just a break, a
        // return or an error leaves the loop.
        if (jf >= 0) patchHere(jf);
        // Done before closeScope(), so a break lands on the OP_CLOSE for the loop's own variables
        // if one of them was captured.
        endLoop(contTarget, pc());
        closeScope();
    }

    void foreachStatement() {
        advance();
        expect('(');
        std::string a = expectIdentifier(), keyName, valName;
        if (accept(',')) {
            keyName = a;
            valName = expectIdentifier();
        } else {
            valName = a;
        }
        expect(TK_IN);
        openScope();
        Exp c;
        expression(c);
        expect(')');
        // Four registers in a row serve the loop: the container in creg, the iteration state in
        // creg + 1, then the key and the value.
        int creg = fs_->localTop;
        // a plain local is iterated in place: the body may reassign it, as the reference allows
        int container = c.k == EK_LOCAL ? c.reg : creg;
        toRegFree(c, creg);
        fs_->freereg = creg + 1;
        allocReg(); // iteration state
        emit(OP_LOADNULL, creg + 1, 1, 0);
        // The two hidden entries keep the container and state registers among the locals. '@' is a
        // token of its own, so a script cannot write these names.
        fs_->locals.push_back(LocalVar{Value(ss_->intern("@container")), creg, (uint32_t)pc()});
        fs_->locals.push_back(LocalVar{Value(ss_->intern("@state")), creg + 1, (uint32_t)pc()});
        fs_->localTop = fs_->freereg;
        // OP_FOREACH is given just the key register and the value goes into the next one, so a
        // register is reserved for the key even when the loop does not name one.
        int kreg = keyName.empty() ? allocReg() : declareLocal(keyName);
        if (keyName.empty()) fs_->localTop = fs_->freereg;
        int vreg = declareLocal(valName);
        (void)vreg; // always kreg + 1
        int loop = emit(OP_FOREACH, container, kreg, creg + 1);
        // The jump behind OP_FOREACH is the way out of the loop; when there is another element,
        // execution has to go on past it, into the body.
        int jexit = emitJump();
        beginLoop();
        scopedStatement();
        emitBc(OP_JMP, 0, loop - (pc() + 1));
        patchHere(jexit);
        endLoop(loop, pc());
        closeScope();
    }

    void switchStatement() {
        advance();
        Exp c;
        condition(c);
        int sreg = toAnyReg(c);
        // A subject that is a local is copied, so that assigning to the variable in a case body
        // cannot change it.
        if (sreg < fs_->localTop) {
            int t = allocReg();
            emit(OP_MOVE, t, sreg, 0);
            sreg = t;
        }
        fs_->localTop = fs_->freereg; // keep the subject alive through the bodies
        expect('{');
        beginLoop(true);
        // Two jumps are pending between cases. nextTest leaves a failed comparison for the next
        // case's test. fallIntoBody leaves the end of a body for the start of the next body,
        // behind that test, which gives the fall-through of C.
        int nextTest = -1, fallIntoBody = -1;
        while (tok_ == TK_CASE) {
            advance();
            if (nextTest >= 0) patchHere(nextTest);
            Exp v;
            // Case values are ordinary expressions, evaluated in order when the tests before them
            // have failed.
            expression(v);
            expect(':');
            int vr = toAnyReg(v);
            freeExp(v);
            int t = allocReg();
            emit(OP_EQ, t, sreg, vr);
            nextTest = emitJump(OP_JZ, t);
            fs_->freereg = fs_->localTop;
            if (fallIntoBody >= 0) patchHere(fallIntoBody);
            openScope();
            while (tok_ != TK_CASE && tok_ != TK_DEFAULT && tok_ != '}')
                listedStatement();
            closeScope();
            fallIntoBody = emitJump();
        }
        // After the last case both jumps end here: at the default body if there is one, else at
        // the end of the switch.
        if (nextTest >= 0) patchHere(nextTest);
        if (fallIntoBody >= 0) patchHere(fallIntoBody);
        if (tok_ == TK_DEFAULT) {
            advance();
            expect(':');
            openScope();
            while (tok_ != '}' && tok_ != TK_CASE && tok_ != TK_DEFAULT)
                listedStatement();
            closeScope();
        }
        expect('}');
        endLoop(pc(), pc());
        fs_->localTop = fs_->freereg = sreg < fs_->localTop ? fs_->localTop : sreg;
        fs_->localTop = fs_->freereg = localTopFromLocals();
    }
    int localTopFromLocals() { return fs_->locals.empty() ? 1 : fs_->locals.back().reg + 1; }

    void localStatement() { localStatementBody(); }
    void localStatementBody() {
        advance(); // local
        if (tok_ == TK_FUNCTION) {
            advance();
            std::string name = expectIdentifier();
            int r = allocReg();
            // The body is compiled before the name is activated, so inside the function its own
            // name does not mean this local; it resolves like any other name.
            functionBody(name, r, false);
            activateLocal(name, r);
            return;
        }
        for (;;) {
            std::string name;
            if (tok_ == TK_CONSTRUCTOR) {
                name = "constructor";
                advance();
            } else {
                name = expectIdentifier();
            }
            // The variable's register is reserved before the initializer, so the temporaries of
            // the expression lie above it and can be dropped afterwards.
            int r = allocReg();
            if (accept('=')) {
                Exp e;
                expression(e);
                toRegFree(e, r);
                fs_->freereg = r + 1;
            } else {
                emit(OP_LOADNULL, r, 1, 0);
            }
            activateLocal(name, r);
            if (!accept(',')) break;
        }
    }

    void returnStatement() {
        bool isYield = tok_ == TK_YIELD;
        advance();
        // closeFunction() marks the function as a generator because of this, and returnValue()
        // stops using tail calls.
        if (isYield) fs_->hasYield = true;
        // A newline ends the statement: an expression on the line after `return` is a statement of
        // its own.
        bool hasValue = tok_ != ';' && tok_ != '}' && tok_ != TK_EOF && !lex_.newlineBefore;
        if (!hasValue) {
            if (isYield) {
                int t = allocReg();
                emit(OP_YIELD, 0, 0, t);
            } else {
                emit(OP_RETURN, 0, 0, 0);
            }
            return;
        }
        Exp e;
        int before = pc();
        commaExpression(e);
        if (isYield) {
            int r = toAnyReg(e);
            int t = allocReg();
            emit(OP_YIELD, r, 1, t);
        } else {
            returnValue(e, before);
        }
    }
    // A value computed last by a call (since pc `before`) is returned by a tail call, also in
    // `c ? x : f()` or `a && f()`; the other paths jump past it to an ordinary return.
    // `last`: nothing follows, and code must end in a return.
    void returnValue(Exp &e, int before, bool last = false) {
        // Inside a try the frame still has a trap to remove, so the call stays an ordinary one.
        // The instruction must also lie behind `before`, or a call from an earlier statement could
        // be taken for this one.
        if (e.k == EK_REG && e.reg >= fs_->localTop && fs_->trapDepth == 0 && !fs_->hasYield &&
            pc() > before && proto()->code.back().op == OP_CALL &&
            proto()->code.back().a == e.reg) {
            proto()->code.back().op = OP_TAILCALL;
            // In `c ? x : f()` the branch with x jumps to this point with its value in the same
            // register, and needs a return of its own.
            if (fs_->lastTarget == pc() || last) emit(OP_RETURN, e.reg, 1, 0);
            return;
        }
        emit(OP_RETURN, toAnyReg(e), 1, 0);
    }

    // function name[::name...](...) {...}  creates a slot in this (or the named table)
    void functionStatement() {
        advance();
        Exp target;
        std::string name = expectIdentifier();
        target.k = EK_ENV;
        target.key = stringConst(name);
        int objReg = -1;
        // Only the names before the last one are read. For `a::b::c`, a is loaded and b fetched
        // from it, while c stays the key of the new slot in that object.
        while (tok_ == TK_DOUBLE_COLON) {
            advance();
            int r = toNextReg(target);
            objReg = r;
            name = expectIdentifier();
            target = Exp();
            target.k = EK_FIELD;
            target.reg = r;
            target.key = stringConst(name);
            target.keyK = true;
        }
        int fr = allocReg();
        functionBody(name, fr, false);
        int keyReg = allocReg();
        emitBc(OP_LOADK, keyReg, stringConst(name));
        // Without `::` the slot goes into register 0, the current `this`.
        emit(OP_NEWSLOT, objReg >= 0 ? objReg : 0, keyReg, fr);
    }

    // class <target> {...}: the target is a unary expression naming a slot (a global, a.b, ::G,
    // t[k])
    void classStatement() {
        advance();
        Exp target;
        unaryExpression(target);
        // A class statement creates a slot in an object, and variables kept in registers or
        // captured by closures are no such slots.
        if (target.k == EK_LOCAL || target.k == EK_OUTER)
            error("cannot create a class in a local with the syntax(class <local>)");
        if (target.k != EK_ENV && target.k != EK_FIELD) error("invalid class name");
        int cr = allocReg();
        classBody(cr);
        int obj = target.k == EK_ENV ? 0 : target.reg, key = target.key;
        // OP_NEWSLOT takes its key from a register, so a constant name is loaded first; a computed
        // key, as in t[k], is in one already.
        if (target.k == EK_ENV || target.keyK) {
            key = allocReg();
            emitBc(OP_LOADK, key, target.key);
        }
        emit(OP_NEWSLOT, obj, key, cr);
    }

    void enumStatement() {
        advance();
        std::string name = expectIdentifier();
        Value table(NewTable(ss_));
        expect('{');
        SQInteger counter = 0;
        while (tok_ != '}') {
            std::string member = expectIdentifier();
            Value val;
            if (accept('=')) {
                val = scalarConstant();
            } else {
                // The counter moves only for members without a value: `enum E { a, b = 10, c }`
                // gives a 0, b 10 and c 1.
                val = Value::Int(counter++);
            }
            table.table()->set(Value(ss_->intern(member)), val);
            accept(',');
        }
        expect('}');
        // The enum lives in the constant table of the shared state. It is entered while compiling,
        // so it holds for the source that follows and for later compiles with the same state.
        constTable()->set(Value(ss_->intern(name)), table);
    }
    Table *constTable() { return ss_->constTable.table(); }
    Value scalarConstant() {
        Value v;
        if (accept('-')) {
            // Negated as an unsigned number, because negating the smallest integer as a signed one
            // would overflow.
            if (tok_ == TK_INTEGER)
                v = Value::Int((SQInteger)(0u - (uint32_t)lex_.ivalue));
            else if (tok_ == TK_FLOAT)
                v = Value::Float(-lex_.fvalue);
            else
                error("scalar expected : integer, float");
            advance();
            return v;
        }
        switch (tok_) {
        case TK_INTEGER: v = Value::Int(lex_.ivalue); break;
        case TK_FLOAT: v = Value::Float(lex_.fvalue); break;
        case TK_STRING_LITERAL: v = Value(ss_->intern(lex_.svalue)); break;
        case TK_TRUE:
        case TK_FALSE: v = Value::Bool(tok_ == TK_TRUE); break;
        default: error("scalar expected : integer, float, or string");
        }
        advance();
        return v;
    }
    void constStatement() {
        advance();
        std::string name = expectIdentifier();
        expect('=');
        Value v = scalarConstant();
        constTable()->set(Value(ss_->intern(name)), v);
    }

    void tryStatement() {
        advance();
        // The error value is to arrive in the first free register. The catch variable declared
        // below gets this same register, since the try body's scope has been closed by then.
        int catchReg = fs_->localTop;
        int trap = emitJump(OP_PUSHTRAP, catchReg);
        fs_->trapDepth++;
        scopedStatement();
        // The handler runs with the trap already gone, so the depth drops before the catch part is
        // compiled. OP_POPTRAP serves the path on which nothing was thrown.
        fs_->trapDepth--;
        emit(OP_POPTRAP, 0, 1, 0);
        int jend = emitJump();
        patchHere(trap);
        expect(TK_CATCH);
        expect('(');
        std::string name = expectIdentifier();
        expect(')');
        openScope();
        int r = declareLocal(name);
        (void)r;
        statement();
        closeScope();
        patchHere(jend);
    }

    // ---- functions ----
    // Compiles parameters and body; the closure lands in register `dest` of the current function.
    void functionBody(const std::string &name, int dest, bool lambda) {
        FuncState *parent = fs_;
        FuncState fs;
        openFunction(fs, parent);
        fs.proto->name = name.empty() ? Value() : Value(ss_->intern(name));
        fs.proto->nparams = 1;
        fs.proto->paramNames.push_back(Value(ss_->intern("this")));
        expect('(');
        std::vector<int> defaultRegs;
        while (tok_ != ')') {
            if (tok_ == TK_VARPARAMS) {
                if (!defaultRegs.empty())
                    error("function with default parameters cannot have variable number of "
                          "parameters");
                advance();
                // Later parameters are not possible after `...`; vargv takes the next register but
                // is not counted as a parameter, as in compileMain().
                fs.proto->varargs = true;
                declareParam("vargv");
                fs.proto->nparams--; // vargv is not a parameter
                fs.proto->paramNames.pop_back();
                if (tok_ != ')') expected(')');
                break;
            }
            std::string pname = expectIdentifier();
            declareParam(pname);
            if (accept('=')) {
                // A default value belongs to the code that creates the closure, so it is compiled
                // into the parent: names in it resolve there. fs_ goes back to the new function
                // right after.
                fs_ = parent;
                Exp d;
                expression(d);
                int r = allocReg();
                toReg(d, r);
                // keep default values in consecutive parent registers
                defaultRegs.push_back(r);
                // The registers of the defaults stay taken in the parent until OP_CLOSURE has been
                // emitted; callers reset freereg afterwards.
                fs_ = &fs;
            } else if (!defaultRegs.empty()) {
                // Once one parameter has a default, those after it need one too.
                expected('=');
            }
            if (tok_ == ',')
                advance();
            else if (tok_ != ')')
                error("expected '" + tokName(')') + "' or '" + tokName(',') + "'");
        }
        expect(')');
        for (int r : defaultRegs)
            fs.proto->defaultParamRegs.push_back((uint32_t)r);
        // The call event reports the function's first line: the line a lambda's expression ends
        // on, the line of the body's '{' (with debug information, of its first statement).
        if (lambda) {
            Exp e;
            expression(e);
            proto()->lines.insert(proto()->lines.begin(), LineInfo{0, lex_.prevLine});
            // With `last` set, an OP_RETURN follows even a tail call, as a lambda has no closing
            // return of its own.
            returnValue(e, 0, true);
        } else if (tok_ == '{') {
            int braceLine = lex_.line;
            advance();
            firstLine(debug_ && tok_ != '}' ? lex_.line : braceLine);
            if (tok_ == '}') debugLine(braceLine);
            while (tok_ != '}' && tok_ != TK_CASE && tok_ != TK_DEFAULT)
                listedStatement();
            // Read before expect() moves on to the token after the brace, which may be on a later
            // line.
            int closeLine = lex_.line;
            expect('}');
            debugLine(closeLine);
            emitAt(closeLine, OP_RETURN, 0, 0, 0);
        } else {
            firstLine(lex_.line);
            statement();
            emit(OP_RETURN, 0, 0, 0);
        }
        closeFunction();
        int idx = (int)parent->proto->children.size();
        parent->proto->children.push_back(fs.proto); // takes the reference once it is in
        fs.proto = nullptr;
        // closeFunction() has made the parent current again, so this goes into the parent's code.
        // idx is the position in the parent's children.
        emitBc(OP_CLOSURE, dest, idx);
    }

    // ---- classes ----
    void classBody(int dest) {
        // kNoReg in an operand stands for an absent base class or attribute table.
        int baseReg = kNoReg, attrReg = kNoReg;
        if (accept(TK_EXTENDS)) {
            Exp b;
            expression(b);
            baseReg = toNextReg(b);
        }
        if (tok_ == TK_ATTR_OPEN) {
            advance();
            attrReg = allocReg();
            tableConstructor(attrReg, TK_ATTR_CLOSE);
        }
        expect('{');
        // The class object comes first and members are added one by one, so member expressions are
        // evaluated in source order after the base and the class attributes.
        emit(OP_CLASS, dest, baseReg, attrReg);
        int mark = fs_->freereg;
        while (tok_ != '}') {
            int memberAttrs = kNoReg;
            if (tok_ == TK_ATTR_OPEN) {
                advance();
                memberAttrs = allocReg();
                tableConstructor(memberAttrs, TK_ATTR_CLOSE);
            }
            bool isStatic = false;
            if (tok_ == TK_STATIC) {
                isStatic = true;
                advance();
            }
            int kr, vr;
            slot(true, kr, vr);
            emit(OP_NEWMEMBER, dest, kr, vr);
            // Carries the two operands that do not fit into OP_NEWMEMBER, so nothing may be
            // emitted between the two.
            emit(OP_EXTRA, memberAttrs, isStatic ? 1 : 0, 0);
            fs_->freereg = mark;
            if (tok_ == ';') advance();
        }
        expect('}');
    }

    // One slot of a class body or a table: `function name(...) {}`, `[key] = value`,
    // `name = value`, and `constructor(...) {}` in classes or `"key": value` in tables.
    // The key lands in a new register kr and the value in the one after it, vr.
    void slot(bool inClass, int &kr, int &vr) {
        kr = allocReg();
        std::string name;
        bool isFunction = false;
        if (tok_ == TK_FUNCTION) {
            advance();
            name = expectIdentifier();
            isFunction = true;
        } else if (tok_ == TK_CONSTRUCTOR) {
            advance();
            name = "constructor";
            isFunction = true;
        } else if (tok_ == '[') {
            advance();
            Exp k;
            commaExpression(k);
            toRegFree(k, kr);
            // Drops the temporaries of the key expression, so that the value's register is kr + 1.
            fs_->freereg = kr + 1;
            expect(']');
            expect('=');
        } else if (!inClass && tok_ == TK_STRING_LITERAL) {
            emitBc(OP_LOADK, kr, stringConst(lex_.svalue));
            advance();
            expect(':');
        } else {
            name = expectIdentifier();
            expect('=');
        }
        // An empty name means that the key has been loaded above, by the bracket or string form.
        if (!name.empty()) emitBc(OP_LOADK, kr, stringConst(name));
        vr = allocReg();
        if (isFunction) {
            functionBody(name, vr, false);
            return;
        }
        Exp v;
        expression(v);
        toRegFree(v, vr);
    }

    // { key = value, ... } into register r; `closer` ends it ('}' or '/>')
    void tableConstructor(int r, int closer) {
        // The number of entries is unknown here, so the size operand is filled in at the end. The
        // instruction is kept as an index because the code vector may move while it grows.
        int at = emit(OP_NEWTABLE, r, 0, 0);
        int count = 0;
        int mark = fs_->freereg;
        while (tok_ != closer) {
            int kr, vr;
            slot(false, kr, vr);
            emit(OP_NEWSLOT, r, kr, vr);
            ++count;
            fs_->freereg = mark;
            if (tok_ == ',') advance();
        }
        advance();
        // b has 16 bits, so larger counts are cut to 65535. Duplicate keys are counted too: it is
        // the number of slots written in the source.
        proto()->code[at].b = (uint16_t)(count > 65535 ? 65535 : count);
    }

    // ---- expressions ----
    void expression(Exp &e) {
        DepthGuard g(this);
        // The left side is parsed first as an ordinary value; because places stay unread, it can
        // still become a target. The right side is a full expression() again, so `a = b = 1`
        // groups from the right.
        ternary(e);
        int op = tok_;
        switch (op) {
        case '=':
        case TK_NEWSLOT:
        case TK_PLUSEQ:
        case TK_MINUSEQ:
        case TK_MULEQ:
        case TK_DIVEQ:
        case TK_MODEQ: assignment(e, op); break;
        default: break;
        }
    }

    void assignment(Exp &e, int op) {
        if (e.ofOuter) error("cannot evaluate unary operator");
        if (e.valueOnly || e.fromBase) error("can't assign expression");
        switch (e.k) {
        case EK_LOCAL:
        case EK_OUTER:
        case EK_FIELD:
        case EK_ENV: break;
        case EK_BASE: error("'base' cannot be modified");
        default: error("can't assign expression");
        }
        advance();
        Exp rhs;
        expression(rhs);
        if (op == TK_NEWSLOT && (e.k == EK_LOCAL || e.k == EK_OUTER))
            error("can't 'create' a local slot");
        if (op == TK_NEWSLOT) {
            // For a plain name the slot is created in `this`, register 0.
            int objReg = e.k == EK_ENV ? 0 : e.reg;
            int keyReg = e.keyK || e.k == EK_ENV ? -1 : e.key;
            int vr = toAnyReg(rhs);
            if (keyReg < 0) {
                keyReg = allocReg();
                emitBc(OP_LOADK, keyReg, e.key);
            }
            emit(OP_NEWSLOT, objReg, keyReg, vr);
            e = Exp();
            e.k = EK_REG;
            e.reg = vr;
            return;
        }
        if (op != '=') {
            int arith = op == TK_PLUSEQ    ? OP_ADD
                        : op == TK_MINUSEQ ? OP_SUB
                        : op == TK_MULEQ   ? OP_MUL
                        : op == TK_DIVEQ   ? OP_DIV
                                           : OP_MOD;
            // The old value is loaded after the right side has been compiled: in `a.b += f()` the
            // field is read when f has returned. e itself is kept, as store() needs the place
            // again.
            Exp cur = e;
            int cr;
            if (e.k == EK_LOCAL) {
                cr = e.reg;
            } else {
                cr = allocReg();
                Exp tmp = cur;
                toReg(tmp, cr);
            }
            int vr = toAnyReg(rhs);
            // A local is updated in place: for `x += y` the sum goes straight into x's register,
            // and store() then has nothing left to move.
            int t = e.k == EK_LOCAL ? e.reg : allocReg();
            emit(arith, t, cr, vr);
            rhs = Exp();
            rhs.k = EK_REG;
            rhs.reg = t;
        }
        store(e, rhs);
    }

    // e = value; leaves the stored value as the expression
    void store(Exp &e, Exp &val) {
        switch (e.k) {
        case EK_LOCAL: {
            int r = e.reg;
            toRegFree(val, r);
            e = Exp();
            e.k = EK_REG;
            e.reg = r;
            // a local assigned is still that local's register
            e.k = EK_LOCAL;
            return;
        }
        case EK_OUTER: {
            int r = toAnyReg(val);
            emit(OP_SETOUTER, e.key, r, 0);
            e = Exp();
            e.k = EK_REG;
            // r can be the register of a local, as after `t.a = x`. That is harmless for later
            // frees, since freeReg() leaves registers below localTop alone.
            e.reg = r;
            return;
        }
        case EK_FIELD: {
            int r = toAnyReg(val);
            emit(e.keyK ? OP_SETK : OP_SET, e.reg, e.key, r);
            e = Exp();
            e.k = EK_REG;
            e.reg = r;
            return;
        }
        case EK_ENV: {
            int r = toAnyReg(val);
            emit(OP_SETK, 0, e.key, r);
            e = Exp();
            e.k = EK_REG;
            e.reg = r;
            return;
        }
        default: error("can't assign expression");
        }
    }

    void ternary(Exp &e) {
        logicalOr(e);
        if (tok_ != '?') return;
        advance();
        int jf = jumpIfFalse(e);
        // Both branches must leave their value in the same register, so it is taken after the
        // condition has been freed and before either branch is compiled.
        int t = allocReg();
        Exp a;
        expression(a);
        toRegFree(a, t);
        fs_->freereg = t + 1;
        int jend = emitJump();
        expect(':');
        patchHere(jf);
        Exp b;
        expression(b);
        toRegFree(b, t);
        fs_->freereg = t + 1;
        // Also marks this pc as a jump target, which stops retargetLast() from redirecting the
        // second branch alone.
        patchHere(jend);
        e = Exp();
        e.k = EK_REG;
        e.reg = t;
    }

    void logicalOr(Exp &e) {
        logicalAnd(e);
        while (tok_ == TK_OR) {
            advance();
            int t = resultReg(e);
            // The result is the deciding operand itself, not a bool: `0 || 5` gives 5. If the left
            // value is true, it is already in t and the right side is skipped.
            int j = emitJump(OP_JNZ, t);
            Exp r;
            logicalAnd(r);
            toRegFree(r, t);
            fs_->freereg = t + 1;
            patchHere(j);
            e = Exp();
            e.k = EK_REG;
            e.reg = t;
        }
    }
    int resultReg(Exp &e) {
        // The right operand is going to overwrite this register, so a local is copied into a
        // temporary instead of being used directly.
        if (e.k == EK_REG && e.reg >= fs_->localTop) return e.reg;
        return toNextReg(e);
    }
    void logicalAnd(Exp &e) {
        bitOr(e);
        for (;;) {
            if (tok_ == TK_AND) {
                advance();
                int t = resultReg(e);
                int j = emitJump(OP_JZ, t);
                Exp r;
                bitOr(r);
                toRegFree(r, t);
                fs_->freereg = t + 1;
                patchHere(j);
                e = Exp();
                e.k = EK_REG;
                e.reg = t;
            } else {
                return;
            }
        }
    }
    void binaryWith(Exp &e, int op, size_t next) {
        // The left operand is loaded before the right one is parsed, so its read also happens
        // first at run time.
        int l = toAnyReg(e);
        Exp r;
        binaryLevel(r, next);
        const OpCode imm = OpVariant((OpCode)op, Opnd::Num);
        // A small integer goes into the instruction: `x + 5` becomes one instruction with 5 in c.
        // The range is -32768 to 32767, and -1 is stored as 65535. OP_COUNT means the operator has
        // no such form.
        if (imm != OP_COUNT && r.k == EK_INT && r.ival >= INT16_MIN && r.ival <= INT16_MAX) {
            freeExp(e);
            int t = allocReg();
            emit(imm, t, l, (uint16_t)(int16_t)r.ival);
            e = Exp();
            e.k = EK_REG;
            e.reg = t;
            return;
        }
        // Integers too wide for c, such as 40000, go through the constants. Near the index limit
        // the general form with a register is used instead.
        if (imm != OP_COUNT && r.k == EK_INT && proto()->consts.size() < 65000) {
            int k = constIndex(Value::Int(r.ival));
            freeExp(e);
            int t = allocReg();
            emit(OpVariant((OpCode)op, Opnd::KInt), t, l, (uint16_t)k);
            e = Exp();
            e.k = EK_REG;
            e.reg = t;
            return;
        }
        int rr = toAnyReg(r);
        // Right before left, the reverse of how they were taken, so that the result can reuse the
        // lowest of them.
        freeExp(r);
        freeExp(e);
        int t = allocReg();
        emit(op, t, l, rr);
        e = Exp();
        e.k = EK_REG;
        e.reg = t;
    }
    // The binary operators from loosest to tightest; each level's operands are the next level.
    struct BinaryOp {
        int token;
        int op;
    };
    static const std::vector<std::vector<BinaryOp>> &binaryLevels() {
        static const std::vector<std::vector<BinaryOp>> levels = {
            {{'|', OP_BOR}},
            {{'^', OP_BXOR}},
            {{'&', OP_BAND}},
            {{TK_EQ, OP_EQ}, {TK_NE, OP_NE}, {TK_3WAYCMP, OP_CMP3}},
            {{'<', OP_LT},
             {'>', OP_GT},
             {TK_LE, OP_LE},
             {TK_GE, OP_GE},
             {TK_IN, OP_IN},
             {TK_INSTANCEOF, OP_INSTANCEOF}},
            {{TK_SHIFTL, OP_SHL}, {TK_SHIFTR, OP_SHR}, {TK_USHIFTR, OP_USHR}},
            {{'+', OP_ADD}, {'-', OP_SUB}},
            {{'*', OP_MUL}, {'/', OP_DIV}, {'%', OP_MOD}},
        };
        return levels;
    }
    // Parses operators of one level, with operands from the next tighter one. In `1 + 2 * 3` the
    // right operand of '+' is read at the level of '*', which takes in the whole product. The loop
    // groups from the left: `8 - 3 - 2` is 3.
    void binaryLevel(Exp &e, size_t level) {
        const auto &levels = binaryLevels();
        if (level == levels.size()) {
            unaryExpression(e);
            return;
        }
        binaryLevel(e, level + 1);
        for (;;) {
            int op = -1;
            for (const BinaryOp &b : levels[level])
                if (b.token == tok_) op = b.op;
            if (op < 0) return;
            advance();
            binaryWith(e, op, level + 1);
        }
    }
    void bitOr(Exp &e) { binaryLevel(e, 0); }

    void unaryOp(Exp &e, int op) {
        advance();
        unaryExpression(e);
        // Noted before toAnyReg() turns the outer variable into a register; assignment() uses it
        // to choose its error message.
        bool outer = e.k == EK_OUTER;
        int r = toAnyReg(e);
        freeExp(e);
        int t = allocReg();
        emit(op, t, r, 0);
        e = Exp();
        e.k = EK_REG;
        e.reg = t;
        e.ofOuter = outer;
    }

    void unaryExpression(Exp &e) {
        DepthGuard g(this);
        switch (tok_) {
        case '-': {
            advance();
            unaryExpression(e);
            // Negative literals are folded here, so `x + -5` still gets the immediate form. The
            // unsigned step lets the smallest integer wrap around instead of overflowing.
            if (e.k == EK_INT) {
                e.ival = (SQInteger)(0u - (uint32_t)e.ival);
                return;
            }
            if (e.k == EK_FLOAT) {
                e.fval = -e.fval;
                return;
            }
            bool outer = e.k == EK_OUTER;
            int r = toAnyReg(e);
            freeExp(e);
            int t = allocReg();
            emit(OP_NEG, t, r, 0);
            e = Exp();
            e.k = EK_REG;
            e.reg = t;
            e.ofOuter = outer;
            return;
        }
        case '!': unaryOp(e, OP_NOT); return;
        case '~': unaryOp(e, OP_BNOT); return;
        case TK_TYPEOF: unaryOp(e, OP_TYPEOF); return;
        case TK_CLONE: unaryOp(e, OP_CLONE); return;
        case TK_RESUME: unaryOp(e, OP_RESUME); return;
        case TK_PLUSPLUS:
        case TK_MINUSMINUS: {
            int delta = tok_ == TK_PLUSPLUS ? 1 : -1;
            advance();
            unaryExpression(e);
            prefixIncrement(e, delta);
            return;
        }
        case TK_DELETE: {
            advance();
            unaryExpression(e);
            if (e.k == EK_LOCAL || e.k == EK_OUTER) error("cannot delete an (outer) local");
            if ((e.k != EK_FIELD && e.k != EK_ENV) || e.fromBase)
                error("can't delete an expression");
            int obj = e.k == EK_ENV ? 0 : e.reg;
            int key;
            // Like OP_NEWSLOT, OP_DELETE wants its key in a register, so constant names are loaded
            // first.
            if (e.k == EK_ENV || e.keyK) {
                key = allocReg();
                emitBc(OP_LOADK, key, e.key);
            } else {
                key = e.key;
            }
            int t = allocReg();
            emit(OP_DELETE, t, obj, key);
            e = Exp();
            e.k = EK_REG;
            e.reg = t;
            return;
        }
        default: postfixExpression(e);
        }
    }

    void checkIncrementable(Exp &e) {
        if (e.k == EK_BASE) error("'base' cannot be modified");
        if (e.valueOnly || e.fromBase ||
            (e.k != EK_LOCAL && e.k != EK_OUTER && e.k != EK_FIELD && e.k != EK_ENV))
            error("can't '++' or '--' an expression");
    }
    void prefixIncrement(Exp &e, int delta) {
        checkIncrementable(e);
        if (e.k == EK_LOCAL) {
            emit(OP_ADDI, e.reg, e.reg, (uint16_t)(int16_t)delta);
            // The value is the local's own register. The flag keeps `++x` from being assigned to
            // or incremented again.
            e.valueOnly = true;
            return;
        }
        // toReg() rewrites the Exp it is given, so a copy is loaded and e remains the place to
        // store to.
        Exp cur = e;
        int t = allocReg();
        toReg(cur, t);
        emit(OP_ADDI, t, t, (uint16_t)(int16_t)delta);
        Exp v;
        v.k = EK_REG;
        v.reg = t;
        store(e, v);
    }
    void postfixIncrement(Exp &e, int delta) {
        checkIncrementable(e);
        if (e.k == EK_LOCAL) {
            // The old value is saved before the variable changes. dropUnusedCopy() relies on
            // exactly this order, MOVE directly followed by ADDI.
            int t = allocReg();
            emit(OP_MOVE, t, e.reg, 0);
            emit(OP_ADDI, e.reg, e.reg, (uint16_t)(int16_t)delta);
            e = Exp();
            e.k = EK_REG;
            e.reg = t;
            return;
        }
        Exp cur = e;
        int old = allocReg();
        toReg(cur, old);
        // The new value gets a register of its own because `old` is the result of the expression.
        int t = allocReg();
        emit(OP_ADDI, t, old, (uint16_t)(int16_t)delta);
        Exp v;
        v.k = EK_REG;
        v.reg = t;
        store(e, v);
        e = Exp();
        e.k = EK_REG;
        e.reg = old;
    }

    void postfixExpression(Exp &e) {
        primary(e);
        for (;;) {
            switch (tok_) {
            case '.': {
                advance();
                std::string name;
                if (tok_ == TK_CONSTRUCTOR) {
                    name = "constructor";
                    advance();
                } else {
                    name = expectIdentifier();
                }
                // Must be read before toAnyReg(), which turns `base` into an ordinary register.
                bool fromBase = e.k == EK_BASE;
                int r = toAnyReg(e);
                e = Exp();
                // The field is not fetched yet: what follows decides whether it is read, assigned,
                // called or deleted.
                e.k = EK_FIELD;
                e.reg = r;
                e.key = stringConst(name);
                e.keyK = true;
                e.fromBase = fromBase;
                break;
            }
            case '[': {
                if (lex_.newlineBefore)
                    error("cannot break deref/or comma needed after [exp]=exp slot declaration");
                advance();
                bool fromBase = e.k == EK_BASE;
                int r = toAnyReg(e);
                Exp k;
                expression(k);
                expect(']');
                int kr = toAnyReg(k);
                e = Exp();
                e.k = EK_FIELD;
                e.reg = r;
                e.key = kr;
                e.keyK = false;
                e.fromBase = fromBase;
                break;
            }
            case '(': call(e); break;
            case TK_PLUSPLUS:
            case TK_MINUSMINUS:
                // On a new line the operator belongs to the next statement, as a prefix.
                if (lex_.newlineBefore) return;
                {
                    int delta = tok_ == TK_PLUSPLUS ? 1 : -1;
                    advance();
                    postfixIncrement(e, delta);
                }
                return;
            default: return;
            }
        }
    }

    void call(Exp &fn) {
        // The callee goes into a new register f, `this` into f + 1 and the arguments behind it
        // without gaps. fn keeps its old kind and registers, which lowestFree() needs later.
        int base = fs_->freereg;
        int f = allocReg();
        int self = allocReg();
        switch (fn.k) {
        case EK_FIELD:
            // A method gets the object it was found in as `this`. A member of `base` gets the
            // current `this`, so the inherited method works on the same object.
            emit(OP_MOVE, self, fn.fromBase ? 0 : fn.reg, 0);
            emit(fn.keyK ? OP_GETK : OP_GET, f, fn.reg, fn.key);
            break;
        case EK_BASE:
            emit(OP_BASE, f, 0, 0);
            emit(OP_MOVE, self, 0, 0);
            break;
        default: {
            Exp tmp = fn;
            toReg(tmp, f);
            emit(OP_MOVE, self, 0, 0);
            break;
        }
        }
        advance(); // (
        // Counts `this`: `g(1, 2)` makes a call with 3.
        int nargs = 1;
        while (tok_ != ')') {
            Exp a;
            expression(a);
            // arguments must be contiguous, whatever temporaries the expression left behind
            int r = self + nargs;
            toRegFree(a, r);
            fs_->freereg = r + 1;
            if ((uint32_t)fs_->freereg > proto()->stackSize) proto()->stackSize = fs_->freereg;
            ++nargs;
            if (tok_ == ',') {
                advance();
                if (tok_ == ')') error("expression expected, found ')'");
            }
        }
        advance();
        // The result replaces the lowest temporary the callee used, so chains do not climb: in
        // `x().y()` with x()'s result in 4, the second call is set up from 5 on and its result
        // goes back to 4.
        int target = lowestFree(fn, base);
        emit(OP_CALL, target, f, nargs);
        fs_->freereg = target + 1;
        if ((uint32_t)fs_->freereg > proto()->stackSize) proto()->stackSize = fs_->freereg;
        fn = Exp();
        fn.k = EK_REG;
        fn.reg = target;
        fn.isCall = true;
        if (tok_ == '{') {
            callSlots(target);
            fn.isCall = false;
        }
    }
    // f(args) { name = value, [key] = value ... } assigns existing slots of the call's result
    void callSlots(int obj) {
        advance();
        while (tok_ != '}') {
            Exp target;
            target.k = EK_FIELD;
            target.reg = obj;
            if (accept('[')) {
                Exp k;
                commaExpression(k);
                expect(']');
                target.key = toAnyReg(k);
            } else {
                target.key = stringConst(expectIdentifier());
                target.keyK = true;
            }
            expect('=');
            Exp v;
            expression(v);
            store(target, v);
            // obj stays taken throughout, since the call's result is also the value of the whole
            // expression.
            fs_->freereg = obj + 1;
            if (tok_ == ',') advance();
        }
        advance();
    }
    int lowestFree(const Exp &fn, int base) {
        int low = base;
        if (fn.k == EK_FIELD) {
            // Registers of locals are left out, because the result would overwrite a variable.
            if (fn.reg >= fs_->localTop && fn.reg < low) low = fn.reg;
            if (!fn.keyK && fn.key >= fs_->localTop && fn.key < low) low = fn.key;
        } else if (fn.k == EK_REG && fn.reg >= fs_->localTop && fn.reg < low) {
            low = fn.reg;
        }
        return low;
    }

    // An enum is not a value: only its members are.
    void enumMember(const std::string &enumName, Exp &e) {
        if (tok_ != '.') expected('.');
        advance();
        std::string name = expectIdentifier();
        // The member is replaced by its value while compiling, so an unknown one is a compile
        // error.
        Value *p = e.cval.table()->get(Value(ss_->intern(name)));
        if (!p) error("invalid constant [" + enumName + "." + name + "]");
        Value c = *p;
        e = Exp();
        setConstExp(e, c);
    }
    void primary(Exp &e) {
        switch (tok_) {
        case TK_INTEGER:
            e.k = EK_INT;
            e.ival = lex_.ivalue;
            advance();
            return;
        case TK_FLOAT:
            e.k = EK_FLOAT;
            e.fval = lex_.fvalue;
            advance();
            return;
        case TK_STRING_LITERAL:
            e.k = EK_CONST;
            e.cval = Value(ss_->intern(lex_.svalue));
            advance();
            return;
        case TK_NULL:
            e.k = EK_NULL;
            advance();
            return;
        case TK_TRUE:
        case TK_FALSE:
            e.k = EK_BOOL;
            e.ival = tok_ == TK_TRUE;
            advance();
            return;
        case TK___LINE__:
            e.k = EK_INT;
            e.ival = lex_.line;
            advance();
            return;
        case TK___FILE__:
            e.k = EK_CONST;
            e.cval = Value(ss_->intern(source_));
            advance();
            return;
        case TK_THIS:
            e.k = EK_LOCAL;
            e.reg = 0;
            advance();
            return;
        case TK_BASE:
            e.k = EK_BASE;
            advance();
            return;
        case TK_IDENTIFIER: {
            std::string name = lex_.svalue;
            advance();
            resolveName(name, e);
            // A constant that is a table must be an enum, whose name has to be followed by '.' and
            // a member.
            if (e.k == EK_CONST && e.cval.tag() == TAG_TABLE) enumMember(name, e);
            return;
        }
        case TK_CONSTRUCTOR: {
            advance();
            resolveName("constructor", e);
            return;
        }
        case TK_DOUBLE_COLON: {
            advance();
            int r = allocReg();
            emit(OP_LOADROOT, r, 0, 0);
            std::string name = expectIdentifier();
            // `::name` is an ordinary field of the root table, so it can be assigned, called and
            // deleted like one.
            e.k = EK_FIELD;
            e.reg = r;
            e.key = stringConst(name);
            e.keyK = true;
            return;
        }
        case '(': {
            advance();
            commaExpression(e);
            expect(')');
            bool wasCall = e.isCall;
            // Loading the value makes it lose its place: `(a.b) = 1` is refused, and `(a.b)()`
            // calls the function with the current `this` instead of a. A local keeps its register
            // and is marked valueOnly instead.
            if (e.k == EK_FIELD || e.k == EK_ENV || e.k == EK_OUTER) toNextReg(e);
            e.isCall = wasCall;
            e.valueOnly = e.k == EK_LOCAL;
            return;
        }
        case '[': {
            advance();
            int r = allocReg();
            int at = emit(OP_NEWARRAY, r, 0, 0);
            int n = 0;
            while (tok_ != ']') {
                Exp v;
                expression(v);
                int vr = toAnyReg(v);
                emit(OP_APPEND, r, vr, 0);
                freeExp(v);
                fs_->freereg = r + 1;
                ++n;
                if (tok_ == ',') advance();
            }
            advance();
            // Filled in afterwards, as in tableConstructor(), and likewise cut to 16 bits.
            proto()->code[at].b = (uint16_t)(n > 65535 ? 65535 : n);
            e.k = EK_REG;
            e.reg = r;
            return;
        }
        case '{': {
            advance();
            int r = allocReg();
            tableConstructor(r, '}');
            e.k = EK_REG;
            e.reg = r;
            return;
        }
        case TK_FUNCTION:
        case '@': {
            bool lambda = tok_ == '@';
            advance();
            // The closure's register is taken first, below those of the environment and the
            // default values, so that everything above it can be dropped at the end.
            int r = allocReg();
            // function[env](...): the closure is bound to env, evaluated first
            int env = -1;
            if (accept('[')) {
                Exp en;
                expression(en);
                expect(']');
                env = allocReg();
                toRegFree(en, env);
                fs_->freereg = env + 1;
            }
            functionBody("", r, lambda);
            if (env >= 0) emit(OP_BINDENV, r, env, 0);
            fs_->freereg = r + 1;
            e.k = EK_REG;
            e.reg = r;
            return;
        }
        case TK_CLASS: {
            advance();
            int r = allocReg();
            classBody(r);
            e.k = EK_REG;
            e.reg = r;
            return;
        }
        case TK_RAWCALL: {
            // rawcall(f, this, args...)
            advance();
            if (tok_ != '(') expected('(');
            advance();
            int f = allocReg();
            Exp fe;
            expression(fe);
            toRegFree(fe, f);
            fs_->freereg = f + 1;
            expect(',');
            int self = allocReg();
            Exp te;
            expression(te);
            toRegFree(te, self);
            fs_->freereg = self + 1;
            int nargs = 1;
            while (tok_ == ',') {
                advance();
                Exp a;
                expression(a);
                int r = self + nargs;
                toRegFree(a, r);
                fs_->freereg = r + 1;
                if ((uint32_t)fs_->freereg > proto()->stackSize) proto()->stackSize = fs_->freereg;
                ++nargs;
            }
            expect(')');
            // The same layout as in call(), except that `this` is the second argument written in
            // the source. The result takes the place of the function.
            emit(OP_CALL, f, f, nargs);
            fs_->freereg = f + 1;
            e.k = EK_REG;
            e.reg = f;
            e.isCall = true;
            return;
        }
        case TK_LOCAL:
        case TK_IF:
        default: error("expression expected");
        }
    }
};

} // namespace

CompileResult Compile(SQVM *v, SQLEXREADFUNC read, SQUserPointer up, const char *sourceName,
                      bool debugInfo) {
    CompileResult res;
    // Declared outside the try so that the handler can still ask it for the position. It stays
    // empty if the constructor itself raised the error.
    std::unique_ptr<Compiler> c;
    try {
        c = std::make_unique<Compiler>(v, read, up, sourceName, debugInfo);
        // On success the caller receives the prototype together with the reference openFunction()
        // took. On an error the FuncState destructors have released the unfinished prototypes, and
        // res.proto stays null.
        res.proto = c->compileMain();
    } catch (CompileError &e) {
        res.error = e.message;
        if (c) {
            res.line = c->line();
            res.column = c->column();
        }
        res.proto = nullptr;
    }
    return res;
}

} // namespace sq
