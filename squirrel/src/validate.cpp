// Static checks of untrusted bytecode; see validate.h.
#include "validate.h"

#include "opcodes.h"

namespace sq {

namespace {

struct Checker {
    const FuncProto *p;
    std::string &err;
    uint32_t n;
    uint32_t S;

    bool fail(uint32_t pc, const char *what) {
        err = "invalid closure: " + std::string(what) + " at instruction " + std::to_string(pc);
        return false;
    }
    bool reg(uint32_t r) const { return r < S; }
    bool optReg(uint32_t r) const { return r == kNoReg || r < S; }
    bool konst(uint32_t k) const { return k < p->consts.size(); }
    // A jump is relative to the instruction after it and must land on a real instruction.
    bool target(uint32_t pc, int64_t delta) const {
        int64_t t = (int64_t)pc + 1 + delta;
        if (t < 0 || t >= (int64_t)n) return false;
        return p->code[(size_t)t].op != OP_EXTRA;
    }

    bool checkChild(const FuncProto *c) {
        for (const OuterInfo &o : c->outers) {
            if (o.kind == OuterKind::Local ? o.index >= S : o.index >= p->outers.size()) {
                err = "invalid closure: free variable of a nested function out of range";
                return false;
            }
        }
        for (uint32_t r : c->defaultParamRegs) {
            if (r >= S) {
                err = "invalid closure: default parameter register out of range";
                return false;
            }
        }
        return true;
    }

