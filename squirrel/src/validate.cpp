// Static checks of untrusted bytecode; see validate.h.
#include "validate.h"

#include "opcodes.h"

namespace sq {

namespace {

// A new row is checked as it compiles: the checks below rely on these shapes.
constexpr bool RowsAreCoherent() {
    for (const OpInfo &o : kOpInfo) {
        // Wide marks c as the upper part of a 32-bit operand in b, so it can stand only in c.
        if (o.a == Opnd::Wide || o.b == Opnd::Wide) return false;
        // only these can be 32 bits wide
        if (o.c == Opnd::Wide && o.b != Opnd::K && o.b != Opnd::Num && o.b != Opnd::Jump &&
            o.b != Opnd::Child)
            return false;
        // kinds sized by another operand need that operand to be a count
        if ((o.a == Opnd::Value || o.a == Opnd::Nulls) && o.b != Opnd::Num) return false;
        // regOperand adds c to a Call operand to find how far the call reaches, so c must be a
        // plain count.
        if (o.b == Opnd::Call && o.c != Opnd::Num) return false;
        if (o.writes != Writes::No && o.a != Opnd::Reg && o.a != Opnd::Nulls) return false;
        // OP_COUNT means no base. A base row must have no base itself, so one step reaches it, and
        // may differ from this row in c but not in a, b or writes.
        if (o.base != OP_COUNT && (kOpInfo[o.base].base != OP_COUNT || kOpInfo[o.base].a != o.a ||
                                   kOpInfo[o.base].b != o.b || kOpInfo[o.base].writes != o.writes))
            return false;
    }
    return true;
}
static_assert(RowsAreCoherent(), "an instruction row has operands the reader cannot check");

// The state for checking one prototype: n is its code size and S its register count, the bounds
// that most checks compare against. err is the caller's string and is written only on failure.
struct Checker {
    const FuncProto *p;
    std::string &err;
    uint32_t n;
    uint32_t S;

    // Returns false so that a check can record its message and give up in one return statement.
    bool fail(uint32_t pc, const char *what) {
        err = "invalid closure: " + std::string(what) + " at instruction " + std::to_string(pc);
        return false;
    }
    bool reg(uint32_t r) const { return r < S; }
    bool optReg(uint32_t r) const { return r == kNoReg || r < S; }
    bool konst(uint32_t k) const { return k < p->consts.size(); }
    // A jump is relative to the instruction after it and must land on a real instruction.
    bool target(uint32_t pc, int64_t delta) const {
        // 64-bit arithmetic keeps a 32-bit delta from overflowing. At pc 4 a delta of -5 gives 0,
        // the first instruction; -6 gives -1 and is refused.
        int64_t t = (int64_t)pc + 1 + delta;
        if (t < 0 || t >= (int64_t)n) return false;
        // An OP_EXTRA word holds operands of the instruction before it, so it is no place to start
        // executing.
        return p->code[(size_t)t].op != OP_EXTRA;
    }

    // Checks the parts of a nested function that index into this one, which can be judged only
    // with both at hand: a Local outer names a register here, any other kind an entry in this
    // function's own outers.
    bool checkChild(const FuncProto *c) {
        for (const OuterInfo &o : c->outers) {
            if (o.kind == OuterKind::Local ? o.index >= S : o.index >= p->outers.size()) {
                err = "invalid closure: free variable of a nested function out of range";
                return false;
            }
        }
        // These registers also belong to the enclosing function, hence the comparison with this S
        // and not the child's.
        for (uint32_t r : c->defaultParamRegs) {
            if (r >= S) {
                err = "invalid closure: default parameter register out of range";
                return false;
            }
        }
        return true;
    }

    // A register operand of kind `k`; `b` and `c` are the instruction's other operands.
    bool regOperand(Opnd k, uint32_t x, uint32_t b, uint32_t c) const {
        switch (k) {
        case Opnd::Reg: return reg(x);
        case Opnd::OptReg: return optReg(x);
        // With b at 0 there is no value, and the register number is ignored.
        case Opnd::Value: return b == 0 || reg(x);
        // The sums here are made in 32 bits, so register 0xFFFF plus 1 does not wrap round to 0.
        case Opnd::Pair: return reg(x) && reg(x + 1);
        // A run of b registers from x may end exactly at S: with S = 10, x = 7 and b = 3 cover
        // registers 7 to 9.
        case Opnd::Nulls: return x + b <= S;
        // Register x + c itself must exist: with S = 10 and x = 6, c may be 3 but not 4.
        case Opnd::Call: return x + c < S;
        // Top is a boundary and not a register to read, so S itself is allowed.
        case Opnd::Top: return x <= S;
        default: return true;
        }
    }
    // Any other operand: `x` is the operand, or bc when the next one is Wide.
    const char *otherOperand(Opnd k, uint32_t pc, uint32_t x, bool inC) const {
        // Returns null when the operand is good or is a kind that regOperand handles, so instr can
        // pass every operand through both functions.
        switch (k) {
        case Opnd::K: return konst(x) ? nullptr : "constant index out of range";
        case Opnd::KInt:
            // The range test must come before the type test, which reads the constant.
            if (!konst(x)) return "constant index out of range";
            return p->consts[x].isInt() ? nullptr : "integer constant expected";
        case Opnd::Jump: {
            // A jump in c has 16 bits and needs its sign restored: 0xFFFF is -1, which leads back
            // to pc itself, not 65535 forward.
            int64_t delta = inC ? (int16_t)x : (int32_t)x;
            return target(pc, delta) ? nullptr : "jump out of range";
        }
        case Opnd::Outer:
            return x < p->outers.size() ? nullptr : "free variable index out of range";
        case Opnd::Child: return x < p->children.size() ? nullptr : "function index out of range";
        default: return nullptr;
        }
    }

