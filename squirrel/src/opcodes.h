// The instruction set, listed once; the compiler, the VM, the closure reader and the
// disassembler all expand this table. R[x] is a register of the running frame, K[x] a constant.
// Opcode numbers and operand layouts are stored in .nutc files: add new opcodes at the end, and
// give serialize.cpp a new format version when an existing one changes (a test pins the order).
// A new opcode is a row here and its handler in vm_exec.cpp: the closure reader checks its
// operands by their kinds and the compiler and the checking build read what it writes.
#pragma once

#include <cstdint>

namespace sq {

// What an operand is, as the closure validator checks it (register kinds first, then the rest
// in operand order). A 32-bit operand bc is b's kind with c marked Wide.
enum class Opnd : uint8_t {
    None,   // unused
    Reg,    // a register
    OptReg, // a register, or kNoReg for none
    Value,  // a register when b is not 0 (the value returned or yielded)
    Pair,   // registers x and x + 1
    Nulls,  // the first of b registers
    Call,   // the callee's register, its c arguments (this first) right after it
    Top,    // registers from x up: at most the frame size
    K,      // a constant
    KInt,   // an integer constant
    Jump,   // a signed offset from the next instruction: 16 bits in c, or 32 in bc
    Outer,  // a free variable of the running closure
    Child,  // a function nested in the running one
    Num,    // a count, an immediate or a flag: any value goes
    Wide,   // c only: the high half of bc
};

// Whether and how an instruction writes R[a] when it completes.
enum class Writes : uint8_t {
    No,
    Set,    // R[a] = a value of the other operands: the compiler may aim it at another register
    New,    // R[a] = a new object that the following instructions fill
    Update, // R[a] changes in place
};

// name, kinds of a, b and c, writes R[a], the op it is a variant of
// clang-format off
#define SQ_OPCODES(X)                                                                              \
    X(LOADNULL,   Nulls,  Num,    None,   Set,    None) /* R[a .. a+b-1] = null */                 \
    X(LOADK,      Reg,    K,      Wide,   Set,    None) /* R[a] = K[bc] */                         \
    X(LOADINT,    Reg,    Num,    Wide,   Set,    None) /* R[a] = bc */                            \
    X(LOADFLOAT,  Reg,    Num,    Wide,   Set,    None) /* R[a] = bits bc */                       \
    X(LOADBOOL,   Reg,    Num,    None,   Set,    None) /* R[a] = b != 0 */                        \
    X(LOADROOT,   Reg,    None,   None,   Set,    None) /* R[a] = root table */                    \
    X(LOADCALLEE, Reg,    None,   None,   Set,    None) /* R[a] = running closure */               \
    X(MOVE,       Reg,    Reg,    None,   Set,    None) /* R[a] = R[b] */                          \
    X(GETOUTER,   Reg,    Outer,  None,   Set,    None) /* R[a] = outer[b] */                      \
    X(SETOUTER,   Outer,  Reg,    None,   No,     None) /* outer[a] = R[b] */                      \
    X(NEWTABLE,   Reg,    Num,    None,   New,    None) /* R[a] = {} with room for b */            \
    X(NEWARRAY,   Reg,    Num,    None,   New,    None) /* R[a] = [] with room for b */            \
    X(APPEND,     Reg,    Reg,    None,   No,     None) /* R[a].append(R[b]) */                    \
    X(NEWSLOT,    Reg,    Reg,    Reg,    No,     None) /* R[a][R[b]] <- R[c] */                   \
    X(NEWMEMBER,  Reg,    Reg,    Reg,    No,     None) /* class R[a]: member R[b] = R[c];         \
                                                           next word: a attrs (0xFFFF none), b     \
                                                           static */                               \
    X(GET,        Reg,    Reg,    Reg,    Set,    None) /* R[a] = R[b][R[c]] */                    \
    X(GETK,       Reg,    Reg,    K,      Set,    None) /* R[a] = R[b][K[c]] */                    \
    X(SET,        Reg,    Reg,    Reg,    No,     None) /* R[a][R[b]] = R[c] */                    \
    X(SETK,       Reg,    K,      Reg,    No,     None) /* R[a][K[b]] = R[c] */                    \
    X(GETENV,     Reg,    K,      Wide,   Set,    None) /* R[a] = this[K[bc]], falling back to the \
                                                           root table */                           \
    X(DELETE,     Reg,    Reg,    Reg,    Set,    None) /* R[a] = delete R[b][R[c]] */             \
    X(ADD,        Reg,    Reg,    Reg,    Set,    None)                                            \
    X(SUB,        Reg,    Reg,    Reg,    Set,    None)                                            \
    X(MUL,        Reg,    Reg,    Reg,    Set,    None)                                            \
    X(DIV,        Reg,    Reg,    Reg,    Set,    None)                                            \
    X(MOD,        Reg,    Reg,    Reg,    Set,    None)                                            \
    X(ADDI,       Reg,    Reg,    Num,    Set,    ADD ) /* R[a] = R[b] + (int16)c */               \
    X(BAND,       Reg,    Reg,    Reg,    Set,    None)                                            \
    X(BOR,        Reg,    Reg,    Reg,    Set,    None)                                            \
    X(BXOR,       Reg,    Reg,    Reg,    Set,    None)                                            \
    X(SHL,        Reg,    Reg,    Reg,    Set,    None)                                            \
    X(SHR,        Reg,    Reg,    Reg,    Set,    None)                                            \
    X(USHR,       Reg,    Reg,    Reg,    Set,    None)                                            \
    X(EQ,         Reg,    Reg,    Reg,    Set,    None)                                            \
    X(NE,         Reg,    Reg,    Reg,    Set,    None)                                            \
    X(LT,         Reg,    Reg,    Reg,    Set,    None)                                            \
    X(LE,         Reg,    Reg,    Reg,    Set,    None)                                            \
    X(GT,         Reg,    Reg,    Reg,    Set,    None)                                            \
    X(GE,         Reg,    Reg,    Reg,    Set,    None)                                            \
    X(CMP3,       Reg,    Reg,    Reg,    Set,    None)                                            \
    X(JLT,        Reg,    Reg,    Jump,   No,     None) /* if !(R[a] < R[b]) jump by signed c */   \
    X(NEG,        Reg,    Reg,    None,   Set,    None) /* R[a] = -R[b] */                         \
    X(NOT,        Reg,    Reg,    None,   Set,    None) /* R[a] = !R[b] */                         \
    X(BNOT,       Reg,    Reg,    None,   Set,    None) /* R[a] = ~R[b] */                         \
    X(TYPEOF,     Reg,    Reg,    None,   Set,    None) /* R[a] = typeof R[b] */                   \
    X(CLONE,      Reg,    Reg,    None,   Set,    None) /* R[a] = clone R[b] */                    \
    X(INSTANCEOF, Reg,    Reg,    Reg,    Set,    None) /* R[a] = R[b] instanceof R[c] */          \
    X(IN,         Reg,    Reg,    Reg,    Set,    None) /* R[a] = R[b] in R[c] */                  \
    X(JMP,        None,   Jump,   Wide,   No,     None) /* pc += bc */                             \
    X(JZ,         Reg,    Jump,   Wide,   No,     None) /* if !R[a] pc += bc */                    \
    X(JNZ,        Reg,    Jump,   Wide,   No,     None) /* if R[a] pc += bc */                     \
    X(CALL,       Reg,    Call,   Num,    Set,    None) /* R[a] = R[b](R[b+1] .. R[b+c]); R[b+1]   \
                                                           is this */                              \
    X(TAILCALL,   Reg,    Call,   Num,    No,     None) /* return R[b](R[b+1] .. R[b+c]) */        \
    X(CLOSURE,    Reg,    Child,  Wide,   Set,    None) /* R[a] = closure of child bc */           \
    X(RETURN,     Value,  Num,    None,   No,     None) /* return b ? R[a] : null */               \
    X(YIELD,      Value,  Num,    Reg,    No,     None) /* yield b ? R[a] : null; the resumed      \
                                                           value lands in R[c] */                  \
    X(RESUME,     Reg,    Reg,    None,   Set,    None) /* R[a] = resume R[b] */                   \
    X(FOREACH,    Reg,    Pair,   Reg,    No,     None) /* iterate R[a] with state R[c]: key R[b], \
                                                           value R[b+1]; next word is the exit     \
                                                           jump, skipped while items remain */     \
    X(PUSHTRAP,   Reg,    Jump,   Wide,   No,     None) /* on error, R[a] = error and pc += bc */  \
    X(POPTRAP,    None,   Num,    None,   No,     None) /* drop b traps */                         \
    X(THROW,      Reg,    None,   None,   No,     None) /* throw R[a] */                           \
    X(CLASS,      Reg,    OptReg, OptReg, New,    None) /* R[a] = class extends R[b] (0xFFFF       \
                                                           none) with attributes R[c] (0xFFFF) */  \
    X(CLOSE,      Top,    None,   None,   No,     None) /* close outers at registers >= a */       \
    X(BASE,       Reg,    None,   None,   Set,    None) /* R[a] = base class of the running        \
                                                           method */                               \
    X(EXTRA,      OptReg, Num,    None,   No,     None) /* operands of the previous instruction */ \
    X(LINE,       None,   Num,    Wide,   No,     None) /* debug builds: line bc starts; reported  \
                                                           to the debug hook */                    \
    X(SUBI,       Reg,    Reg,    Num,    Set,    SUB ) /* R[a] = R[b] - (int16)c */               \
    X(MULI,       Reg,    Reg,    Num,    Set,    MUL ) /* R[a] = R[b] * (int16)c */               \
    X(DIVI,       Reg,    Reg,    Num,    Set,    DIV ) /* R[a] = R[b] / (int16)c */               \
    X(MODI,       Reg,    Reg,    Num,    Set,    MOD ) /* R[a] = R[b] % (int16)c */               \
    X(ADDK,       Reg,    Reg,    KInt,   Set,    ADD ) /* R[a] = R[b] + K[c], an integer */       \
    X(SUBK,       Reg,    Reg,    KInt,   Set,    SUB ) /* R[a] = R[b] - K[c], an integer */       \
    X(MULK,       Reg,    Reg,    KInt,   Set,    MUL ) /* R[a] = R[b] * K[c], an integer */       \
    X(DIVK,       Reg,    Reg,    KInt,   Set,    DIV ) /* R[a] = R[b] / K[c], an integer */       \
    X(MODK,       Reg,    Reg,    KInt,   Set,    MOD ) /* R[a] = R[b] % K[c], an integer */       \
    X(JLTK,       Reg,    K,      Jump,   No,     None) /* if !(R[a] < K[b]) pc += (int16)c */     \
    X(BINDENV,    Reg,    Reg,    None,   Update, None) /* R[a], a new closure, keeps a weak       \
                                                           reference to the environment R[b] */
// clang-format on

enum OpCode : uint16_t {
#define SQ_OP_ENUM(name, ...) OP_##name,
    SQ_OPCODES(SQ_OP_ENUM)
#undef SQ_OP_ENUM
        OP_COUNT
};

extern const char *const kOpNames[OP_COUNT];

struct OpInfo {
    Opnd a, b, c;
    Writes writes;
    OpCode base; // OP_COUNT when the op is no variant
};

namespace opinfo {
// The base column as opcodes, None for no variant.
enum : uint16_t {
#define SQ_OP_BASE(name, ...) base_##name = OP_##name,
    SQ_OPCODES(SQ_OP_BASE)
#undef SQ_OP_BASE
        base_None = OP_COUNT
};
} // namespace opinfo

inline constexpr OpInfo kOpInfo[OP_COUNT] = {
#define SQ_OP_INFO(name, a, b, c, w, base)                                                         \
    {Opnd::a, Opnd::b, Opnd::c, Writes::w, (OpCode)opinfo::base_##base},
    SQ_OPCODES(SQ_OP_INFO)
#undef SQ_OP_INFO
};

// The variant of arithmetic op `base` whose c operand is of kind `c` (a 16-bit immediate or an
// integer constant), or OP_COUNT when there is none.
constexpr OpCode OpVariant(OpCode base, Opnd c) {
    for (int i = 0; i < OP_COUNT; ++i)
        if (kOpInfo[i].base == base && kOpInfo[i].c == c) return (OpCode)i;
    return OP_COUNT;
}

constexpr uint16_t kNoReg = 0xFFFF;

struct Instr {
    uint16_t op;
    uint16_t a;
    uint16_t b;
    uint16_t c;
    int32_t bc() const { return (int32_t)((uint32_t)b | ((uint32_t)c << 16)); }
    void setBc(int32_t v) {
        b = (uint16_t)((uint32_t)v & 0xFFFF);
        c = (uint16_t)((uint32_t)v >> 16);
    }
};

} // namespace sq