    bool instr(uint32_t pc) {
        const Instr &i = p->code[pc];
        uint32_t a = i.a, b = i.b, c = i.c;
        uint32_t bc = (uint32_t)i.bc();
        switch ((OpCode)i.op) {
        case OP_LOADNULL: return a + b <= S || fail(pc, "register out of range");
        case OP_LOADK:
        case OP_GETENV:
            if (!reg(a)) return fail(pc, "register out of range");
            return konst(bc) || fail(pc, "constant index out of range");
        case OP_LOADINT:
        case OP_LOADFLOAT:
        case OP_LOADBOOL:
        case OP_LOADROOT:
        case OP_LOADCALLEE:
        case OP_NEWTABLE:
        case OP_NEWARRAY:
        case OP_BASE:
        case OP_THROW: return reg(a) || fail(pc, "register out of range");
        case OP_MOVE:
        case OP_NEG:
        case OP_NOT:
        case OP_BNOT:
        case OP_TYPEOF:
        case OP_CLONE:
        case OP_RESUME:
        case OP_BINDENV:
        case OP_APPEND: return (reg(a) && reg(b)) || fail(pc, "register out of range");
        case OP_GETOUTER:
            if (!reg(a)) return fail(pc, "register out of range");
            return b < p->outers.size() || fail(pc, "free variable index out of range");
        case OP_SETOUTER:
            if (!reg(b)) return fail(pc, "register out of range");
            return a < p->outers.size() || fail(pc, "free variable index out of range");
        case OP_NEWSLOT:
        case OP_GET:
        case OP_SET:
        case OP_DELETE:
        case OP_ADD:
        case OP_SUB:
        case OP_MUL:
        case OP_DIV:
        case OP_MOD:
        case OP_BAND:
        case OP_BOR:
        case OP_BXOR:
        case OP_SHL:
        case OP_SHR:
        case OP_USHR:
        case OP_EQ:
        case OP_NE:
        case OP_LT:
        case OP_LE:
        case OP_GT:
        case OP_GE:
        case OP_CMP3:
        case OP_INSTANCEOF:
        case OP_IN: return (reg(a) && reg(b) && reg(c)) || fail(pc, "register out of range");
        case OP_ADDI:
        case OP_SUBI:
        case OP_MULI:
        case OP_DIVI:
        case OP_MODI: return (reg(a) && reg(b)) || fail(pc, "register out of range");
        case OP_ADDK:
        case OP_SUBK:
        case OP_MULK:
        case OP_DIVK:
        case OP_MODK:
            if (!(reg(a) && reg(b))) return fail(pc, "register out of range");
            if (!konst(c)) return fail(pc, "constant index out of range");
            return p->consts[c].isInt() || fail(pc, "integer constant expected");
        case OP_NEWMEMBER: {
            if (!(reg(a) && reg(b) && reg(c))) return fail(pc, "register out of range");
            if (pc + 1 >= n || p->code[pc + 1].op != OP_EXTRA)
                return fail(pc, "class member without its operands");
            return optReg(p->code[pc + 1].a) || fail(pc + 1, "register out of range");
        }
        case OP_GETK:
            if (!(reg(a) && reg(b))) return fail(pc, "register out of range");
            return konst(c) || fail(pc, "constant index out of range");
        case OP_SETK:
            if (!(reg(a) && reg(c))) return fail(pc, "register out of range");
            return konst(b) || fail(pc, "constant index out of range");
        case OP_JLT:
            if (!(reg(a) && reg(b))) return fail(pc, "register out of range");
            return target(pc, (int16_t)i.c) || fail(pc, "jump out of range");
        case OP_JLTK:
            if (!reg(a)) return fail(pc, "register out of range");
            if (!konst(b)) return fail(pc, "constant index out of range");
            return target(pc, (int16_t)i.c) || fail(pc, "jump out of range");
        case OP_JMP: return target(pc, i.bc()) || fail(pc, "jump out of range");
        case OP_JZ:
        case OP_JNZ:
        case OP_PUSHTRAP:
            if (!reg(a)) return fail(pc, "register out of range");
            return target(pc, i.bc()) || fail(pc, "jump out of range");
        case OP_CALL:
        case OP_TAILCALL:
            // arguments are R[b+1 .. b+c]; a callee's frame starts at b+1
            if (!reg(a) || !reg(b) || b + c >= S) return fail(pc, "register out of range");
            return true;
        case OP_CLOSURE:
            if (!reg(a)) return fail(pc, "register out of range");
            return bc < p->children.size() || fail(pc, "function index out of range");
        case OP_RETURN: return b == 0 || reg(a) || fail(pc, "register out of range");
        case OP_YIELD:
            if ((b != 0 && !reg(a)) || !reg(c)) return fail(pc, "register out of range");
            return true;
        case OP_FOREACH:
            if (!(reg(a) && reg(b) && reg(b + 1) && reg(c)))
                return fail(pc, "register out of range");
            // the next word is the exit jump, skipped while items remain
            return pc + 2 < n || fail(pc, "loop without its exit");
        case OP_POPTRAP:
        case OP_LINE: return true;
        case OP_CLASS:
            return (reg(a) && optReg(b) && optReg(c)) || fail(pc, "register out of range");
        case OP_CLOSE: return a <= S || fail(pc, "register out of range");
        case OP_EXTRA:
            return (pc > 0 && p->code[pc - 1].op == OP_NEWMEMBER) || fail(pc, "stray operand word");
        case OP_COUNT: break;
        }
        return fail(pc, "unknown instruction");
    }

    bool run() {
        if (S == 0 || S > kMaxProtoStack) {
            err = "invalid closure: bad stack size";
            return false;
        }
        if (p->nparams == 0 || p->nparams > S || (p->varargs && p->nparams >= S)) {
            err = "invalid closure: bad parameter count";
            return false;
        }
        if (p->defaultParamRegs.size() > p->nparams || p->paramNames.size() > S) {
            err = "invalid closure: bad parameter list";
            return false;
        }
        if (n == 0 || n > kMaxCodeSize) {
            err = "invalid closure: bad code size";
            return false;
        }
        // execution must never run off the end of the code
        uint16_t last = p->code[n - 1].op;
        if (last != OP_RETURN && last != OP_JMP && last != OP_THROW) {
            err = "invalid closure: code does not end in a return";
            return false;
        }
        for (uint32_t pc = 0; pc < n; ++pc)
            if (!instr(pc)) return false;
        for (const FuncProto *c : p->children)
            if (!checkChild(c)) return false;
        for (const LocalInfo &l : p->locals) {
            if (l.reg >= S || l.startPc > l.endPc || l.endPc > n) {
                err = "invalid closure: bad local variable";
                return false;
            }
        }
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
    if (p->code.size() > kMaxCodeSize) {
        err = "invalid closure: bad code size";
        return false;
    }
    return c.run();
}

} // namespace sq
