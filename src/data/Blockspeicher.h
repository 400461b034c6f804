#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kovra {

// Storage for the large value blocks of a data set. Sizing leaves the
// elements uninitialised: whoever sizes a block writes every value before it
// is read, and zeroing 40 MB first would cost as much as reading the file.
// Blocks from 2 MB on are taken from the system in 2 MB pages, so that the
// first touch of 40 MB costs 20 page faults instead of 10,000.
template <typename T>
class Blockspeicher {
public:
    using value_type = T;

    Blockspeicher() = default;
    template <typename U>
    Blockspeicher(const Blockspeicher<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
#if defined(__linux__)
        if (n * sizeof(T) >= kSeite) {
            const std::size_t bytes = Gerundet(n);
            // Over-asked by one page so that an aligned run of whole pages fits.
            void* roh = mmap(nullptr, bytes + kSeite, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (roh == MAP_FAILED)
                throw std::bad_alloc();
            const auto anfang = reinterpret_cast<std::uintptr_t>(roh);
            const std::uintptr_t ausgerichtet = (anfang + kSeite - 1) & ~std::uintptr_t(kSeite - 1);
            if (ausgerichtet > anfang)
                munmap(roh, ausgerichtet - anfang);
            if (const std::size_t hinten = kSeite - (ausgerichtet - anfang))
                munmap(reinterpret_cast<void*>(ausgerichtet + bytes), hinten);
            madvise(reinterpret_cast<void*>(ausgerichtet), bytes, MADV_HUGEPAGE);
            return reinterpret_cast<T*>(ausgerichtet);
        }
#endif
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }

    void deallocate(T* p, std::size_t n) noexcept
    {
#if defined(__linux__)
        if (n * sizeof(T) >= kSeite) {
            munmap(p, Gerundet(n));
            return;
        }
#endif
        ::operator delete(p);
    }

    // No value for a new element: left as the memory holds it.
    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... A>
    void construct(U* p, A&&... werte)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(werte)...);
    }

    friend bool operator==(const Blockspeicher&, const Blockspeicher&)
    {
        return true;
    }

private:
    static constexpr std::size_t kSeite = std::size_t(2) << 20;

    // The size in whole pages.
    static std::size_t Gerundet(std::size_t n)
    {
        return (n * sizeof(T) + kSeite - 1) & ~(kSeite - 1);
    }
};

// Asks for 2 MB pages for the whole pages inside [anfang, anfang + bytes):
// for a large buffer another container made, before it is first written.
inline void GrosseSeitenErbitten(void* anfang, std::size_t bytes)
{
#if defined(__linux__)
    constexpr std::uintptr_t kSeite = std::uintptr_t(2) << 20;
    const auto a = reinterpret_cast<std::uintptr_t>(anfang);
    const std::uintptr_t von = (a + kSeite - 1) & ~(kSeite - 1);
    const std::uintptr_t bis = (a + bytes) & ~(kSeite - 1);
    if (bis > von)
        madvise(reinterpret_cast<void*>(von), bis - von, MADV_HUGEPAGE);
#else
    (void)anfang;
    (void)bytes;
#endif
}

// A block of values that sizing leaves unset.
using Werteblock = std::vector<double, Blockspeicher<double>>;

} // namespace kovra