    bool instr(uint32_t pc) {
        const Instr &i = p->code[pc];
        // This must come first, since op indexes kOpInfo on the next line.
        if (i.op >= OP_COUNT) return fail(pc, "unknown instruction");
        const OpInfo &info = kOpInfo[i.op];
        uint32_t a = i.a, b = i.b, c = i.c;
        // An operand word is accepted only straight after OP_NEWMEMBER; the pc > 0 test keeps the
        // look back inside the code.
        if (i.op == OP_EXTRA && !(pc > 0 && p->code[pc - 1].op == OP_NEWMEMBER))
            return fail(pc, "stray operand word");
        if (!regOperand(info.a, a, b, c) || !regOperand(info.b, b, b, c) ||
            !regOperand(info.c, c, b, c))
            return fail(pc, "register out of range");
        bool wide = info.c == Opnd::Wide;
        const char *bad = otherOperand(info.a, pc, a, false);
        // For a wide row b is judged by the full 32-bit value; c is then part of it, and its own
        // kind, Wide, passes the next line untested.
        if (!bad) bad = otherOperand(info.b, pc, wide ? (uint32_t)i.bc() : b, false);
        if (!bad) bad = otherOperand(info.c, pc, c, true);
        if (bad) return fail(pc, bad);
        // what the table cannot say: instructions that own the word after them
        if (i.op == OP_NEWMEMBER && (pc + 1 >= n || p->code[pc + 1].op != OP_EXTRA))
            return fail(pc, "class member without its operands");
        // the next word is the exit jump, skipped while items remain
        if (i.op == OP_FOREACH && pc + 2 >= n) return fail(pc, "loop without its exit");
        return true;
    }

    // The sizes are checked first, because the operand checks compare against S and n and are only
    // as good as those bounds.
    bool run() {
        if (S == 0 || S > kMaxProtoStack) {
            err = "invalid closure: bad stack size";
            return false;
        }
        // Varargs need one register beyond the parameters: 3 parameters with S = 3 pass only
        // without varargs.
        if (p->nparams == 0 || p->nparams > S || (p->varargs && p->nparams >= S)) {
            err = "invalid closure: bad parameter count";
            return false;
        }
        if (p->defaultParamRegs.size() > p->nparams || p->paramNames.size() > S) {
            err = "invalid closure: bad parameter list";
            return false;
        }
        // Ruling out empty code here also makes the read of code[n - 1] below valid.
        if (n == 0 || n > kMaxCodeSize) {
            err = "invalid closure: bad code size";
            return false;
        }
        // execution must never run off the end of the code
        uint16_t last = p->code[n - 1].op;
        // OP_JMP is acceptable as the last word because instr checks that its target lies inside
        // the code.
        if (last != OP_RETURN && last != OP_JMP && last != OP_THROW) {
            err = "invalid closure: code does not end in a return";
            return false;
        }
        for (uint32_t pc = 0; pc < n; ++pc)
            if (!instr(pc)) return false;
        for (const FuncProto *c : p->children)
            if (!checkChild(c)) return false;
        for (const LocalInfo &l : p->locals) {
            // endPc is at most n, one past the last instruction, so a variable may live to the end
            // of the code; an empty range also passes.
            if (l.reg >= S || l.startPc > l.endPc || l.endPc > n) {
                err = "invalid closure: bad local variable";
                return false;
            }
        }
        // Line entries must not go backwards in pc; equal neighbours are accepted, and so is a pc
        // of n.
        uint32_t prev = 0;
        for (const LineInfo &l : p->lines) {
            if (l.pc < prev || l.pc > n) {
                err = "invalid closure: bad line table";
                return false;
            }
            prev = l.pc;
        }
        return true;
    }
};

} // namespace

bool ValidateProto(const FuncProto *p, bool isRoot, std::string &err) {
    if (isRoot && !p->outers.empty()) {
        err = "invalid closure: a top-level function cannot have free variables";
        return false;
    }
    Checker c{p, err, (uint32_t)p->code.size(), p->stackSize};
    // Tests the full size before run uses n, which was cut to 32 bits: a size of 2^32 + 5 would
    // otherwise pass as 5.
    if (p->code.size() > kMaxCodeSize) {
        err = "invalid closure: bad code size";
        return false;
    }
    return c.run();
}

} // namespace sq
