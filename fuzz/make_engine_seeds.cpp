// Writes the seed corpora of the engine harnesses, one folder each under the given directory,
// with the engine's own writers and the test fixtures: nothing comes from outside.
// Usage: make_engine_seeds <directory>
#include "core/blob.h"
#include "core/zstream.h"
#include "core/log.h"
#include "graphics/canvas.h"
#include "graphics/canvas_binding.h"
#include "graphics/image_file.h"
#include "image_fixtures.h"
#include "png_writer.h"
#include "jpeg_fixture.h"
#include "script/binding.h"
#include "script/payload.h"
#include "script/object_reader.h"
#include "core/core_binding.h"
#include "filesystem/stream_binding.h"
#include "script/vm.h"
#include "sound_data.h"
#include "tiny_font.h"

#include <sndfile.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tovrak;
using Bytes = std::vector<unsigned char>;

namespace {

// main sets this once, before the seed functions run. Put makes one folder per harness below it,
// and ArchiveSeeds also keeps a temporary file directly in it.
fs::path g_dir;

// Creates the folder on every call, so no seed function has to prepare its own. An existing file
// of the same name is truncated, so a second run replaces the seeds it writes. Binary mode keeps
// the bytes exactly as given.
void Put(const std::string &harness, const std::string &name, const Bytes &bytes) {
    fs::create_directories(g_dir / harness);
    std::ofstream(g_dir / harness / name, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

void Put(const std::string &harness, const std::string &name, const std::string &text) {
    Put(harness, name, Bytes(text.begin(), text.end()));
}

// Takes the bytes by value, so the caller's vector stays unchanged and one font or sound can be
// given several prefixes in turn. The prefix holds the bytes that a harness takes off the front as
// its own settings.
Bytes Prefixed(Bytes bytes, std::initializer_list<unsigned char> prefix) {
    bytes.insert(bytes.begin(), prefix);
    return bytes;
}

// Copies the whole blob whatever its position. The copy outlives the blob, and callers rely on
// that when they drop it or have it filled again.
Bytes BytesOf(Blob *blob) {
    return Bytes(blob->getBuffer(), blob->getBuffer() + blob->getSize());
}

// The harness takes the first byte modulo the input size as the point where it splits the text.
// Here 0x10 is 16, so the first piece is "[Engine]", its newline and "Title =", and the value
// starts in the second piece.
void ConfigSeeds() {
    Put("fuzz_config", "engine",
        std::string("\x10") + "[Engine]\nTitle = My Game\nFullscreen=1\r\n"
                              "[Audio]\nVolume= 80  \n; comment\n[Video]\nSize=640x480\n");
    // A split of 3 cuts "junk" into "jun" and "k". The lines cover a line without "=", an empty
    // key, a value that starts with "=", a header without its bracket, a tab, text after a bracket
    // and a last line without a newline.
    Put("fuzz_config", "odd",
        std::string("\x03") + "junk\n[ Spaced Name ]\nkey with space = v[1]\n"
                              "=novalue\nk==x\n[unterminated\nk=\tv\n[x]trailing\nlast=1");
}

// These seeds have no leading settings byte, because the harness uses the whole input as the path.
// They cover its three roots, backslashes, a doubled slash, a "." part and a root with nothing
// after it.
void SandboxSeeds() {
    const char *paths[] = {"/data/images/a.png", "/common/system/icon.png",
                           "/engine/engine.cfg", "/data\\x\\y",
                           "/data//x/./y",       "/data"};
    int i = 0;
    for (const char *p : paths)
        Put("fuzz_sandbox", "path" + std::to_string(i++), std::string(p));
}

// Each seed is a compressed text behind two settings bytes. In the harness 0xFF gives pieces of 1
// + 255 * 37 = 9436 bytes, enough to pass each of these streams in one call, and 0x00 gives a
// buffer size of 100. The second text inflates to 3004 bytes, far more than that buffer.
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
        // The compressor may hold back output until finish, so a seed needs both parts in this
        // order. The first part is copied before finish because the same blob receives the rest.
        // The stream object then goes on to the next text.
        z->finish(out);
        const Bytes rest = BytesOf(out);
        packed.insert(packed.end(), rest.begin(), rest.end());
        Put("fuzz_zstream", "z" + std::to_string(i++), Prefixed(packed, {0xFF, 0x00}));
    }
    out->drop();
    z->drop();
}

// GIFs with real LZW data (codes that grow), written by the GIF writer of the graphics tests.
const Bytes kGifSeeds[] = {
    // 12x8 interlaced, local table, transparent, then a second frame
    {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x0C, 0x00, 0x08, 0x00, 0xF0, 0x00, 0x00, 0x01, 0x02, 0x03,
     0x04, 0x05, 0x06, 0x21, 0xFF, 0x0B, 0x4E, 0x45, 0x54, 0x53, 0x43, 0x41, 0x50, 0x45, 0x32, 0x2E,
     0x30, 0x03, 0x01, 0x00, 0x00, 0x00, 0x21, 0xFE, 0x0E, 0x6D, 0x61, 0x64, 0x65, 0x20, 0x62, 0x79,
     0x20, 0x61, 0x20, 0x74, 0x65, 0x73, 0x74, 0x00, 0x21, 0xF9, 0x04, 0x09, 0x0A, 0x00, 0x03, 0x00,
     0x2C, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x08, 0x00, 0xC3, 0x00, 0xFF, 0x00, 0x10, 0xEF, 0x05,
     0x20, 0xDF, 0x0A, 0x30, 0xCF, 0x0F, 0x40, 0xBF, 0x14, 0x50, 0xAF, 0x19, 0x60, 0x9F, 0x1E, 0x70,
     0x8F, 0x23, 0x80, 0x7F, 0x28, 0x90, 0x6F, 0x2D, 0xA0, 0x5F, 0x32, 0xB0, 0x4F, 0x37, 0xC0, 0x3F,
     0x3C, 0xD0, 0x2F, 0x41, 0xE0, 0x1F, 0x46, 0xF0, 0x0F, 0x4B, 0x03, 0x20, 0x08, 0x1A, 0x2C, 0x3E,
     0xD0, 0x09, 0x38, 0x88, 0x2D, 0x98, 0x05, 0x49, 0x2D, 0xE9, 0x17, 0x66, 0x8C, 0x0A, 0xA0, 0x71,
     0xD0, 0xF9, 0x40, 0x1E, 0x5A, 0x85, 0x05, 0x48, 0x60, 0xC5, 0x68, 0x24, 0x00, 0x2C, 0x02, 0x00,
     0x01, 0x00, 0x04, 0x00, 0x03, 0x00, 0x00, 0x03, 0x04, 0x58, 0xBA, 0xAC, 0x09, 0x00, 0x3B},
    // GIF87a, 8 colours, codes growing from 4 to 7 bits
    {0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x10, 0x00, 0x0C, 0x00, 0xF2, 0x00, 0x00, 0x00, 0x00, 0x00,
     0x20, 0x03, 0x07, 0x40, 0x06, 0x0E, 0x60, 0x09, 0x15, 0x80, 0x0C, 0x1C, 0xA0, 0x0F, 0x23, 0xC0,
     0x12, 0x2A, 0xE0, 0x15, 0x31, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x0C, 0x00, 0x00, 0x03,
     0x3B, 0x48, 0x2A, 0xDC, 0xF1, 0x26, 0xB6, 0x68, 0x86, 0x2D, 0xF8, 0x05, 0x5C, 0x9A, 0x1D, 0x4A,
     0x48, 0x50, 0xCD, 0x61, 0x6A, 0x1F, 0x07, 0xAC, 0xEC, 0xC7, 0x6A, 0xA1, 0xC6, 0xB2, 0x94, 0x26,
     0xAF, 0xF5, 0x23, 0xEE, 0x4D, 0x68, 0x1E, 0x94, 0x4F, 0x88, 0xF3, 0xF3, 0x58, 0x7E, 0x21, 0xE3,
     0xA0, 0xC1, 0x11, 0x2A, 0x28, 0x1C, 0x12, 0xA3, 0xC8, 0x08, 0x25, 0x00, 0x00, 0x3B},
};

void ImageSeeds() {
    const std::vector<RGBA> pixels = {{255, 0, 0, 255},     {0, 255, 0, 128}, {0, 0, 255, 0},
                                      {255, 255, 255, 255}, {1, 2, 3, 4},     {9, 8, 7, 6}};
    Put("fuzz_image", "bmp", test::encodeBmp24(3, 2, pixels));
    Put("fuzz_image", "tga", test::encodeTga32(3, 2, pixels));
    Put("fuzz_image", "tga-rle", test::encodeTgaRle24(3, 2, pixels));
    Put("fuzz_image", "pcx", test::encodePcx24(3, 2, pixels));
    Put("fuzz_image", "gif",
        test::encodeGif(3, 2, {{0, 0, 0, 0}, {255, 0, 0, 255}}, {0, 1, 1, 0, 1, 0}));
    int gif = 0;
    for (const Bytes &b : kGifSeeds)
        Put("fuzz_image", "gif-lzw" + std::to_string(gif++), b);
    Canvas *canvas = Canvas::create(3, 2, pixels.data());
    Blob *png = Blob::Create(0);
    // The PNG seed comes from the engine's own writer and is skipped if the canvas can't be made
    // or saved.
    if (canvas && SaveCanvas(png, canvas)) Put("fuzz_image", "png", BytesOf(png));
    png->drop();
    if (canvas) canvas->drop();
    // the other PNG layouts: palette with alpha entries, 2-bit grey with a transparent value,
    // 16-bit RGB, interlaced grey and alpha
    test::PngLayout palette;
    palette.colorType = 3;
    palette.bitDepth = 4;
    // Nine bytes make three RGB entries, so pixel index 3 below points past the palette. Only two
    // entries have an alpha value; PNG treats the remaining one as opaque.
    palette.palette = {0, 0, 0, 255, 0, 0, 0, 255, 0};
    palette.paletteAlpha = {0, 128};
    Put("fuzz_image", "png-palette", test::EncodePng(3, 2, palette, {0, 1, 2, 3, 1, 0}));
    test::PngLayout grey;
    grey.colorType = 0;
    grey.bitDepth = 2;
    grey.keyed = true;
    // Two of the six pixels have the grey value 1 and so match the transparent key.
    grey.key[0] = 1;
    Put("fuzz_image", "png-grey", test::EncodePng(3, 2, grey, {0, 1, 2, 3, 1, 0}));
    test::PngLayout deep;
    deep.colorType = 2;
    deep.bitDepth = 16;
    // Two pixels of three samples each. The values 65535 and 300 don't fit in 8 bits, so the high
    // byte of a sample matters.
    Put("fuzz_image", "png-16", test::EncodePng(2, 1, deep, {1, 2, 3, 65535, 300, 7}));
    test::PngLayout interlaced;
    interlaced.colorType = 4;
    interlaced.interlaced = true;
    // Grey and alpha are two samples per pixel, so 3 x 3 pixels need 18 values. At this size the
    // second and third of PNG's seven interlace passes hold no pixels.
    Put("fuzz_image", "png-interlaced",
        test::EncodePng(3, 3, interlaced, std::vector<uint16_t>(18, 77)));
    // JPEG: a progressive file, and the same with its last scan repeated (the decoder walks
    // every block once per scan)
    Put("fuzz_image", "jpeg-progressive", test::kProgressive);
    Bytes scans = test::kProgressive;
    // Cuts off the two-byte end marker so that more scans can follow; it is put back after the
    // loop.
    scans.resize(scans.size() - 2);
    size_t last = 0;
    // FF DA starts a scan. Inside compressed scan data an FF byte is followed by 00 or a restart
    // marker, so the last match is the header of the last scan. The search starts after the
    // two-byte start marker.
    for (size_t i = 2; i + 1 < scans.size(); ++i)
        if (scans[i] == 0xFF && scans[i + 1] == 0xDA) last = i;
    // A separate copy is needed because a vector can't insert a range of its own elements. With 20
    // repeats the file holds this scan 21 times.
    const Bytes scan(scans.begin() + long(last), scans.end());
    for (int i = 0; i < 20; ++i)
        scans.insert(scans.end(), scan.begin(), scan.end());
    scans.push_back(0xFF);
    scans.push_back(0xD9);
    Put("fuzz_image", "jpeg-scans", scans);
    // The header "2 2 2 1" means 2 wide, 2 high, 2 colours and 1 character per pixel. Colour "b"
    // is None, which is transparent.
    Put("fuzz_image", "xpm",
        std::string("/* XPM */\nstatic char *x[] = {\n\"2 2 2 1\",\n"
                    "\"a c #FF0000\",\n\"b c None\",\n\"ab\",\n\"ba\"};\n"));
    Put("fuzz_image", "pnm", std::string("P3\n2 2\n255\n255 0 0 0 255 0 0 0 255 1 2 3\n"));
}

// Every sound is written three times, because the harness takes its first byte modulo 3: 0 opens
// it as a sound with the streaming flag off, 1 with the flag on, and 2 as a sound effect.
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
        // An empty result means there is no encoded file, so this format is left out and the
        // others still get their seeds.
        if (bytes.empty()) continue;
        for (unsigned char mode = 0; mode < 3; ++mode)
            Put("fuzz_sound", std::string(e.name) + "-" + char('0' + mode),
                Prefixed(bytes, {mode}));
    }
    for (unsigned char mode = 0; mode < 3; ++mode)
        Put("fuzz_sound", std::string("mod-") + char('0' + mode),
            Prefixed(test::MakeModule(), {mode}));
}

