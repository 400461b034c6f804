#pragma once

#include "data/Export.h"

#include <QByteArray>
#include <QDate>

#include <map>
#include <unordered_map>
#include <vector>

namespace kovra {

// The record lines of a delimited export: record number, date cells, one
// cell a channel, the L-Id text, the end of line. Texts that repeat (dates,
// times, error and L-Id texts) are turned into bytes once and kept, so each
// thread that writes lines has a writer of its own.
class Exportzeilen {
public:
    // `K` instrument channels are written; `lid` adds the L-Id channel.
    Exportzeilen(const Messdaten& daten, const Exportformat& format, int K, bool lid);

    // Appends the lines of records von..bis (1-based, inclusive). The data
    // set may have grown since the last call.
    void Anhaengen(QByteArray& ziel, int32_t von, int32_t bis);

private:
    class Stelle;

    void Datum(Stelle& s, double datum);
    void Fehlertext(Stelle& s, double wert);
    void LIdText(Stelle& s, double wert);

    const Messdaten& m_daten;
    const Exportformat& m_format;
    std::vector<const double*> m_kanaele;
    const double* m_lidWerte = nullptr;
    int m_K = 0;
    bool m_lid = false;

    // Dates: records of one day share their date text; whole seconds repeat
    // from day to day, so with a time format without milliseconds each is
    // formatted once.
    QString m_datumsformat, m_zeitformat;
    QDate m_tag;
    QByteArray m_tagText;
    bool m_sekundenGenau = false;
    std::vector<QByteArray> m_zeiten;

    std::map<double, QByteArray> m_fehlertexte;
    std::unordered_map<long, QByteArray> m_lidTexte;
};

} // namespace kovra
