#include "common/Zweibahnig.h"

#include <future>
#include <utility>

namespace kovra {

bool Zweibahnig(int32_t anzahl, int bahnen,
                const std::function<void(int bahn, int32_t stueck, QByteArray& ziel)>& erzeugen,
                const std::function<bool(int32_t stueck, QByteArrayView text)>& abgeben)
{
    QByteArray eigen;
    if (bahnen < 2 || anzahl < 2) {
        for (int32_t stueck = 0; stueck < anzahl; ++stueck) {
            eigen.resize(0);
            erzeugen(0, stueck, eigen);
            if (!abgeben(stueck, eigen))
                return false;
        }
        return true;
    }
    // The second thread fills one buffer while the calling thread hands the
    // other over. A future of std::async waits for its thread when it ends,
    // so no return leaves the thread running.
    QByteArray neben, fertig;
    std::future<void> arbeit;
    const auto starte = [&](int32_t stueck) {
        arbeit = std::async(std::launch::async, [&erzeugen, &neben, stueck] {
            neben.resize(0);
            erzeugen(1, stueck, neben);
        });
    };
    starte(1);
    for (int32_t stueck = 0; stueck < anzahl; stueck += 2) {
        eigen.resize(0);
        erzeugen(0, stueck, eigen);
        if (!abgeben(stueck, eigen))
            return false;
        if (stueck + 1 >= anzahl)
            break;
        arbeit.get();
        std::swap(neben, fertig);
        if (stueck + 3 < anzahl)
            starte(stueck + 3);
        if (!abgeben(stueck + 1, fertig))
            return false;
    }
    return true;
}

} // namespace kovra
