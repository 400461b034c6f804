// libFuzzer target for the initialisation-file reader that view files (.kaf)
// go through. The input is read in both 8-bit code pages.
//
// Besides "no crash, no huge allocation" it checks what the reader promises:
// values handed out are cut to 199 characters or the length asked for (a
// data-file path is read whole), names compare
// without regard to case, the first of two equal keys counts (compared with a
// plain line-by-line reading kept here), the leading-number reading of Zahl,
// that reading is idempotent after one write-out, and that a written key is
// read back from the written file.

#include "common/Codepage.h"
#include "common/Initialisierungsdatei.h"

#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <utility>

using namespace kovra;

namespace {

constexpr int kMax = Initialisierungsdatei::kMaxWertlaenge;
constexpr int kGanz = std::numeric_limits<int>::max();

bool Leer(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString Getrimmt(QStringView t)
{
    while (!t.isEmpty() && Leer(t.front()))
        t = t.mid(1);
    while (!t.isEmpty() && Leer(t.back()))
        t.chop(1);
    return t.toString();
}

// Lower-case section and key -> the value that counts: the first one seen,
// with the keys of a repeated section joining the first of its name.
using Modell = std::map<std::pair<QString, QString>, QString>;

struct Gelesen {
    Modell werte;
    std::map<QString, QString> sektionen; // lower-case -> name as first written
};

// The format read line by line, independent of the reader's own indexes.
Gelesen Zeilenweise(const QString& text)
{
    Gelesen g;
    std::optional<QString> sektion;
    for (QString zeile : text.split(QLatin1Char('\n'))) {
        if (zeile.endsWith(QLatin1Char('\r')))
            zeile.chop(1);
        zeile = Getrimmt(zeile);
        if (zeile.startsWith(QLatin1Char('['))) {
            const qsizetype ende = zeile.indexOf(QLatin1Char(']'));
            if (ende >= 0) {
                const QString name = Getrimmt(QStringView(zeile).mid(1, ende - 1));
                sektion = name.toLower();
                g.sektionen.emplace(*sektion, name);
            }
            continue;
        }
        if (!sektion || zeile.startsWith(QLatin1Char(';')))
            continue;
        const qsizetype gleich = zeile.indexOf(QLatin1Char('='));
        if (gleich < 1)
            continue;
        const QString schluessel = Getrimmt(QStringView(zeile).left(gleich));
        if (!schluessel.isEmpty())
            g.werte.emplace(std::make_pair(*sektion, schluessel.toLower()),
                            Getrimmt(QStringView(zeile).mid(gleich + 1)));
    }
    return g;
}

// The leading number as the format defines it, with saturation at the
// 64-bit range computed without relying on the reader's own arithmetic.
std::optional<int64_t> Referenzzahl(QStringView t)
{
    qsizetype i = 0;
    while (i < t.size() && Leer(t[i]))
        ++i;
    const bool negativ = i < t.size() && t[i] == QLatin1Char('-');
    if (negativ)
        ++i;
    if (i >= t.size() || !(t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9')))
        return std::nullopt;
    constexpr int64_t grenze = std::numeric_limits<int64_t>::max();
    __int128 zahl = 0;
    for (; i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'); ++i) {
        zahl = zahl * 10 + (t[i].unicode() - '0');
        if (zahl > grenze)
            zahl = grenze;
    }
    return int64_t(negativ ? -zahl : zahl);
}

QString Gemischt(const QString& s)
{
    QString m = s;
    for (qsizetype i = 0; i < m.size(); ++i)
        m[i] = i % 2 ? m[i].toUpper() : m[i].toLower();
    return m;
}

// A key the program reads from a view file, with its section, both in the
// spelling the program uses and in three others.
struct Abfrage {
    QString sektion, schluessel;
    std::pair<QString, QString> klein; // as the model holds them
    std::vector<std::pair<QString, QString>> andere;
};

const std::vector<Abfrage>& Abfragen()
{
    static const std::vector<Abfrage> liste = [] {
        const QStringList lage = {QStringLiteral("Top"), QStringLiteral("Left"), QStringLiteral("Width"),
                                  QStringLiteral("Height")};
        std::vector<std::pair<QString, QStringList>> l;
        l.emplace_back(QStringLiteral("MDI"),
                       QStringList{QStringLiteral("Version"), QStringLiteral("State"), QStringLiteral("QDXZahl"),
                                   QStringLiteral("Port"), QStringLiteral("DiagrammZahl")}
                           + lage);
        for (int q = 1; q <= 3; ++q)
            l.emplace_back(QStringLiteral("QDX%1").arg(q),
                           QStringList{QStringLiteral("Schnittstelle"), QStringLiteral("Pfad"), QStringLiteral("Index"),
                                       QStringLiteral("Tab"), QStringLiteral("Daten")}
                               + lage);
        QStringList diagramm = {QStringLiteral("State"),   QStringLiteral("Toolbar"),  QStringLiteral("Xmin"),
                                QStringLiteral("Xmax"),    QStringLiteral("Ymin1"),    QStringLiteral("Ymax1"),
                                QStringLiteral("Name"),    QStringLiteral("Cursor"),   QStringLiteral("Legende"),
                                QStringLiteral("Symbole"), QStringLiteral("Lcount"),   QStringLiteral("Ltext1"),
                                QStringLiteral("Lgroup1"), QStringLiteral("Lseries1"), QStringLiteral("Lpoint1")};
        for (int k = 1; k <= 12; ++k)
            diagramm << QStringLiteral("Kurve%1").arg(k);
        for (int d = 1; d <= 2; ++d)
            l.emplace_back(QStringLiteral("Diagramm%1").arg(d), diagramm + lage);

        std::vector<Abfrage> abfragen;
        for (const auto& [s, schluessel] : l)
            for (const QString& k : schluessel)
                abfragen.push_back(
                    {s,
                     k,
                     {s.toLower(), k.toLower()},
                     {{s.toLower(), k.toLower()}, {s.toUpper(), k.toUpper()}, {Gemischt(s), Gemischt(k)}}});
        return abfragen;
    }();
    return liste;
}

// `runde` picks the other spelling tried, so that all of them come round
// over the inputs while each input stays cheap.
void PruefeSchluessel(const Initialisierungsdatei& ini, const Gelesen& g, const Abfrage& a, std::size_t runde)
{
    const std::optional<QString> wert = ini.Wert(a.sektion, a.schluessel);
    const auto it = g.werte.find(a.klein);
    if (it == g.werte.end()) {
        if (wert)
            std::abort();
        return;
    }
    // The first value of the key in the file, cut to 199 characters or to
    // the length asked for.
    const int laenge = int(runde % 260);
    if (wert != it->second.left(kMax) || wert->size() > kMax || ini.Wert(a.sektion, a.schluessel, kGanz) != it->second
        || ini.Wert(a.sektion, a.schluessel, laenge) != it->second.left(laenge))
        std::abort();
    // The same key in another spelling gives the same value.
    const auto& [s2, k2] = a.andere[runde % a.andere.size()];
    if (ini.Wert(s2, k2) != wert)
        std::abort();
    if (ini.Text(a.sektion, a.schluessel, QStringLiteral("\x01vorgabe")) != *wert)
        std::abort();

    // Zahl: the default for an empty value, else the leading number or 0; a
    // value that starts with a number gives what FuehrendeZahl gives.
    const int64_t vorgabe = runde % 2 ? std::numeric_limits<int64_t>::min() : -7777;
    const int64_t zahl = ini.Zahl(a.sektion, a.schluessel, vorgabe);
    if (wert->isEmpty()) {
        if (zahl != vorgabe)
            std::abort();
        return;
    }
    const std::optional<int64_t> fuehrend = FuehrendeZahl(*wert);
    if (fuehrend != Referenzzahl(*wert) || zahl != fuehrend.value_or(0))
        std::abort();
}

void Pruefe(QByteArrayView bytes, Codepage cp)
{
    SetzeAktiveCodepage(cp);
    const Initialisierungsdatei ini = Initialisierungsdatei::AusBytes(bytes);
    const Gelesen g = Zeilenweise(AusAchtBit(bytes, cp));

    if (ini.Sektionszahl() != int(g.sektionen.size()))
        std::abort();
    for (const auto& [klein, name] : g.sektionen)
        if (!ini.HatSektion(name) || !ini.HatSektion(klein))
            std::abort();
    // Every key of the file is found under its own spelling, whole when asked.
    for (const auto& [sk, wert] : g.werte) {
        const QString& sektion = g.sektionen.at(sk.first);
        const std::optional<QString> gefunden = ini.Wert(sektion, sk.second);
        if (!gefunden || *gefunden != wert.left(kMax) || ini.Wert(sektion, sk.second, kGanz) != wert)
            std::abort();
    }
    std::size_t runde = std::size_t(bytes.size());
    for (const Abfrage& a : Abfragen())
        PruefeSchluessel(ini, g, a, runde++);
    // Missing keys read as the default, in text and as a number.
    const QString fehlt = QStringLiteral("\x02fehlt");
    if (ini.Text(QStringLiteral("MDI"), fehlt, fehlt) != fehlt || ini.Zahl(QStringLiteral("QDX1"), fehlt, -5) != -5)
        std::abort();

    // Each line written out is no longer than the line it came from plus the
    // brackets and CR LF, and one write-out settles the form.
    const QByteArray einmal = ini.Bytes();
    if (einmal.size() > bytes.size() + 2 * (qsizetype(bytes.count('\n')) + 1))
        std::abort();
    const Initialisierungsdatei wieder = Initialisierungsdatei::AusBytes(einmal);
    if (wieder.Bytes() != einmal || wieder.Sektionszahl() != ini.Sektionszahl())
        std::abort();

    // A written key: new sections and keys go to the end, texts stay on one
    // line and are read back without surrounding blanks.
    const QString text = AusAchtBit(bytes.first(std::min<qsizetype>(bytes.size(), 300)), cp);
    QString einzeilig = text;
    einzeilig.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString zurueck = Getrimmt(einzeilig);

    Initialisierungsdatei neu = ini;
    const bool hatte = neu.HatSektion(QStringLiteral("FUZZ"));
    neu.Schreibe(QStringLiteral("Fuzz"), QStringLiteral("Neu"), text);
    if (neu.Sektionszahl() != ini.Sektionszahl() + (hatte ? 0 : 1))
        std::abort();
    const QByteArray geschrieben = neu.Bytes();
    const QByteArray ende = "[Fuzz]\r\nNeu=" + ZuAchtBit(einzeilig, cp) + "\r\n";
    if (!hatte && (!geschrieben.startsWith(einmal) || geschrieben.mid(einmal.size()) != ende))
        std::abort();
    // A key already there keeps its place and takes the new value; a new key
    // of a section already there goes into that section, not to the end.
    const bool hatteMdi = neu.HatSektion(QStringLiteral("MDI"));
    const bool hatteVersion = neu.Wert(QStringLiteral("MDI"), QStringLiteral("Version")).has_value();
    neu.Schreibe(QStringLiteral("mdi"), QStringLiteral("VERSION"), text);
    const QByteArray zweimal = neu.Bytes();
    if (zweimal.count('\n') != geschrieben.count('\n') + (hatteVersion ? 0 : hatteMdi ? 1 : 2))
        std::abort();
    if (!hatte && hatteMdi && !zweimal.endsWith(ende))
        std::abort();
    const Initialisierungsdatei gelesen = Initialisierungsdatei::AusBytes(zweimal);
    if (gelesen.Sektionszahl() != neu.Sektionszahl())
        std::abort();
    for (const auto& [s, k] : {std::pair{QStringLiteral("fuzz"), QStringLiteral("neu")},
                               std::pair{QStringLiteral("MDI"), QStringLiteral("Version")}}) {
        if (neu.Wert(s, k) != einzeilig.left(kMax) || neu.Wert(s, k, kGanz) != einzeilig
            || gelesen.Wert(s, k) != zurueck.left(kMax) || gelesen.Wert(s, k, kGanz) != zurueck)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    // The length picks the code page, so each input is read one way only.
    const QByteArrayView v(reinterpret_cast<const char*>(daten), qsizetype(groesse));
    Pruefe(v, groesse % 2 ? Codepage::Windows1250 : Codepage::Windows1252);
    return 0;
}
