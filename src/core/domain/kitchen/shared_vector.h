#pragma once

// A vector whose copies share one buffer until one of them is changed (copy on write): an order handed on
// to the screen, the stream's listeners and the grid costs a pointer, not a copy of every line. Reads never
// copy; any non-const access gives the changed copy a buffer of its own first. A reference taken through
// non-const access is only valid until the vector is copied.

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace venquil {

template <typename T> class SharedVector {
public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    SharedVector() = default;
    SharedVector(std::vector<T> values) // NOLINT(google-explicit-constructor): stands in for the vector
        : _data(values.empty() ? nullptr : std::make_shared<std::vector<T>>(std::move(values))) {}
    SharedVector(std::initializer_list<T> values) : SharedVector(std::vector<T>(values)) {}
    template <typename It> SharedVector(It first, It last) : SharedVector(std::vector<T>(first, last)) {}

    // ---- reading ----
    const std::vector<T>& vector() const { return _data ? *_data : empty_vector(); }
    operator const std::vector<T>&() const { return vector(); } // NOLINT(google-explicit-constructor)
    size_type size() const { return vector().size(); }
    bool empty() const { return vector().empty(); }
    const_iterator begin() const { return vector().begin(); }
    const_iterator end() const { return vector().end(); }
    const_iterator cbegin() const { return vector().begin(); }
    const_iterator cend() const { return vector().end(); }
    const_reverse_iterator rbegin() const { return vector().rbegin(); }
    const_reverse_iterator rend() const { return vector().rend(); }
    const T& front() const { return vector().front(); }
    const T& back() const { return vector().back(); }
    const T& operator[](size_type i) const { return vector()[i]; }
    const T& at(size_type i) const { return vector().at(i); }
    // Whether both share one buffer (then they are equal without comparing).
    bool sharesWith(const SharedVector& other) const { return _data == other._data; }

    // ---- changing: the buffer becomes this copy's own first ----
    std::vector<T>& mutableVector() {
        if (!_data)
            _data = std::make_shared<std::vector<T>>();
        else if (_data.use_count() > 1)
            _data = std::make_shared<std::vector<T>>(*_data);
        return *_data;
    }
    iterator begin() { return mutableVector().begin(); }
    iterator end() { return mutableVector().end(); }
    reverse_iterator rbegin() { return mutableVector().rbegin(); }
    reverse_iterator rend() { return mutableVector().rend(); }
    T& front() { return mutableVector().front(); }
    T& back() { return mutableVector().back(); }
    T& operator[](size_type i) { return mutableVector()[i]; }
    T& at(size_type i) { return mutableVector().at(i); }
    void push_back(const T& value) { mutableVector().push_back(value); }
    void push_back(T&& value) { mutableVector().push_back(std::move(value)); }
    template <typename... Args> T& emplace_back(Args&&... args) {
        return mutableVector().emplace_back(std::forward<Args>(args)...);
    }
    void pop_back() { mutableVector().pop_back(); }
    void reserve(size_type n) { mutableVector().reserve(n); }
    void resize(size_type n) { mutableVector().resize(n); }
    void clear() { _data.reset(); }
    template <typename... Args> iterator insert(const_iterator at, Args&&... args) {
        const auto offset = at - cbegin();
        std::vector<T>& values = mutableVector();
        return values.insert(values.cbegin() + offset, std::forward<Args>(args)...);
    }
    iterator erase(const_iterator at) {
        const auto offset = at - cbegin();
        std::vector<T>& values = mutableVector();
        return values.erase(values.cbegin() + offset);
    }
    iterator erase(const_iterator first, const_iterator last) {
        const auto from = first - cbegin();
        const auto to = last - cbegin();
        std::vector<T>& values = mutableVector();
        return values.erase(values.cbegin() + from, values.cbegin() + to);
    }

    friend bool operator==(const SharedVector& a, const SharedVector& b) {
        return a._data == b._data || a.vector() == b.vector();
    }
    friend bool operator==(const SharedVector& a, const std::vector<T>& b) { return a.vector() == b; }

private:
    static const std::vector<T>& empty_vector() {
        static const std::vector<T> none;
        return none;
    }

    std::shared_ptr<std::vector<T>> _data;
};

} // namespace venquil
