/*
 * Shared timing and memory helpers for the benchmarks: milliseconds elapsed on the steady clock
 * since a start point, and the resident memory of this process.
 */
#pragma once

#include <QByteArray>
#include <QFile>

#include <chrono>

namespace kovra::bench {

using Uhr = std::chrono::steady_clock;

inline double Millisekunden(Uhr::time_point seit)
{
    return std::chrono::duration<double, std::milli>(Uhr::now() - seit).count();
}

// Resident set of this process in bytes, from /proc/self/status.
inline double Resident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The value after VmRSS is in kilobytes, so "VmRSS:  20480 kB" gives 20480 * 1024 bytes. If
    // the file or the line is missing, the result is 0.
    for (const QByteArray& zeile : status.readAll().split('\n'))
        if (zeile.startsWith("VmRSS:"))
            return zeile.mid(6).trimmed().split(' ').first().toDouble() * 1024;
    return 0;
}

} // namespace kovra::bench
