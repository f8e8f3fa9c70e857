#pragma once
// Intrusive reference counting for engine objects (nodes, actions, requests).
// An object starts with one reference owned by its creator. Factories hand
// that reference to the autorelease pool, which drops it when the frame ends,
// so a factory's result lives until then unless something retains it.
// Reference counts are touched on the main thread only.

#include <cassert>
#include <cstdint>
#include <utility>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    /// Drops one reference; the object is deleted when none is left.
    void release();
    /// Hands one reference to the autorelease pool; returns this.
    Ref* autorelease();

    std::uint32_t getReferenceCount() const { return referenceCount_; }

protected:
    Ref() = default;
    virtual ~Ref() = default;

private:
    std::uint32_t referenceCount_ = 1;
};

/// Owning smart pointer over a Ref: retains on copy and adoption, releases on reset.
template <class T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    /// Retains `object` (the pointer shares ownership with whoever made it).
    explicit RefPtr(T* object) : object_(object) {
        if (object_) object_->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class U> RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& other) {
        RefPtr copy(other);
        swap(copy);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        RefPtr moved(std::move(other));
        swap(moved);
        return *this;
    }

    void reset(T* object = nullptr) {
        if (object) object->retain();
        T* previous = std::exchange(object_, object);
        if (previous) previous->release();
    }
    void swap(RefPtr& other) noexcept { std::swap(object_, other.object_); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    bool operator==(const RefPtr& other) const = default;

private:
    T* object_ = nullptr;
};

template <class T> RefPtr<T> makeRef(T* object) { return RefPtr<T>(object); }

} // namespace engine
