// libFuzzer entry for the object reader (configure with clang and -DTOVRAK_FUZZ=ON; see
// tests/script/CMakeLists.txt).
#include "read_object_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tovrak::test::ReadObjectOnce(data, size);
    return 0;
}
