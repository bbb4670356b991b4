// Holds the creating reference of an engine object for the length of a scope, so objects made
// on a failing path are released whatever way the function leaves.
#pragma once

namespace tovrak {

template <typename T> class OwnedRef {
  public:
    explicit OwnedRef(T *object = nullptr) : object_(object) {}
    OwnedRef(const OwnedRef &) = delete;
    OwnedRef &operator=(const OwnedRef &) = delete;
    ~OwnedRef() {
        if (object_) object_->drop();
    }

    T *get() const { return object_; }
    T *operator->() const { return object_; }
    T &operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // Hands the reference on to the caller.
    T *release() {
        T *object = object_;
        object_ = nullptr;
        return object;
    }

  private:
    T *object_;
};

} // namespace tovrak
