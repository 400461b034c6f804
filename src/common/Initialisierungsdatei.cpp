/*
 * Reads and writes sectioned "key=value" text in the 8-bit code page. AusBytes decodes the bytes,
 * splits them into lines and hands each header to Anlegen and each key to Setzen; Bytes writes
 * everything back in stored order. Each section list, and each section's key list, is a vector in
 * order of appearance plus a hash from the lower-case name to the vector index. Lookups therefore
 * ignore case, while the spelling met first is the one written back. Wert, Text and Zahl read
 * through Finde; Schreibe flattens line breaks and then goes through Anlegen and Setzen.
 */
#include "common/Initialisierungsdatei.h"

#include "common/Codepage.h"
#include "common/Zieldatei.h"

#include <QFile>

#include <limits>

namespace kovra {
namespace {

// Only space and tab count as blanks; any other whitespace stays part of a name or value.
bool IstLeer(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// An all-blank text gives an empty view, since the two ends meet.
QStringView Getrimmt(QStringView text)
{
    qsizetype a = 0, e = text.size();
    while (a < e && IstLeer(text[a]))
        ++a;
    while (e > a && IstLeer(text[e - 1]))
        --e;
    return text.mid(a, e - a);
}

// A value must stay on its line: a line break in it would start new keys or
// sections when the file is read back.
QString Einzeilig(const QString& wert)
{
    QString ergebnis = wert;
    ergebnis.replace(QLatin1Char('\r'), QLatin1Char(' '));
    ergebnis.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return ergebnis;
}

} // namespace

// Text after the digits is ignored: " -42kg" gives -42, while "-", "- 4" or "x1" give nothing.
std::optional<int64_t> FuehrendeZahl(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && IstLeer(text[i]))
        ++i;
    const bool negativ = i < text.size() && text[i] == QLatin1Char('-');
    if (negativ)
        ++i;
    const auto ziffer = [&text](qsizetype k) { return text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9'); };
    if (i >= text.size() || !ziffer(i))
        return std::nullopt;
    constexpr int64_t grenze = std::numeric_limits<int64_t>::max();
    int64_t zahl = 0;
    for (; i < text.size() && ziffer(i); ++i) {
        const int wert = text[i].unicode() - '0';
        // (max - wert) / 10 is the largest value that can still take this digit without passing
        // the int64 maximum; beyond it the value sticks at the maximum, so a negative overflow
        // ends at -max, not at the int64 minimum.
        zahl = zahl > (grenze - wert) / 10 ? grenze : zahl * 10 + wert;
    }
    return negativ ? -zahl : zahl;
}

Initialisierungsdatei Initialisierungsdatei::AusBytes(QByteArrayView bytes)
{
    Initialisierungsdatei datei;
    const QString text = AusAchtBit(bytes);
    Sektion* aktuell = nullptr;
    // Splitting on LF and chopping a trailing CR reads both CRLF and LF files.
    for (QStringView zeile : QStringView(text).split(QLatin1Char('\n'))) {
        if (zeile.endsWith(QLatin1Char('\r')))
            zeile.chop(1);
        zeile = Getrimmt(zeile);
        if (zeile.startsWith(QLatin1Char('['))) {
            const qsizetype ende = zeile.indexOf(QLatin1Char(']'));
            // A header without "]" is skipped, and keys after it keep going into the previous
            // section.
            if (ende < 0)
                continue;
            // A repeated header gets the existing section back, so its keys join the first one.
            // The pointer is renewed at every header because a later push_back may move the
            // sections.
            aktuell = &datei.Anlegen(Getrimmt(zeile.mid(1, ende - 1)).toString());
            continue;
        }
        const qsizetype gleich = zeile.indexOf(QLatin1Char('='));
        // Keys before any section, lines without "=", lines starting with "=" (no key) and ";"
        // comment lines are passed over.
        if (!aktuell || gleich <= 0 || zeile.startsWith(QLatin1Char(';')))
            continue;
        const QString schluessel = Getrimmt(zeile.left(gleich)).toString();
        // The first of two equal keys counts, as it does for sections.
        if (schluessel.isEmpty() || aktuell->index.contains(schluessel.toLower()))
            continue;
        Setzen(*aktuell, schluessel, Getrimmt(zeile.mid(gleich + 1)).toString());
    }
    return datei;
}

Initialisierungsdatei Initialisierungsdatei::Laden(const QString& pfad)
{
    QFile datei(pfad);
    // A file over the limit gives an empty object rather than a cut one; the read is capped at the
    // same size.
    if (!datei.open(QIODevice::ReadOnly) || datei.size() > kMaxDateigroesse)
        return {};
    return AusBytes(datei.read(kMaxDateigroesse));
}

QByteArray Initialisierungsdatei::Bytes() const
{
    QString text;
    for (const Sektion& s : m_sektionen) {
        // Names are written in the spelling first stored, not lower-cased, with CRLF line ends.
        text += QLatin1Char('[') + s.name + QStringLiteral("]\r\n");
        for (const Eintrag& e : s.eintraege)
            text += e.schluessel + QLatin1Char('=') + e.wert + QStringLiteral("\r\n");
    }
    return ZuAchtBit(text);
}

bool Initialisierungsdatei::Speichern(const QString& pfad, QString* fehler) const
{
    // An empty reason means the write succeeded.
    const QString grund = Zieldatei::Alles(pfad, Bytes());
    if (!grund.isEmpty() && fehler)
        *fehler = grund;
    return grund.isEmpty();
}

const Initialisierungsdatei::Sektion* Initialisierungsdatei::Finde(const QString& sektion) const
{
    const auto it = m_index.constFind(sektion.toLower());
    return it == m_index.cend() ? nullptr : &m_sektionen[std::size_t(*it)];
}

Initialisierungsdatei::Sektion& Initialisierungsdatei::Anlegen(const QString& sektion)
{
    const QString name = sektion.toLower();
    if (const auto it = m_index.constFind(name); it != m_index.cend())
        return m_sektionen[std::size_t(*it)];
    // The index is taken before push_back, so it equals the new section's position.
    m_index.insert(name, int(m_sektionen.size()));
    m_sektionen.push_back(Sektion{sektion, {}, {}});
    return m_sektionen.back();
}

void Initialisierungsdatei::Setzen(Sektion& s, const QString& schluessel, const QString& wert)
{
    const QString name = schluessel.toLower();
    if (const auto it = s.index.constFind(name); it != s.index.cend()) {
        // An existing key keeps its spelling and position; only the value changes.
        s.eintraege[std::size_t(*it)].wert = wert;
        return;
    }
    s.index.insert(name, int(s.eintraege.size()));
    s.eintraege.push_back(Eintrag{schluessel, wert});
}

std::optional<QString> Initialisierungsdatei::Wert(const QString& sektion, const QString& schluessel,
                                                   int maxLaenge) const
{
    const Sektion* s = Finde(sektion);
    if (!s)
        return std::nullopt;
    const auto it = s->index.constFind(schluessel.toLower());
    if (it == s->index.cend())
        return std::nullopt;
    return s->eintraege[std::size_t(*it)].wert.left(maxLaenge);
}

QString Initialisierungsdatei::Text(const QString& sektion, const QString& schluessel, const QString& vorgabe) const
{
    return Wert(sektion, schluessel).value_or(vorgabe);
}

int64_t Initialisierungsdatei::Zahl(const QString& sektion, const QString& schluessel, int64_t vorgabe) const
{
    const std::optional<QString> wert = Wert(sektion, schluessel);
    // Example: a missing key or "" gives vorgabe, "abc" gives 0 and "12x" gives 12.
    if (!wert || wert->isEmpty())
        return vorgabe;
    return FuehrendeZahl(*wert).value_or(0);
}

void Initialisierungsdatei::Schreibe(const QString& sektion, const QString& schluessel, const QString& wert)
{
    // Line breaks become blanks before storing.
    Setzen(Anlegen(sektion), schluessel, Einzeilig(wert));
}

bool Initialisierungsdatei::HatSektion(const QString& sektion) const
{
    return Finde(sektion) != nullptr;
}

} // namespace kovra
