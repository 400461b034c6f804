#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <functional>

namespace kovra {

// Makes the pieces 0..anzahl-1 of a long text on up to two threads and hands
// them over in order, one at a time, on the calling thread. `erzeugen(bahn,
// stueck, ziel)` appends piece `stueck` to the empty `ziel`; bahn 0 is the
// calling thread and makes the even pieces, bahn 1 a second thread making
// the odd ones, so each bahn may keep state of its own. With bahnen 1 every
// piece is made on the calling thread, in order. `abgeben` returning false
// stops the work; the result says whether every piece was handed over.
bool Zweibahnig(int32_t anzahl, int bahnen,
                const std::function<void(int bahn, int32_t stueck, QByteArray& ziel)>& erzeugen,
                const std::function<bool(int32_t stueck, QByteArrayView text)>& abgeben);

} // namespace kovra
