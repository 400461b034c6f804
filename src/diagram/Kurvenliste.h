#pragma once

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace kovra {

// The curve list: one entry per data source with a check box per channel,
// joined by connector lines. Entries and channels count from 1. Clicking an
// entry's name ticks all its channels, or clears them when the first one is
// ticked. Past a certain height the list scrolls instead of growing.
class Kurven : public QWidget {
    Q_OBJECT

public:
    explicit Kurven(QWidget* parent = nullptr);

    // Column headings, then the button texts of language base `lan`.
    void Init(int16_t lan, const QString& eintraege, const QString& kanaele);
    void SetLanguage(int16_t lan);

    // Appends an entry; a count of 0 becomes 1 (a channel without caption).
    void AddItem(const QString& name, int32_t& count, const QStringList& captions);
    void Clear();

    // Channel k of entry n ticked; false, and no effect, outside the list.
    bool Item(int n, int k) const;
    void SetItem(int n, int k, bool an);

    int Loggercount() const { return int(m_eintraege.size()); }
    int Kurvencount(int n) const;
    QString LoggerName(int n) const;
    QString KurvenName(int n, int k) const;

    // New boxes start clear in single-choice mode, and ticking one clears the others.
    bool SingleSelect() const { return m_einzeln; }
    void SetSingleSelect(bool einzeln) { m_einzeln = einzeln; }
    QString Caption() const;
    void SetCaption(const QString& text);

    static QString VersionString();

    // The list scrolls once its content is higher than this (pixels).
    int MaximaleHoehe() const;
    QScrollArea* Bereich() const { return m_bereich; }

signals:
    // After every click on a check box.
    void Change();

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    struct Eintrag {
        QLabel* name;
        std::vector<QCheckBox*> kanaele;
    };
    QCheckBox* Box(int n, int k) const;
    void Geklickt(QCheckBox* box);
    void NameGeklickt(int n);
    void Alle(bool an);
    void Anpassen();
    void LinienZeichnen();

    std::vector<Eintrag> m_eintraege;
    bool m_einzeln = false;
    QLabel* m_kopfEintraege = nullptr; // Kurven
    QLabel* m_kopfKanaele = nullptr;   // lbl_Bezeichner
    QScrollArea* m_bereich = nullptr;  // frm_Logger(1) with VScroll
    QWidget* m_liste = nullptr;
    QPushButton* m_alle = nullptr;  // btn_all
    QPushButton* m_keine = nullptr; // btn_none
};

} // namespace kovra
