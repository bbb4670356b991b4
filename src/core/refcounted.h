// Reference counting shared by every engine object that scripts can hold.
#pragma once

namespace tovrak {

class IRefCounted {
  public:
    virtual void grab() = 0;
    virtual void drop() = 0;
    virtual ~IRefCounted() = default;
};

// The count starts at 1: whoever creates the object owns that first reference.
template <typename Interface> class RefImpl : public Interface {
  public:
    void grab() override { ++refs_; }
    void drop() override {
        if (--refs_ == 0) delete this;
    }
    int refCount() const { return refs_; }

  private:
    int refs_ = 1;
};

} // namespace tovrak
