// make_closure_seeds OUTDIR SCRIPT...: writes OUTDIR/<n>.cnut for every script that compiles.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "squirrel.h"

// Compiles each script named on the command line twice, first without and then with debug info, in
// a fresh VM each time, and serializes the closures that compile into files in the output
// directory through this callback.
static SQInteger Write(SQUserPointer up, SQUserPointer data, SQInteger size) {
    return (SQInteger)std::fwrite(data, 1, (size_t)size, (std::FILE *)up);
}

int main(int argc, char **argv) {
    if (argc < 2) return 2;
    int written = 0;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string src = ss.str();
        for (int debug = 0; debug < 2; ++debug) {
            HSQUIRRELVM v = sq_open(1024);
            sq_enabledebuginfo(v, debug ? SQTrue : SQFalse);
            if (SQ_SUCCEEDED(
                    sq_compilebuffer(v, src.data(), (SQInteger)src.size(), argv[i], SQFalse))) {
                // The number is the argument index: the first script, argv[2], gives 2.cnut and,
                // with debug info, 2d.cnut.
                std::string out =
                    std::string(argv[1]) + "/" + std::to_string(i) + (debug ? "d" : "") + ".cnut";
                if (std::FILE *f = std::fopen(out.c_str(), "wb")) {
                    // Only closures that serialized without error are counted.
                    if (SQ_SUCCEEDED(sq_writeclosure(v, Write, f))) ++written;
                    std::fclose(f);
                }
            }
            sq_close(v);
        }
    }
    std::printf("%d closure seeds\n", written);
    return 0;
}
