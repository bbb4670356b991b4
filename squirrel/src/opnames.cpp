/*
 * Expands the instruction list into printable opcode names, then uses them to list a closure's
 * code, walking each function before its nested ones.
 */
#include "opcodes.h"

namespace sq {

const char *const kOpNames[OP_COUNT] = {
#define SQ_OP_NAME(name, ...) #name,
    SQ_OPCODES(SQ_OP_NAME)
#undef SQ_OP_NAME
};

} // namespace sq

#include <cstdio>

#include "state.h"

// A listing of a compiled function and its children, for `sq -d`.
static void DumpProto(const sq::FuncProto *p, int depth) {
    std::printf("%*sfunction %s: params %u, stack %u\n", depth * 2, "",
                p->name.isString() ? p->name.str()->data : "?", p->nparams, p->stackSize);
    for (size_t i = 0; i < p->code.size(); ++i) {
        const sq::Instr &ins = p->code[i];
        // Operands print as raw unsigned fields: a jump with bc = -1 shows 65535 for both b and c.
        std::printf("%*s%4zu %-10s %5u %5u %5u\n", depth * 2, "", i, sq::kOpNames[ins.op], ins.a,
                    ins.b, ins.c);
    }
    for (const sq::FuncProto *c : p->children)
        DumpProto(c, depth + 1);
}

void sqi_dumpclosure(HSQUIRRELVM v, SQInteger idx) {
    sq::Value &o = v->at(idx);
    if (o.tag() == sq::TAG_CLOSURE) DumpProto(o.closure()->proto, 0);
}
