// Writes the seed corpora of the engine harnesses, one folder each under the given directory,
// with the engine's own writers and the test fixtures: nothing comes from outside.
// Usage: make_engine_seeds <directory>
#include "core/blob.h"
#include "core/zstream.h"
#include "engine/log.h"
#include "graphics/canvas.h"
#include "graphics/canvas_binding.h"
#include "graphics/image_file.h"
#include "image_fixtures.h"
#include "script/object_reader.h"
#include "script/script_classes.h"
#include "script/vm.h"
#include "sound_data.h"

#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tovrak;
using Bytes = std::vector<unsigned char>;

namespace {

fs::path g_dir;

void Put(const std::string &harness, const std::string &name, const Bytes &bytes) {
    fs::create_directories(g_dir / harness);
    std::ofstream(g_dir / harness / name, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

void Put(const std::string &harness, const std::string &name, const std::string &text) {
    Put(harness, name, Bytes(text.begin(), text.end()));
}

Bytes Prefixed(Bytes bytes, std::initializer_list<unsigned char> prefix) {
    bytes.insert(bytes.begin(), prefix);
    return bytes;
}

Bytes BytesOf(Blob *blob) {
    return Bytes(blob->getBuffer(), blob->getBuffer() + blob->getSize());
}

void ConfigSeeds() {
    Put("fuzz_config", "engine",
        std::string("\x10") + "[Engine]\nTitle = My Game\nFullscreen=1\r\n"
                              "[Audio]\nVolume= 80  \n; comment\n[Video]\nSize=640x480\n");
    Put("fuzz_config", "odd",
        std::string("\x03") + "junk\n[ Spaced Name ]\nkey with space = v[1]\n"
                              "=novalue\nk==x\n[unterminated\nk=\tv\n[x]trailing\nlast=1");
}

void SandboxSeeds() {
    const char *paths[] = {"/data/images/a.png", "/common/system/icon.png",
                           "/engine/engine.cfg", "/data\\x\\y",
                           "/data//x/./y",       "/data"};
    int i = 0;
    for (const char *p : paths)
        Put("fuzz_sandbox", "path" + std::to_string(i++), std::string(p));
}

void ZStreamSeeds() {
    ZStream *z = new ZStream;
    Blob *out = Blob::Create(0);
    const std::string texts[] = {"hello hello hello hello", std::string(3000, 'a') + "tail",
                                 "\x01\x02\x03\x04 binary \xff\xfe"};
    int i = 0;
    for (const std::string &t : texts) {
        Bytes packed;
        z->compress(out, t.data(), int(t.size()));
        packed = BytesOf(out);
        z->finish(out);
        const Bytes rest = BytesOf(out);
        packed.insert(packed.end(), rest.begin(), rest.end());
        Put("fuzz_zstream", "z" + std::to_string(i++), Prefixed(packed, {0xFF, 0x00}));
    }
    out->drop();
    z->drop();
}

void ImageSeeds() {
    const std::vector<RGBA> pixels = {{255, 0, 0, 255},     {0, 255, 0, 128}, {0, 0, 255, 0},
                                      {255, 255, 255, 255}, {1, 2, 3, 4},     {9, 8, 7, 6}};
    Put("fuzz_image", "bmp", test::encodeBmp24(3, 2, pixels));
    Put("fuzz_image", "tga", test::encodeTga32(3, 2, pixels));
    Put("fuzz_image", "tga-rle", test::encodeTgaRle24(3, 2, pixels));
    Put("fuzz_image", "pcx", test::encodePcx24(3, 2, pixels));
    Put("fuzz_image", "gif",
        test::encodeGif(3, 2, {{0, 0, 0, 0}, {255, 0, 0, 255}}, {0, 1, 1, 0, 1, 0}));
    Canvas *canvas = Canvas::create(3, 2, pixels.data());
    Blob *png = Blob::Create(0);
    if (canvas && SaveCanvas(png, canvas)) Put("fuzz_image", "png", BytesOf(png));
    png->drop();
    if (canvas) canvas->drop();
    Put("fuzz_image", "xpm",
        std::string("/* XPM */\nstatic char *x[] = {\n\"2 2 2 1\",\n"
                    "\"a c #FF0000\",\n\"b c None\",\n\"ab\",\n\"ba\"};\n"));
    Put("fuzz_image", "pnm", std::string("P3\n2 2\n255\n255 0 0 0 255 0 0 0 255 1 2 3\n"));
}

void SoundSeeds() {
    const struct {
        const char *name;
        int format, channels;
    } encodings[] = {
        {"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},
        {"wav-mono-float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1},
        {"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2},
        {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2},
        {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2},
    };
    for (const auto &e : encodings) {
        const Bytes bytes = test::Encode(e.format, 300, 22050, e.channels);
        if (bytes.empty()) continue;
        for (unsigned char mode = 0; mode < 3; ++mode)
            Put("fuzz_sound", std::string(e.name) + "-" + char('0' + mode),
                Prefixed(bytes, {mode}));
    }
    for (unsigned char mode = 0; mode < 3; ++mode)
        Put("fuzz_sound", std::string("mod-") + char('0' + mode),
            Prefixed(test::MakeModule(), {mode}));
}

void JsonSeeds() {
    const char *texts[] = {
        "{\"name\": \"level 1\", \"size\": [640, 480], \"scale\": 1.5e0, \"on\": true}",
        "[null, false, -0, 12345678901234567890, \"\\u00e9\\ud83d\\ude00\\n\\\"\", {}, []]",
        " \t\r\n\"just a string\" ",
        "[[[[[[[[[[{\"a\": [{\"b\": {}}]}]]]]]]]]]]",
    };
    int i = 0;
    for (const char *t : texts)
        Put("fuzz_json", "json" + std::to_string(i++), std::string(t));
}

bool RegisterCanvas(HSQUIRRELVM v, Log &) {
    return RegisterCanvasClass(v);
}

void ObjectSeeds() {
    Log log;
    const ScriptRegistrar registrars[] = {RegisterStreamClasses, RegisterCoreClasses,
                                          RegisterCanvas};
    if (!CreateScriptVM(log, registrars)) return;
    HSQUIRRELVM v = GetScriptVM();
    const char *values[] = {
        "return null",
        "return [1, -2, 3.5, \"text\", true, false, null]",
        "return {a = 1, b = [1, 2, {c = \"d\"}], [3] = 4.25}",
        "return function(x) { return x * 2 + 1 }",
        "return Blob.FromString(\"blob bytes\")",
        "return Canvas(2, 3, 0x11223344)",
        "return {list = [Blob.FromString(\"\"), {}], fn = @(a, b) a + b, s = \"\"}",
    };
    int i = 0;
    for (const char *source : values) {
        const SQInteger top = sq_gettop(v);
        if (CompileFromBuffer("seed", source, int(std::string(source).size()))) {
            sq_pushroottable(v);
            Blob *out = Blob::Create(0);
            if (SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue)) && WriteObject(v, -1, out))
                Put("fuzz_read_object", "value" + std::to_string(i), BytesOf(out));
            else
                std::fprintf(stderr, "seed %d: %s\n", i, GetLastScriptError().c_str());
            out->drop();
        }
        sq_settop(v, top);
        ++i;
    }
    CloseScriptVM();
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    g_dir = argv[1];
    ConfigSeeds();
    SandboxSeeds();
    ZStreamSeeds();
    ImageSeeds();
    SoundSeeds();
    ObjectSeeds();
    JsonSeeds();
    return 0;
}
