#pragma once

#include "data/Export.h"

#include <QByteArray>
#include <QDate>
#include <QLocale>

#include <map>
#include <unordered_map>
#include <vector>

namespace kovra {

// The pieces that turn records into lines of text, shared by the delimited
// export and the clipboard copy of the table: a byte target without a check
// per byte, the number writers, and the texts that repeat (dates, times,
// error texts) turned into bytes once. None of them is shared between
// threads: each thread that writes lines has pieces of its own.

// Where the next bytes go: straight into the target's memory, which grows
// when a cell needs more room than is left. The target is cut to what was
// written when the Zeilenpuffer ends.
class Zeilenpuffer {
public:
    explicit Zeilenpuffer(QByteArray& ziel) : m_ziel(ziel), p(ziel.data() + ziel.size()), m_ende(p) {}
    ~Zeilenpuffer() { m_ziel.resize(p - m_ziel.data()); }
    Zeilenpuffer(const Zeilenpuffer&) = delete;
    Zeilenpuffer& operator=(const Zeilenpuffer&) = delete;

    // At least n bytes of room behind p.
    void Platz(qsizetype n)
    {
        if (m_ende - p < n)
            Wachsen(n);
    }
    void Bytes(const char* bytes, qsizetype n);
    void Bytes(const QByteArray& bytes) { Bytes(bytes.constData(), bytes.size()); }
    // The bytes written since the start, the target's earlier bytes included.
    qsizetype Groesse() const { return p - m_ziel.constData(); }

private:
    QByteArray& m_ziel;

public:
    char* p;

private:
    char* m_ende;

    void Wachsen(qsizetype n);
};

// Room a number written by the writers below may take: sign, 20 digits,
// separator, 6 decimals.
inline constexpr qsizetype kZahlPlatz = 32;

// ExportZahl(wert) with the given decimal separator at p, for values whose
// whole part fits 64 bits; nullptr for the others.
char* ExportZahlSchreiben(char* p, double wert, char dezimalzeichen);

// FormatDezimal(wert, stellen) with the given decimal separator at p, for
// values below 2^30 that a decimal of at most 6 places writes exactly (what
// the instruments send); nullptr for the others.
char* FestZahlSchreiben(char* p, double wert, int32_t stellen, char dezimalzeichen);

// The text of a file or a copy: the code page of this run or UTF-8.
QByteArray ZeilenKodiert(bool utf8, const QString& text);

// The date and time texts of day numbers in a locale's formats: each day's
// date made once, and with a time format without milliseconds each whole
// second's time, which repeats from day to day.
class Zeittexte {
public:
    Zeittexte(const QLocale& locale, const QString& datumsformat, const QString& zeitformat, bool utf8);
    // Takes the day and time of `datum`; false for a value no calendar holds.
    bool Setzen(double datum);
    // The texts of the last Setzen that returned true.
    const QByteArray& Tag() const { return m_tagText; }
    const QByteArray& Zeit();
    // The texts of any day number, the slow way, as the table shows them.
    QByteArray TagLangsam(double datum) const;
    QByteArray ZeitLangsam(double datum) const;

private:
    QLocale m_locale;
    QString m_datumsformat, m_zeitformat;
    bool m_utf8 = false;
    QDate m_tag;
    int m_ms = 0;
    QByteArray m_tagText;
    QByteArray m_zeitText;
    bool m_ganzeSekunden = false;
    std::vector<QByteArray> m_sekunden; // made at the first time of day
};

// The error text of a sensor error value in the program's language, made
// once per value; in quotes (a quote inside doubled) for a delimited file.
class Fehlertexte {
public:
    Fehlertexte(bool utf8, bool zitiert) : m_utf8(utf8), m_zitiert(zitiert) {}
    const QByteArray& Text(double wert);

private:
    bool m_utf8, m_zitiert;
    std::map<double, QByteArray> m_texte;
};

// The record lines of a delimited export: record number, date cells, one
// cell a channel, the L-Id text, the end of line.
class Exportzeilen {
public:
    // `K` instrument channels are written; `lid` adds the L-Id channel.
    Exportzeilen(const Messdaten& daten, const Exportformat& format, int K, bool lid);

    // Appends the lines of records von..bis (1-based, inclusive). The data
    // set may have grown since the last call.
    void Anhaengen(QByteArray& ziel, int32_t von, int32_t bis);

private:
    void Datum(Zeilenpuffer& s, double datum);
    void LIdText(Zeilenpuffer& s, double wert);

    const Messdaten& m_daten;
    const Exportformat& m_format;
    std::vector<const double*> m_kanaele;
    const double* m_lidWerte = nullptr;
    int m_K = 0;
    bool m_lid = false;

    Zeittexte m_zeittexte;
    // Unix dates: records of one day share their date text.
    QDate m_tag;
    QByteArray m_tagText;
    Fehlertexte m_fehlertexte;
    std::unordered_map<long, QByteArray> m_lidTexte;
};

} // namespace kovra
