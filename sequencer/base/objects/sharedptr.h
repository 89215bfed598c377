// Reference holders.
//
// `SharedPtr` holds one reference on a reference-counted object (anything with addRef/release)
// and gives it back when it is destroyed or reassigned. `OwningPtr` owns an object that is not
// reference counted (an iterator, a container) and deletes it. Each holder is used by one thread
// at a time.
#pragma once

#include <utility>

template <class T> class SharedPtr {
public:
    SharedPtr() = default;
    // Adds a reference for this holder.
    SharedPtr(T* object) : ptr(object) {
        if (ptr) ptr->addRef();
    }
    SharedPtr(const SharedPtr& other) : SharedPtr(other.ptr) {}
    SharedPtr(SharedPtr&& other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }
    ~SharedPtr() {
        if (ptr) ptr->release();
    }

    SharedPtr& operator=(T* object) {
        if (object) object->addRef();
        T* old = ptr;
        ptr = object;
        if (old) old->release();
        return *this;
    }
    SharedPtr& operator=(const SharedPtr& other) { return *this = other.ptr; }
    SharedPtr& operator=(SharedPtr&& other) noexcept {
        if (this != &other) {
            T* old = ptr;
            ptr = other.ptr;
            other.ptr = nullptr;
            if (old) old->release();
        }
        return *this;
    }

    // Takes over a reference the caller already holds (a creator's result) without adding one.
    static SharedPtr adopt(T* object) {
        SharedPtr holder;
        holder.ptr = object;
        return holder;
    }
    // Hands the held reference to the caller; the holder becomes empty.
    T* detach() { return std::exchange(ptr, nullptr); }

    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    T& operator*() const { return *ptr; }
    operator T*() const { return ptr; }

    bool operator==(const SharedPtr& other) const { return ptr == other.ptr; }

private:
    T* ptr = nullptr;
};

template <class T> class OwningPtr {
public:
    OwningPtr() = default;
    OwningPtr(T* object) : ptr(object) {}
    OwningPtr(const OwningPtr&) = delete;
    OwningPtr& operator=(const OwningPtr&) = delete;
    OwningPtr(OwningPtr&& other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }
    ~OwningPtr() { delete ptr; }

    OwningPtr& operator=(T* object) {
        if (object != ptr) {
            delete ptr;
            ptr = object;
        }
        return *this;
    }
    OwningPtr& operator=(OwningPtr&& other) noexcept {
        if (this != &other) {
            delete ptr;
            ptr = std::exchange(other.ptr, nullptr);
        }
        return *this;
    }

    T* detach() { return std::exchange(ptr, nullptr); }
    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    T& operator*() const { return *ptr; }
    operator T*() const { return ptr; }

private:
    T* ptr = nullptr;
};
