// The instruction set, listed once; the compiler, the VM, the closure reader and the
// disassembler all expand this table. R[x] is a register of the running frame, K[x] a constant.
// Opcode numbers and operand layouts are stored in .nutc files: add new opcodes at the end, and
// give serialize.cpp a new format version when an existing one changes (a test pins the order).
#pragma once

#include <cstdint>

namespace sq {

// name, operand use
#define SQ_OPCODES(X)                                                                              \
    X(LOADNULL)   /* R[a .. a+b-1] = null */                                                       \
    X(LOADK)      /* R[a] = K[bc] */                                                               \
    X(LOADINT)    /* R[a] = bc */                                                                  \
    X(LOADFLOAT)  /* R[a] = bits bc */                                                             \
    X(LOADBOOL)   /* R[a] = b != 0 */                                                              \
    X(LOADROOT)   /* R[a] = root table */                                                          \
    X(LOADCALLEE) /* R[a] = running closure */                                                     \
    X(MOVE)       /* R[a] = R[b] */                                                                \
    X(GETOUTER)   /* R[a] = outer[b] */                                                            \
    X(SETOUTER)   /* outer[a] = R[b] */                                                            \
    X(NEWTABLE)   /* R[a] = {} with room for b */                                                  \
    X(NEWARRAY)   /* R[a] = [] with room for b */                                                  \
    X(APPEND)     /* R[a].append(R[b]) */                                                          \
    X(NEWSLOT)    /* R[a][R[b]] <- R[c] */                                                         \
    X(NEWMEMBER)  /* class R[a]: member R[b] = R[c]; next word: a attrs (0xFFFF none), b static */ \
    X(GET)        /* R[a] = R[b][R[c]] */                                                          \
    X(GETK)       /* R[a] = R[b][K[c]] */                                                          \
    X(SET)        /* R[a][R[b]] = R[c] */                                                          \
    X(SETK)       /* R[a][K[b]] = R[c] */                                                          \
    X(GETENV)     /* R[a] = this[K[bc]], falling back to the root table */                         \
    X(DELETE)     /* R[a] = delete R[b][R[c]] */                                                   \
    X(ADD)                                                                                         \
    X(SUB)                                                                                         \
    X(MUL)                                                                                         \
    X(DIV)                                                                                         \
    X(MOD)                                                                                         \
    X(ADDI) /* R[a] = R[b] + (int16)c */                                                           \
    X(BAND)                                                                                        \
    X(BOR)                                                                                         \
    X(BXOR)                                                                                        \
    X(SHL)                                                                                         \
    X(SHR)                                                                                         \
    X(USHR)                                                                                        \
    X(EQ)                                                                                          \
    X(NE)                                                                                          \
    X(LT)                                                                                          \
    X(LE)                                                                                          \
    X(GT)                                                                                          \
    X(GE)                                                                                          \
    X(CMP3)                                                                                        \
    X(JLT)        /* if !(R[a] < R[b]) jump by signed c */                                         \
    X(NEG)        /* R[a] = -R[b] */                                                               \
    X(NOT)        /* R[a] = !R[b] */                                                               \
    X(BNOT)       /* R[a] = ~R[b] */                                                               \
    X(TYPEOF)     /* R[a] = typeof R[b] */                                                         \
    X(CLONE)      /* R[a] = clone R[b] */                                                          \
    X(INSTANCEOF) /* R[a] = R[b] instanceof R[c] */                                                \
    X(IN)         /* R[a] = R[b] in R[c] */                                                        \
    X(JMP)        /* pc += bc */                                                                   \
    X(JZ)         /* if !R[a] pc += bc */                                                          \
    X(JNZ)        /* if R[a] pc += bc */                                                           \
    X(CALL)       /* R[a] = R[b](R[b+1] .. R[b+c]); R[b+1] is this */                              \
    X(TAILCALL)   /* return R[b](R[b+1] .. R[b+c]) */                                              \
    X(CLOSURE)    /* R[a] = closure of child bc */                                                 \
    X(RETURN)     /* return b ? R[a] : null */                                                     \
    X(YIELD)      /* yield b ? R[a] : null; the resumed value lands in R[c] */                     \
    X(RESUME)     /* R[a] = resume R[b] */                                                         \
    X(FOREACH)    /* iterate R[a] with state R[c]: key R[b], value R[b+1]; next word is the        \
                     exit jump, skipped while items remain */                                      \
    X(PUSHTRAP)   /* on error, R[a] = error and pc += bc */                                        \
    X(POPTRAP)    /* drop b traps */                                                               \
    X(THROW)      /* throw R[a] */                                                                 \
    X(CLASS)      /* R[a] = class extends R[b] (0xFFFF none) with attributes R[c] (0xFFFF) */      \
    X(CLOSE)      /* close outers at registers >= a */                                             \
    X(BASE)       /* R[a] = base class of the running method */                                    \
    X(EXTRA)      /* operands of the previous instruction */                                       \
    X(LINE)       /* debug builds: line bc starts; reported to the debug hook */                   \
    X(SUBI)       /* R[a] = R[b] - (int16)c */                                                     \
    X(MULI)       /* R[a] = R[b] * (int16)c */                                                     \
    X(DIVI)       /* R[a] = R[b] / (int16)c */                                                     \
    X(MODI)       /* R[a] = R[b] % (int16)c */                                                     \
    X(ADDK)       /* R[a] = R[b] + K[c], an integer */                                             \
    X(SUBK)       /* R[a] = R[b] - K[c], an integer */                                             \
    X(MULK)       /* R[a] = R[b] * K[c], an integer */                                             \
    X(DIVK)       /* R[a] = R[b] / K[c], an integer */                                             \
    X(MODK)       /* R[a] = R[b] % K[c], an integer */                                             \
    X(JLTK)       /* if !(R[a] < K[b]) pc += (int16)c */                                           \
    X(BINDENV)    /* R[a], a new closure, keeps a weak reference to the environment R[b] */

enum OpCode : uint16_t {
#define SQ_OP_ENUM(name) OP_##name,
    SQ_OPCODES(SQ_OP_ENUM)
#undef SQ_OP_ENUM
        OP_COUNT
};

extern const char *const kOpNames[OP_COUNT];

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
