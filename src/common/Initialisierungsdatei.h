#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kovra {

// A text file of "[section]" lines each followed by "key=value" lines, in the
// 8-bit code page. Section and key names compare without regard to case. A
// new section lands at the end of the file and a new key at the end of its
// section, so a file written key by key keeps the order of writing. Lines
// that are neither, and blanks around names and values, are passed over; the
// first of two equal sections or keys counts.
class Initialisierungsdatei {
public:
    // Longest text value handed out; longer values are cut.
    static constexpr int kMaxWertlaenge = 199;

    Initialisierungsdatei() = default;

    // The file's content as found on disk; unreadable or damaged bytes never
    // fail: what is not a section or key line is passed over.
    static Initialisierungsdatei AusBytes(QByteArrayView bytes);
    // Empty when the file does not exist, cannot be read or is larger than
    // any file of this kind can be (kMaxDateigroesse).
    static constexpr qint64 kMaxDateigroesse = 16 << 20;
    static Initialisierungsdatei Laden(const QString& pfad);

    QByteArray Bytes() const;
    // Writes through a temporary file that replaces the target only when
    // complete. Returns false with the reason in `fehler`.
    bool Speichern(const QString& pfad, QString* fehler = nullptr) const;

    // The value cut to `maxLaenge` characters, or nothing when the key is
    // missing.
    std::optional<QString> Wert(const QString& sektion, const QString& schluessel,
                                int maxLaenge = kMaxWertlaenge) const;
    QString Text(const QString& sektion, const QString& schluessel, const QString& vorgabe = {}) const;
    // The number at the start of the value (optional minus, decimal digits);
    // `vorgabe` when the key is missing or empty, 0 when the value does not
    // start with a number. Numbers beyond the 64-bit range saturate.
    int64_t Zahl(const QString& sektion, const QString& schluessel, int64_t vorgabe) const;

    // Sets a key, appending section and key when they are new.
    void Schreibe(const QString& sektion, const QString& schluessel, const QString& wert);

    bool HatSektion(const QString& sektion) const;
    int Sektionszahl() const { return int(m_sektionen.size()); }

private:
    struct Eintrag {
        QString schluessel;
        QString wert;
    };
    struct Sektion {
        QString name;
        std::vector<Eintrag> eintraege;
        QHash<QString, int> index; // lower-case key -> first entry
    };

    const Sektion* Finde(const QString& sektion) const;
    Sektion& Anlegen(const QString& sektion);
    static void Setzen(Sektion& s, const QString& schluessel, const QString& wert);

    std::vector<Sektion> m_sektionen;
    QHash<QString, int> m_index; // lower-case section name -> first section
};

// The leading number of a text as the reader takes it: optional minus and
// decimal digits after leading blanks; nothing when there is none.
std::optional<int64_t> FuehrendeZahl(QStringView text);

} // namespace kovra
