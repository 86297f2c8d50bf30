#pragma once

// The orders as the kitchen publishes them. The list holds each order by a shared pointer, and its copies
// share one buffer of those pointers until one of them changes it (copy on write): handing the list on
// costs a pointer, a list made after a change shares every order that did not change with the list before
// it, and two lists that hold the very same order are equal there without comparing its members. An order
// in a list never changes; a change puts a new order in its place. Reading gives the orders themselves.

#include "core/domain/kitchen/kitchen_order.h"
#include "core/domain/kitchen/shared_vector.h"

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace venquil {

class KitchenOrderList {
public:
    // One order as a list holds it: never null, never changed.
    using Shared = std::shared_ptr<const KitchenOrder>;
    using value_type = KitchenOrder;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = const KitchenOrder&;
    using const_reference = const KitchenOrder&;

    // Walks the orders; shared() gives the pointer the list holds.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = KitchenOrder;
        using difference_type = std::ptrdiff_t;
        using pointer = const KitchenOrder*;
        using reference = const KitchenOrder&;

        const_iterator() = default;
        explicit const_iterator(std::vector<Shared>::const_iterator at) : _at(at) {}

        reference operator*() const { return **_at; }
        pointer operator->() const { return _at->get(); }
        reference operator[](difference_type n) const { return *_at[n]; }
        const Shared& shared() const { return *_at; }

        const_iterator& operator++() {
            ++_at;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++_at;
            return old;
        }
        const_iterator& operator--() {
            --_at;
            return *this;
        }
        const_iterator operator--(int) {
            const_iterator old = *this;
            --_at;
            return old;
        }
        const_iterator& operator+=(difference_type n) {
            _at += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n) {
            _at -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return a._at - b._at;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a._at == b._at; }
        friend bool operator<(const const_iterator& a, const const_iterator& b) { return a._at < b._at; }
        friend bool operator>(const const_iterator& a, const const_iterator& b) { return b < a; }
        friend bool operator<=(const const_iterator& a, const const_iterator& b) { return !(b < a); }
        friend bool operator>=(const const_iterator& a, const const_iterator& b) { return !(a < b); }

    private:
        std::vector<Shared>::const_iterator _at;
    };
    using iterator = const_iterator;

    KitchenOrderList() = default;
    // Each order gets a pointer of its own: the one copy of it.
    KitchenOrderList(std::vector<KitchenOrder> orders) { // NOLINT(google-explicit-constructor)
        if (orders.empty())
            return;
        std::vector<Shared>& shared = _orders.mutableVector();
        shared.reserve(orders.size());
        for (KitchenOrder& order : orders)
            shared.push_back(std::make_shared<const KitchenOrder>(std::move(order)));
    }
    KitchenOrderList(std::initializer_list<KitchenOrder> orders)
        : KitchenOrderList(std::vector<KitchenOrder>(orders)) {}

    // ---- reading ----
    size_type size() const { return _orders.size(); }
    bool empty() const { return _orders.empty(); }
    const_iterator begin() const { return const_iterator(_orders.begin()); }
    const_iterator end() const { return const_iterator(_orders.end()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const KitchenOrder& operator[](size_type i) const { return *_orders[i]; }
    const KitchenOrder& at(size_type i) const { return *_orders.at(i); }
    const KitchenOrder& front() const { return *_orders.front(); }
    const KitchenOrder& back() const { return *_orders.back(); }
    // The pointer the list holds for the order at `i`: equal pointers are the same order.
    const Shared& shared(size_type i) const { return _orders[i]; }
    // Whether both lists share one buffer (then they are equal without comparing).
    bool sharesWith(const KitchenOrderList& other) const { return _orders.sharesWith(other._orders); }
    // A copy of every order, for readers that need a vector of their own.
    std::vector<KitchenOrder> toVector() const {
        std::vector<KitchenOrder> orders;
        orders.reserve(size());
        for (const Shared& order : _orders)
            orders.push_back(*order);
        return orders;
    }

    // ---- changing: the buffer becomes this list's own first; the orders stay shared ----
    void push_back(const KitchenOrder& order) { push_back(std::make_shared<const KitchenOrder>(order)); }
    void push_back(Shared order) {
        Q_ASSERT(order);
        _orders.push_back(std::move(order));
    }
    // Puts `order` in place of the order at `i`.
    void set(size_type i, Shared order) {
        Q_ASSERT(order);
        _orders[i] = std::move(order);
    }
    void reserve(size_type n) { _orders.reserve(n); }
    void clear() { _orders.clear(); }
    // Sorts the orders (stable) by `less` over the orders; no order is copied.
    template <typename Less> void stableSort(Less less) {
        const auto byOrder = [&less](const Shared& a, const Shared& b) { return less(*a, *b); };
        // Already in order (as the engine's arrival order mostly is): nothing moves.
        if (std::is_sorted(_orders.begin(), _orders.end(), byOrder))
            return;
        std::vector<Shared>& orders = _orders.mutableVector();
        std::stable_sort(orders.begin(), orders.end(), byOrder);
    }

    friend bool operator==(const KitchenOrderList& a, const KitchenOrderList& b) {
        if (a.sharesWith(b))
            return true;
        if (a.size() != b.size())
            return false;
        for (size_type i = 0; i < a.size(); ++i) {
            if (a.shared(i) != b.shared(i) && !(a[i] == b[i]))
                return false;
        }
        return true;
    }
    friend bool operator==(const KitchenOrderList& a, const std::vector<KitchenOrder>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    SharedVector<Shared> _orders;
};

} // namespace venquil
