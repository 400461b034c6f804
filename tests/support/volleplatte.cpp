// Preloaded into a test process (LD_PRELOAD): writes and flushes of files
// under one folder fail with ENOSPC once a number of them went well, as on a
// disk that fills up. The first refused write of more than one byte still
// writes half of it, as a disk does that fills up in the middle.
//   KOVRA_VOLL_ORDNER  the folder (as the system names it, links resolved)
//   KOVRA_VOLL_NACH    calls that still succeed; unset: none fails
//   KOVRA_VOLL_ZAEHLEN set: the calls under the folder are counted and
//                      named on standard error at the end ("volleplatte: 7")
// A test in the process itself sets folder and calls with
// VollePlatteStellen() and reads the calls seen so far with
// VollePlatteAufrufe().
#include <dlfcn.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char ordner[PATH_MAX];
long rest = -1; // calls that still succeed; -1: no limit
std::atomic<long> aufrufe{0};
bool halbiert = false;
bool gelesen = false;

void Lesen()
{
    if (gelesen)
        return;
    gelesen = true;
    const char* o = std::getenv("KOVRA_VOLL_ORDNER");
    const char* n = std::getenv("KOVRA_VOLL_NACH");
    if (o)
        std::snprintf(ordner, sizeof ordner, "%s", o);
    if (n)
        rest = std::strtol(n, nullptr, 10);
}

// Whether `fd` is a file under the folder (a file being made there without
// a name yet included: "/folder/#123 (deleted)").
bool Betroffen(int fd)
{
    Lesen();
    if (!ordner[0])
        return false;
    char weg[64], ziel[PATH_MAX];
    std::snprintf(weg, sizeof weg, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(weg, ziel, sizeof ziel - 1);
    if (n < 0)
        return false;
    ziel[n] = 0;
    const size_t l = std::strlen(ordner);
    return std::strncmp(ziel, ordner, l) == 0 && ziel[l] == '/';
}

enum class Ausgang { Durch, Fehler, Halb };

Ausgang Voll(int fd, size_t bytes)
{
    if (!Betroffen(fd))
        return Ausgang::Durch;
    ++aufrufe;
    if (rest < 0)
        return Ausgang::Durch;
    if (rest > 0) {
        --rest;
        return Ausgang::Durch;
    }
    if (!halbiert && bytes > 1) {
        halbiert = true;
        return Ausgang::Halb;
    }
    return Ausgang::Fehler;
}

// The C library's definition of `name`, the next after this one.
template <typename Typ>
Typ Echt(const char* name)
{
    return reinterpret_cast<Typ>(dlsym(RTLD_NEXT, name));
}

// A call of `echt` on `fd` that fails with ENOSPC when the disk is full.
template <typename Typ, typename... Args>
auto Abgelehnt(Typ echt, int fd, Args... args) -> decltype(echt(fd, args...))
{
    if (Voll(fd, 0) != Ausgang::Durch) {
        errno = ENOSPC;
        return -1;
    }
    return echt(fd, args...);
}

// Names the count at the end of a process that was asked to.
struct Zaehlung {
    ~Zaehlung()
    {
        if (std::getenv("KOVRA_VOLL_ZAEHLEN"))
            std::fprintf(stderr, "volleplatte: %ld\n", aufrufe.load());
    }
} zaehlung;

} // namespace

extern "C" {

void VollePlatteStellen(const char* o, long nach)
{
    gelesen = true;
    std::snprintf(ordner, sizeof ordner, "%s", o ? o : "");
    rest = nach;
    aufrufe = 0;
    halbiert = false;
}

long VollePlatteAufrufe()
{
    return aufrufe;
}

ssize_t write(int fd, const void* daten, size_t n)
{
    static const auto echt = Echt<ssize_t (*)(int, const void*, size_t)>("write");
    switch (Voll(fd, n)) {
    case Ausgang::Fehler: errno = ENOSPC; return -1;
    case Ausgang::Halb: return echt(fd, daten, n / 2);
    case Ausgang::Durch: break;
    }
    return echt(fd, daten, n);
}

ssize_t pwrite(int fd, const void* daten, size_t n, off_t stelle)
{
    static const auto echt = Echt<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return Abgelehnt(echt, fd, daten, n, stelle);
}

ssize_t pwrite64(int fd, const void* daten, size_t n, off64_t stelle)
{
    static const auto echt = Echt<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return Abgelehnt(echt, fd, daten, n, stelle);
}

ssize_t writev(int fd, const struct iovec* teile, int anzahl)
{
    static const auto echt = Echt<ssize_t (*)(int, const struct iovec*, int)>("writev");
    return Abgelehnt(echt, fd, teile, anzahl);
}

int fsync(int fd)
{
    static const auto echt = Echt<int (*)(int)>("fsync");
    return Abgelehnt(echt, fd);
}

int fdatasync(int fd)
{
    static const auto echt = Echt<int (*)(int)>("fdatasync");
    return Abgelehnt(echt, fd);
}

} // extern "C"