// The texts cover a negative zero, an integer above the signed 64-bit maximum, a surrogate pair, a
// bare string between whitespace and deep nesting.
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

// Drops the log argument so that the function fits the ScriptRegistrar array beside the other two.
bool RegisterCanvas(HSQUIRRELVM v, Log &) {
    return RegisterCanvasClass(v);
}

// Runs small scripts and stores what each returns through WriteObject, the counterpart of the
// ReadObject call in the harness. The classes must be registered first, since some scripts create
// a Blob or Canvas. Without a VM it returns before writing anything, the texture records included.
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
            // The root table is the "this" of the compiled closure and the one argument that
            // sq_call counts. The call leaves the result on top, where WriteObject reads it at -1.
            sq_pushroottable(v);
            Blob *out = Blob::Create(0);
            if (SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue)) && WriteObject(v, -1, out))
                Put("fuzz_read_object", "value" + std::to_string(i), BytesOf(out));
            else
                std::fprintf(stderr, "seed %d: %s\n", i, GetLastScriptError().c_str());
            out->drop();
        }
        // Removes the closure and any result, whichever step failed, so each script starts from
        // the same stack height.
        sq_settop(v, top);
        // Counts failed scripts too, so the number in a file name is the script's index in the
        // array.
        ++i;
    }
    CloseScriptVM();
    // Texture records, written by hand (making a texture needs a GL context): a 2 x 2 one and
    // the 27 bytes that claim 16000 x 16000 pixels.
    for (const int side : {2, 16000}) {
        Blob *out = Blob::Create(0);
        // The 7 is the length of the class name that follows. Three words, the name and two sides
        // make 12 + 7 + 8 = 27 bytes; the small record adds 4 pixels of 4 bytes, 43 in all.
        const int32_t words[] = {int32_t(0xD89BF8B4), TAG_TEXTURE, 7};
        for (int32_t word : words)
            WriteInt32(out, word);
        out->write("Texture", 7);
        WriteInt32(out, side);
        WriteInt32(out, side);
        if (side == 2)
            for (int i = 0; i < 4; ++i)
                WriteInt32(out, int32_t(0x11223344 * (i + 1)));
        Put("fuzz_read_object", "texture" + std::to_string(side), BytesOf(out));
        out->drop();
    }
}

