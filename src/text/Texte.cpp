#include "text/Texte.h"

#include "state/Programmzustand.h"

#include <QByteArrayView>
#include <QResource>

#include <array>
#include <utility>
#include <vector>

namespace kovra {
namespace {

// The language names shown on the buttons of the language dialog.
constexpr std::array<const char*, 5> kSprachnamen = {
    "deutsch / german / německy / alemán / allemand",          "english / englisch / anglicky / inglés / anglais",
    "Česky / czech / tschechisch / tchèque / checo",           "spanish / spanisch / Španělsky / castellano / espagnol",
    "français / french / französisch / francouzsky / francés",
};

constexpr int kBlockgroesse = 1000;
// Texts of features added later have relative numbers from 1000 on; each
// language base keeps a second block for them, after the six first ones.
constexpr int kErweiterung = 1000;
constexpr int kBloecke = 6;

// The index of a text in the table, -1 when the number lies outside it.
int Index(int basis, int n)
{
    if (basis < 0 || basis % kBlockgroesse != 0 || basis >= kBloecke * kBlockgroesse || n < 0)
        return -1;
    if (n < kBlockgroesse)
        return basis + n;
    if (n < kBlockgroesse + kErweiterung)
        return kBloecke * kBlockgroesse + basis / kBlockgroesse * kErweiterung + n - kBlockgroesse;
    return -1;
}

struct Tabelle {
    // The table's bytes; every text is a view into them (or into
    // kSprachnamen), and becomes a string only when it is asked for, so a
    // start converts the few texts it shows rather than all of them.
    QByteArray inhalt;
    // An empty view marks a number without text.
    std::vector<QByteArrayView> texte = std::vector<QByteArrayView>(kBloecke * (kBlockgroesse + kErweiterung));

    QString Text(std::size_t index) const
    {
        return texte[index].isEmpty() ? QString() : QString::fromUtf8(texte[index]);
    }
};

// The table file is compiled in as a resource: a header line "nr de en cs es fr",
// then one line per relative number with one column per language. It is
// stored uncompressed, so it is read where it lies in the program, line by
// line and column by column without copies.
Tabelle LadeTabelle()
{
    Tabelle tabelle;
    tabelle.inhalt = QResource(QStringLiteral(":/text/texte.tsv")).uncompressedData();
    if (tabelle.inhalt.isNull())
        qFatal("text table resource missing");
    QByteArrayView rest(tabelle.inhalt);
    bool kopf = true;
    while (!rest.isEmpty()) {
        const qsizetype ende = rest.indexOf('\n');
        QByteArrayView zeile = ende < 0 ? rest : rest.first(ende);
        rest = ende < 0 ? QByteArrayView() : rest.sliced(ende + 1);
        if (std::exchange(kopf, false))
            continue;
        int nr = -1;
        for (qsizetype s = 0; s <= 5; ++s) {
            const qsizetype tab = zeile.indexOf('\t');
            const QByteArrayView spalte = tab < 0 ? zeile : zeile.first(tab);
            if (s == 0) {
                bool ok = false;
                nr = spalte.toInt(&ok);
                if (!ok || Index(0, nr) < 0)
                    break;
            } else if (!spalte.isEmpty()) {
                tabelle.texte[Index(int(s) * kBlockgroesse, nr)] = spalte;
            }
            if (tab < 0)
                break;
            zeile = zeile.sliced(tab + 1);
        }
    }
    for (std::size_t i = 0; i < kSprachnamen.size(); ++i)
        tabelle.texte[i] = kSprachnamen[i];
    return tabelle;
}

const Tabelle& tabelle()
{
    static const Tabelle t = LadeTabelle();
    return t;
}

} // namespace

QString LadeTextAbsolut(int nummer)
{
    const auto& t = tabelle();
    if (nummer < 0 || nummer >= int(t.texte.size()))
        return {};
    return t.Text(std::size_t(nummer));
}

QString LadeText(int n)
{
    if (n >= kBlockgroesse) {
        const int index = Index(Zustand().SprachBasis, n);
        return index < 0 ? QString() : tabelle().Text(std::size_t(index));
    }
    return LadeTextAbsolut(Zustand().SprachBasis + n);
}

bool TextVorhanden(int16_t basis, int n)
{
    const int index = Index(basis, n);
    return index >= 0 && !tabelle().texte[std::size_t(index)].isEmpty();
}

} // namespace kovra
