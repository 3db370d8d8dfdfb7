// A large buffer of zeros that costs nothing until it is used: memory the
// kernel hands out is zero already, and a page of it is made only when it
// is first written (a vector's resize writes every byte at once, which at
// the start of a live picture is megabytes of page faults for pixels that
// are mostly never read). Internal to the host.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

namespace platform::host {

template <class T>
class Zeroed {
public:
    Zeroed() = default;
    explicit Zeroed(size_t count) : data_(static_cast<T*>(std::calloc(count ? count : 1, sizeof(T)))), size_(count)
    {
        if (!data_)
            throw std::bad_alloc();
    }

    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    size_t size() const { return size_; }
    T& operator[](size_t i) { return data_.get()[i]; }
    const T& operator[](size_t i) const { return data_.get()[i]; }
    T* begin() { return data(); }
    T* end() { return data() + size_; }

private:
    struct Free {
        void operator()(T* p) const { std::free(p); }
    };
    std::unique_ptr<T, Free> data_;
    size_t size_ = 0;
};

} // namespace platform::host
