#include "script/error_report.h"

#include "script/error_hints.h"
#include "script/vm.h"

#include <algorithm>
#include <new>

namespace tovrak {

namespace {

// A stack overflow holds many thousand frames: the innermost and the outermost ones tell where.
constexpr SQInteger kInnerFrames = 20;
constexpr SQInteger kOuterFrames = 5;
constexpr std::size_t kMaxStringForm = 40;

ScriptErrorReport g_report;
HSQUIRRELVM g_reportVM = nullptr; // the thread whose stack the report holds

// The engine function raising an error now, and that error's text.
struct FailingCall {
    HSQUIRRELVM vm = nullptr;
    std::string message;
    std::string call;
};
FailingCall g_failingCall;

std::string Quoted(const char *text, SQInteger size) {
    std::string out = "\"";
    const std::size_t shown = std::min(static_cast<std::size_t>(size), kMaxStringForm);
    for (std::size_t i = 0; i < shown; ++i) {
        const char c = text[i];
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else if (static_cast<unsigned char>(c) < 0x20)
            out += '?';
        else
            out += c;
    }
    out += '"';
    if (static_cast<std::size_t>(size) > shown) out += "...";
    return out;
}

bool IsRootTable(HSQUIRRELVM v, SQInteger idx) {
    HSQOBJECT value{}, root{};
    if (SQ_FAILED(sq_getstackobj(v, idx, &value))) return false;
    sq_pushroottable(v);
    sq_getstackobj(v, -1, &root);
    sq_poptop(v);
    return value._bits == root._bits;
}

std::string ClosureName(HSQUIRRELVM v, SQInteger idx) {
    std::string name;
    if (SQ_SUCCEEDED(sq_getclosurename(v, idx))) {
        const SQChar *text = nullptr;
        if (sq_gettype(v, -1) == OT_STRING && SQ_SUCCEEDED(sq_getstring(v, -1, &text))) name = text;
        sq_poptop(v);
    }
    return name.empty() ? "anonymous" : name;
}

// The error value as text without running any script: strings as they are, other values in
// their short form.
std::string ErrorText(HSQUIRRELVM v) {
    sq_getlasterror(v);
    std::string text;
    const SQChar *s = nullptr;
    SQInteger size = 0;
    if (sq_gettype(v, -1) == OT_STRING && SQ_SUCCEEDED(sq_getstringandsize(v, -1, &s, &size)))
        text.assign(s, static_cast<std::size_t>(size));
    else
        text = ShortValueForm(v, -1);
    sq_poptop(v);
    return text;
}

ScriptFrame FrameAt(HSQUIRRELVM v, SQInteger level) {
    SQStackInfos info{};
    sq_stackinfos(v, level, &info);
    ScriptFrame frame;
    frame.function = info.funcname ? info.funcname : "unknown";
    if (info.line >= 0 && info.source) {
        frame.source = info.source;
        frame.line = static_cast<long>(info.line);
    }
    return frame;
}

SQInteger FrameCount(HSQUIRRELVM v) {
    SQStackInfos info{};
    SQInteger count = 0;
    while (SQ_SUCCEEDED(sq_stackinfos(v, count, &info)))
        ++count;
    return count;
}

void CaptureLocals(HSQUIRRELVM v, SQInteger level, ScriptErrorReport &report) {
    for (SQUnsignedInteger i = 0;; ++i) {
        const SQChar *name = sq_getlocal(v, static_cast<SQUnsignedInteger>(level), i);
        if (!name) break;
        report.locals.push_back({name, ShortValueForm(v, -1)});
        sq_poptop(v);
    }
}

ScriptErrorReport Capture(HSQUIRRELVM v) {
    ScriptErrorReport report;
    report.message = ErrorText(v);
    const SQInteger count = FrameCount(v);
    bool localsTaken = false;
    for (SQInteger level = 0; level < count; ++level) {
        if (level == kInnerFrames && count > kInnerFrames + kOuterFrames) {
            report.omittedFrames = static_cast<std::size_t>(count - kInnerFrames - kOuterFrames);
            level = count - kOuterFrames - 1;
            continue;
        }
        ScriptFrame frame = FrameAt(v, level);
        if (!localsTaken && !frame.source.empty()) {
            report.localsOf = frame.function;
            CaptureLocals(v, level, report);
            localsTaken = true;
        }
        report.frames.push_back(std::move(frame));
    }
    if (g_failingCall.vm == v && g_failingCall.message == report.message)
        report.call = g_failingCall.call;
    g_failingCall = FailingCall();
    report.nearest = NearestRegisteredName(v, report.message);
    return report;
}

bool SameFrame(const ScriptFrame &a, const ScriptFrame &b) {
    return a.function == b.function && a.source == b.source && a.line == b.line;
}

// True when the outer frames end the way the inner ones do: the error was raised again on
// the way out of the first one's calls.
bool EndsLike(const std::vector<ScriptFrame> &inner, const std::vector<ScriptFrame> &outer) {
    if (outer.size() > inner.size()) return false;
    return std::equal(outer.rbegin(), outer.rend(), inner.rbegin(), SameFrame);
}

void Record(HSQUIRRELVM v) {
    ScriptErrorReport report = Capture(v);
    // The handler's own last error stays the message of record; a game's handler in its
    // place must not leave the engine with none.
    SetLastScriptError(report.message);
    const bool earlier = !g_report.frames.empty() || !g_report.message.empty();
    if (earlier && g_reportVM != v && report.message == g_report.message) {
        // a thread's error handed on to the thread that called it
        for (ScriptFrame &frame : report.frames)
            g_report.frames.push_back(std::move(frame));
        g_report.omittedFrames += report.omittedFrames;
        g_reportVM = v;
        return;
    }
    if (earlier && g_reportVM == v && !g_report.message.empty() &&
        report.message.find(g_report.message) != std::string::npos &&
        EndsLike(g_report.frames, report.frames)) {
        // an engine function that failed because a script it ran failed: the inner position
        g_report.message = report.message;
        return;
    }
    g_report = std::move(report);
    g_reportVM = v;
}

void ForgetReport() {
    g_report = ScriptErrorReport();
    g_reportVM = nullptr;
}

// Called inside the VM's error path, which may be reporting that memory ran out: a report
// that cannot be made is left out rather than thrown through the VM.
void OnScriptError(HSQUIRRELVM v) {
    try {
        Record(v);
    } catch (const std::bad_alloc &) {
        ForgetReport(); // no report rather than an earlier error's
    }
}

} // namespace

void NoteFailingCall(HSQUIRRELVM v, const std::string &function, const std::string &message) {
    try {
        g_failingCall = {v, message, DescribeNativeCall(v, function)};
    } catch (const std::bad_alloc &) {
        g_failingCall = FailingCall(); // the report goes without the call
    }
}

void InstallErrorCapture(HSQUIRRELVM v) {
    sq_seterrorhook(v, OnScriptError);
}

const ScriptErrorReport &GetErrorReport() {
    return g_report;
}

void ClearErrorReport() {
    ForgetReport();
}

std::string ErrorPosition(const ScriptErrorReport &report) {
    for (const ScriptFrame &frame : report.frames)
        if (!frame.source.empty()) return frame.source + "(" + std::to_string(frame.line) + ")";
    return {};
}

std::vector<std::string> FormatErrorReport(const ScriptErrorReport &report) {
    std::vector<std::string> lines;
    const std::string position = ErrorPosition(report);
    if (!position.empty()) lines.push_back("at " + position);
    if (!report.call.empty()) lines.push_back("Called as " + report.call);
    if (!report.nearest.empty()) lines.push_back("Did you mean '" + report.nearest + "'?");
    if (report.frames.empty()) return lines;
    lines.push_back("Traceback, innermost call first:");
    const std::size_t inner = report.omittedFrames ? static_cast<std::size_t>(kInnerFrames) : 0;
    for (std::size_t i = 0; i < report.frames.size();) {
        if (report.omittedFrames && i == inner)
            lines.push_back("  ... " + std::to_string(report.omittedFrames) + " more calls");
        // a run of the same call (deep recursion) is one line
        std::size_t end = i + 1;
        while (end < report.frames.size() && SameFrame(report.frames[end], report.frames[i]) &&
               !(report.omittedFrames && end == inner))
            ++end;
        const ScriptFrame &frame = report.frames[i];
        std::string line = "  " + frame.function + "() ";
        line +=
            frame.source.empty() ? "native" : frame.source + "(" + std::to_string(frame.line) + ")";
        if (end - i > 1) line += ", " + std::to_string(end - i) + " times";
        lines.push_back(line);
        i = end;
    }
    if (!report.locals.empty()) {
        lines.push_back("Locals of " + report.localsOf + "():");
        for (const ScriptLocal &local : report.locals)
            lines.push_back("  " + local.name + " = " + local.value);
    }
    return lines;
}

std::string ShortValueForm(HSQUIRRELVM v, SQInteger idx) {
    switch (sq_gettype(v, idx)) {
    case OT_NULL: return "null";
    case OT_BOOL: {
        SQBool b = SQFalse;
        sq_getbool(v, idx, &b);
        return b ? "true" : "false";
    }
    case OT_INTEGER:
    case OT_FLOAT: {
        std::string text;
        if (SQ_SUCCEEDED(sq_tostring(v, idx))) {
            const SQChar *s = nullptr;
            if (SQ_SUCCEEDED(sq_getstring(v, -1, &s))) text = s;
            sq_poptop(v);
        }
        return text;
    }
    case OT_STRING: {
        const SQChar *s = nullptr;
        SQInteger size = 0;
        sq_getstringandsize(v, idx, &s, &size);
        return Quoted(s, size);
    }
    case OT_TABLE:
        if (IsRootTable(v, idx)) return "the root table";
        return "table (" + std::to_string(sq_getsize(v, idx)) + " slots)";
    case OT_ARRAY: return "array (" + std::to_string(sq_getsize(v, idx)) + " items)";
    case OT_CLOSURE: return "function " + ClosureName(v, idx);
    case OT_NATIVECLOSURE: return "native function " + ClosureName(v, idx);
    case OT_CLASS: return "class";
    case OT_INSTANCE: return "instance";
    case OT_GENERATOR: return "generator";
    case OT_THREAD: return "thread";
    case OT_USERDATA: return "userdata";
    case OT_USERPOINTER: return "userpointer";
    case OT_WEAKREF: return "weak reference";
    default: return "value";
    }
}

} // namespace tovrak