// Game archives as tovrakc packs them: folders, files, a stored and a deflated entry.
void ArchiveSeeds() {
    const struct {
        const char *name;
        std::vector<std::pair<std::string, std::string>> entries;
    } archives[] = {
        {"game.zip",
         {{"game.nut", "function main() { print(1); }"}, {"lib/", ""}, {"lib/a.txt", "abc"}}},
        {"deep.zip", {{"a/b/c/d.txt", std::string(3000, 'd')}, {"e.bin", std::string(1, '\0')}}},
        {"empty.zip", {}},
    };
    for (const auto &a : archives) {
        // The archive is built outside the corpus folder and removed afterwards, so only finished
        // seeds stay there. The directory must already exist, which the Put calls of the earlier
        // seed functions ensure.
        const fs::path path = g_dir / "fuzz_archive.tmp";
        int code = 0;
        zip_t *zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (!zip) continue;
        for (const auto &[name, content] : a.entries) {
            // A trailing slash marks a folder, which has no content to add. Names must not be
            // empty, because back() needs a character. deep.zip lists no folders, so they exist
            // only through the path of its file.
            if (name.back() == '/') {
                zip_dir_add(zip, name.c_str(), 0);
                continue;
            }
            // libzip reads the buffer no earlier than zip_close needs it and releases it with
            // free, so it must come from malloc and must not be freed here. Empty content passes a
            // null pointer, a length of 0 and no request to free.
            void *copy = content.empty() ? nullptr : std::malloc(content.size());
            if (copy) std::memcpy(copy, content.data(), content.size());
            const zip_int64_t at =
                zip_file_add(zip, name.c_str(),
                             zip_source_buffer(zip, copy, content.size(), copy != nullptr), 0);
            // Contents under 100 bytes are stored as they are. The 3000-byte file keeps the
            // default method and is the deflated one. A negative index means the entry wasn't
            // added.
            if (at >= 0 && content.size() < 100)
                zip_set_file_compression(zip, zip_uint64_t(at), ZIP_CM_STORE, 0);
        }
        // The file is written here, so it can be read back only after this call. By default libzip
        // writes no file for an archive without entries; the stream then yields nothing and
        // empty.zip is a zero-byte seed.
        zip_close(zip);
        std::ifstream in(path, std::ios::binary);
        Put("fuzz_archive", a.name, Bytes(std::istreambuf_iterator<char>(in), {}));
        fs::remove(path);
    }
}

