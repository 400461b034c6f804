/*
 * Gives gtest readable printers for QString and QStringList: text in quotes, lists in braces, such
 * as {"a", "b"}.
 */
#pragma once

// Readable Qt values in test failure messages.

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& liste, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < liste.size(); ++i) {
        *os << (i ? ", " : "");
        PrintTo(liste[i], os);
    }
    *os << '}';
}
