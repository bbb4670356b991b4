// Owns the first reference of a counted engine object (Blob, File, ZStream...) for a test.
#pragma once

namespace tovrak::test {

template <typename T> struct Ref {
    T *p;
    explicit Ref(T *object) : p(object) {}
    ~Ref() {
        if (p) p->drop();
    }
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
    T *operator->() const { return p; }
    operator T *() const { return p; }
};

} // namespace tovrak::test