// The first byte picks the pixel size; the rest is the font file.
void FontSeeds() {
    const Bytes font = text_test::TinyTrueTypeFont();
    // With the harness's formula 12 gives 13 pixels. 200 gives 1 + 8 + 200 = 209, because bytes
    // from 192 up add 200. The 9 of the cut font gives 10.
    Put("fuzz_font", "tiny", Prefixed(font, {12}));
    Put("fuzz_font", "tiny_large", Prefixed(font, {200}));
    // Keeps the start of the file, where a TrueType font has its table directory, and loses
    // whatever lies in the second half.
    Bytes cut(font.begin(), font.begin() + font.size() / 2);
    Put("fuzz_font", "tiny_cut", Prefixed(cut, {9}));
}

} // namespace

int main(int argc, char **argv) {
    // Exactly one argument is accepted; otherwise nothing is written and the exit code is 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    // Must come before the calls below, since they all write under this directory. ArchiveSeeds
    // must not be the first of them, because it opens its temporary file before its first Put.
    g_dir = argv[1];
    ConfigSeeds();
    SandboxSeeds();
    ZStreamSeeds();
    ImageSeeds();
    SoundSeeds();
    ObjectSeeds();
    JsonSeeds();
    ArchiveSeeds();
    FontSeeds();
    return 0;
}
