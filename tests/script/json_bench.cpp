// JSONParse and JSONStringify throughput on a multi-megabyte document, beside RapidJSON's
// reader with a handler that builds nothing (the ceiling for building script values).
#include "script/json.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

namespace tovrak {
namespace {

// About 10 MB of records mixing every value kind, as game data files do.
std::string Document() {
    std::string text = "[";
    for (int i = 0; text.size() < (10u << 20); ++i) {
        if (i) text += ',';
        text += "{\"id\":" + std::to_string(i) + ",\"name\":\"record " + std::to_string(i) +
                "\",\"score\":" + std::to_string(i * 0.25) +
                ",\"tags\":[\"red\",\"green\",\"blue\"],\"pos\":{\"x\":" + std::to_string(i % 640) +
                ",\"y\":" + std::to_string(i % 480) + "},\"alive\":true,\"owner\":null}";
    }
    return text + "]";
}

const std::string &Text() {
    static const std::string text = Document();
    return text;
}

void BM_ParseJSON(benchmark::State &state) {
    HSQUIRRELVM v = sq_open(1024);
    const std::string &text = Text();
    for (auto _ : state) {
        if (!ParseJSON(v, text.data(), SQInteger(text.size()))) state.SkipWithError("parse failed");
        sq_poptop(v); // releasing the value is part of the cost a script pays
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    sq_close(v);
}
BENCHMARK(BM_ParseJSON)->Unit(benchmark::kMillisecond);

// The same without the release of the value: reading alone.
void BM_ParseJSONKeep(benchmark::State &state) {
    HSQUIRRELVM v = sq_open(1024);
    const std::string &text = Text();
    for (auto _ : state) {
        if (!ParseJSON(v, text.data(), SQInteger(text.size()))) state.SkipWithError("parse failed");
        state.PauseTiming();
        sq_poptop(v);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    sq_close(v);
}
BENCHMARK(BM_ParseJSONKeep)->Unit(benchmark::kMillisecond);

void BM_StringifyValue(benchmark::State &state) {
    HSQUIRRELVM v = sq_open(1024);
    const std::string &text = Text();
    ParseJSON(v, text.data(), SQInteger(text.size()));
    SQInteger written = 0;
    for (auto _ : state) {
        if (!StringifyValue(v, -1)) state.SkipWithError("stringify failed");
        written = sq_getsize(v, -1);
        sq_poptop(v);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * written);
    sq_close(v);
}
BENCHMARK(BM_StringifyValue)->Unit(benchmark::kMillisecond);

void BM_RapidJsonReaderOnly(benchmark::State &state) {
    const std::string &text = Text();
    for (auto _ : state) {
        rapidjson::MemoryStream stream(text.data(), text.size());
        rapidjson::BaseReaderHandler<> handler;
        rapidjson::Reader reader;
        benchmark::DoNotOptimize(reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_RapidJsonReaderOnly)->Unit(benchmark::kMillisecond);

// The peers for both directions: RapidJSON into its DOM (freed each time, as a script's value
// is) and out of it.
void BM_RapidJsonDomParse(benchmark::State &state) {
    const std::string &text = Text();
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(doc.HasParseError());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_RapidJsonDomParse)->Unit(benchmark::kMillisecond);

void BM_RapidJsonDomWrite(benchmark::State &state) {
    rapidjson::Document doc;
    doc.Parse(Text().data(), Text().size());
    size_t written = 0;
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        written = buffer.GetSize();
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(written));
}
BENCHMARK(BM_RapidJsonDomWrite)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tovrak

BENCHMARK_MAIN();
