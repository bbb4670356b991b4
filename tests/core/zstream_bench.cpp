// Compressing and decompressing 4 MB: plain zlib, the native ZStream, and the script class
// called from a script, on the same data; plain zlib gets a 64 KiB output window.
#include "core/blob.h"
#include "core/zstream.h"
#include "core/zstream_binding.h"
#include "core/log.h"
#include "script/binding.h"
#include "core/core_binding.h"
#include "filesystem/stream_binding.h"
#include "script/vm.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace tovrak {
namespace {

// Built on the first call from a fixed seed, so each run measures the same bytes. Two of every
// three bytes are i / 17 cut to a char, which changes slowly; the others hold the top four bits of
// x, 0 to 15, as noise. So i = 17 gives 1 and i = 18 gives noise.
const std::string &Plain() {
    static const std::string text = [] {
        std::string t;
        uint32_t x = 7;
        for (int i = 0; i < (4 << 20); ++i) {
            x = x * 1664525u + 1013904223u;
            t.push_back(i % 3 ? char(i / 17) : char(x >> 28));
        }
        return t;
    }();
    return text;
}

// Runs one whole stream in either direction; the input is complete from the start, so each call
// can pass Z_FINISH.
std::vector<unsigned char> PlainDeflate(const std::string &in, bool compress) {
    z_stream s{};
    compress ? deflateInit(&s, Z_DEFAULT_COMPRESSION) : inflateInit(&s);
    std::vector<unsigned char> out;
    unsigned char window[64 * 1024];
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
    s.avail_in = uInt(in.size());
    int result = Z_OK;
    // A full window shows differently by direction: deflate returns Z_OK, inflate returns
    // Z_BUF_ERROR with avail_out at 0. Z_BUF_ERROR with room left means the input ran out, and
    // repeating the call would never end.
    do {
        s.next_out = window;
        s.avail_out = sizeof window;
        result = compress ? deflate(&s, Z_FINISH) : inflate(&s, Z_FINISH);
        out.insert(out.end(), window, window + (sizeof window - s.avail_out));
    } while (result == Z_OK || (result == Z_BUF_ERROR && s.avail_out == 0));
    compress ? deflateEnd(&s) : inflateEnd(&s);
    return out;
}

const std::string &Packed() {
    static const std::string packed = [] {
        std::vector<unsigned char> p = PlainDeflate(Plain(), true);
        return std::string(p.begin(), p.end());
    }();
    return packed;
}

void BM_PlainZlib(benchmark::State &state) {
    const bool compress = state.range(0) != 0;
    const std::string &in = compress ? Plain() : Packed();
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainDeflate(in, compress));
    // Both directions count the plain size, so their rates can be compared.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Plain().size()));
}
BENCHMARK(BM_PlainZlib)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_NativeZStream(benchmark::State &state) {
    const bool compress = state.range(0) != 0;
    const std::string &in = compress ? Plain() : Packed();
    ZStream *z = new ZStream();
    Blob *out = Blob::Create(0), *rest = Blob::Create(0);
    for (auto _ : state) {
        compress ? z->compress(out, in.data(), int(in.size()))
                 : z->decompress(out, in.data(), int(in.size()));
        // finish closes the stream, so the next iteration starts a new one on the same object. It
        // gets its own blob because it replaces what the blob held.
        z->finish(rest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Plain().size()));
    out->drop();
    rest->drop();
    z->drop();
}
BENCHMARK(BM_NativeZStream)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ScriptZStream(benchmark::State &state) {
    const bool compress = state.range(0) != 0;
    const std::string &in = compress ? Plain() : Packed();
    Log log;
    const ScriptRegistrar registrars[] = {RegisterStreamClasses, RegisterCoreClasses,
                                          RegisterZStreamClass};
    CreateScriptVM(log, registrars);
    HSQUIRRELVM v = GetScriptVM();
    const char *source = compress ? "return function(z, b) { local o = z.compress(b); "
                                    "o.append(z.finish()); return o; }"
                                  : "return function(z, b) { local o = z.decompress(b); "
                                    "o.append(z.finish()); return o; }";
    CompileFromBuffer("bench", source, int(std::strlen(source)));
    sq_pushroottable(v);
    sq_call(v, 1, SQTrue, SQTrue); // the function, under the compiled closure
    Blob *blob = Blob::Create(int(in.size()));
    std::memcpy(blob->getBuffer(), in.data(), in.size());
    sq_pushroottable(v);
    sq_pushstring(v, "ZStream", -1);
    sq_get(v, -2);
    sq_pushroottable(v);
    sq_call(v, 1, SQTrue, SQTrue); // a ZStream instance
    HSQOBJECT zstream;
    sq_getstackobj(v, -1, &zstream);
    // The instance lies above the root table and the class. This reference keeps it alive when all
    // three are popped, which leaves the script function on top for the loop.
    sq_addref(v, &zstream);
    sq_pop(v, 3);
    for (auto _ : state) {
        // sq_call removes its three arguments (this, zstream and blob) but leaves the callee, so a
        // copy is called. The copy and the result are the two values popped below.
        sq_push(v, -1);
        sq_pushroottable(v);
        sq_pushobject(v, zstream);
        PushBlob(v, blob);
        if (SQ_FAILED(sq_call(v, 3, SQTrue, SQTrue))) state.SkipWithError("script failed");
        sq_pop(v, 2);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Plain().size()));
    // Releasing needs the VM, so it comes before CloseScriptVM.
    sq_release(v, &zstream);
    blob->drop();
    CloseScriptVM();
}
BENCHMARK(BM_ScriptZStream)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tovrak

BENCHMARK_MAIN();
