#pragma once
// Reference counting for engine objects.
//
// Ownership is intrusive: an object starts with a count of 1 owned by whoever made it.
// `create()` helpers return a RefPtr that adopts that first reference, so no release pool
// is needed. Parents hold their children through RefPtr; actions and timers hold their
// target weakly or through RefPtr as their headers document.
//
// WeakRef<T> observes an object without owning it: it turns null once the object is
// destroyed. Popups that outlive the screen that opened them use it to check that the
// screen is still alive before touching it. Engine objects live on the main thread;
// counts are not atomic.
#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace mp {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++refCount_; }
    void release() {
        assert(refCount_ > 0);
        if (--refCount_ == 0) delete this;
    }
    int referenceCount() const { return refCount_; }

    // Shared flag that WeakRef watches; created on first use.
    const std::shared_ptr<Ref*>& weakControl();

private:
    int refCount_ = 1;
    std::shared_ptr<Ref*> weak_;
};
// A copy would start with the original's count and weak flag: engine objects are shared
// through RefPtr, never copied.
static_assert(!std::is_copy_constructible_v<Ref> && !std::is_copy_assignable_v<Ref>);

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Takes a new reference on p.
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(const RefPtr<U>& o) : RefPtr(static_cast<T*>(o.get())) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(RefPtr<U>&& o) noexcept : p_(o.detach()) {}
    ~RefPtr() {
        static_assert(std::is_base_of_v<Ref, T>, "RefPtr holds engine objects (kinds of Ref)");
        static_assert(!std::is_copy_constructible_v<T>, "a kind of Ref must not be copyable: share it through RefPtr");
        if (p_) p_->release();
    }

    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    // Wraps an object whose first reference the caller hands over (the count is not raised).
    static RefPtr adopt(T* p) {
        RefPtr r;
        r.p_ = p;
        return r;
    }
    T* detach() { return std::exchange(p_, nullptr); }

    T* get() const { return p_; }
    // Dereferencing a null RefPtr is a programmer error (asserted in Debug builds).
    T* operator->() const {
        assert(p_ && "RefPtr: dereference of null");
        return p_;
    }
    T& operator*() const {
        assert(p_ && "RefPtr: dereference of null");
        return *p_;
    }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }

private:
    T* p_ = nullptr;
};

// Makes a new object and adopts its first reference.
template <class T, class... Args>
RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>::adopt(new T(std::forward<Args>(args)...));
}

template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* p) {
        if (p) control_ = p->weakControl();
    }
    // Null once the object has been destroyed.
    T* get() const { return control_ && *control_ ? static_cast<T*>(*control_) : nullptr; }
    bool alive() const { return get() != nullptr; }
    RefPtr<T> lock() const { return RefPtr<T>(get()); }
    // Reaching through a WeakRef whose object is gone is a programmer error: check alive() or
    // lock() first (asserted in Debug builds).
    T* operator->() const {
        T* p = get();
        assert(p && "WeakRef: dereference of a destroyed or null object");
        return p;
    }
    explicit operator bool() const { return alive(); }

private:
    std::shared_ptr<Ref*> control_;
};

}  // namespace mp
