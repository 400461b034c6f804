#pragma once

#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace kovra {

// The diagram's own small dialogs. They take their texts from the language
// base the diagram was given and leave the acting to the diagram.

// "&Settings.." as a window title: without the accelerator and the dots.
QString DialogTitel(const QString& menuetext);

class frm_DiagrammName : public QDialog {
    Q_OBJECT
public:
    // An unnamed diagram proposes text 916.
    frm_DiagrammName(int16_t sprache, const QString& name, QWidget* parent = nullptr);
    QString Name() const;

private:
    QLineEdit* m_name = nullptr;
};

class frm_KurvenLoeschen : public QDialog {
    Q_OBJECT
public:
    struct Eintrag {
        int gruppe;
        int serie;
        QString text;
    };
    frm_KurvenLoeschen(int16_t sprache, const std::vector<Eintrag>& serien, QWidget* parent = nullptr);
    // The ticked series as (group, series).
    std::vector<std::pair<int, int>> Gewaehlt() const;

private:
    std::vector<Eintrag> m_serien;
    QListWidget* m_liste = nullptr;
};

class frm_DiagrammEinstellungen : public QDialog {
    Q_OBJECT
public:
    struct Gruppenbereich {
        QString name;
        double ymin;
        double ymax;
    };
    struct Zoomangabe {
        int gruppe;
        double tmin, tmax, ymin, ymax; // times as day numbers
    };
    frm_DiagrammEinstellungen(int16_t sprache, double tmin, double tmax, const std::vector<Gruppenbereich>& gruppen,
                              const QStringList& quellen, QWidget* parent = nullptr);
    // What the fields ask for; nothing when a number is unreadable or a
    // range is empty.
    std::optional<Zoomangabe> Angabe() const;

private:
    void GruppeGewaehlt(int index);
    void OkGeklickt();

    int16_t m_sprache;
    std::vector<Gruppenbereich> m_gruppen;
    QComboBox* m_gruppe = nullptr;
    QDateTimeEdit* m_tmin = nullptr;
    QDateTimeEdit* m_tmax = nullptr;
    QLineEdit* m_ymin = nullptr;
    QLineEdit* m_ymax = nullptr;
};

class frm_DatenLabel : public QDialog {
    Q_OBJECT
public:
    // punkt describes the chosen data point for the user.
    frm_DatenLabel(int16_t sprache, const QString& punkt, const QString& vorschlag, QWidget* parent = nullptr);
    QString Text() const;

private:
    QLineEdit* m_text = nullptr;
};

// Size and resolution of a PNG export.
class frm_Bildgroesse : public QDialog {
    Q_OBJECT
public:
    frm_Bildgroesse(int16_t sprache, QSize groesse, int dpi, QWidget* parent = nullptr);
    QSize Groesse() const;
    int Dpi() const;

private:
    QSpinBox* m_breite = nullptr;
    QSpinBox* m_hoehe = nullptr;
    QSpinBox* m_dpi = nullptr;
};

// Part `teil` (from 0) of a text that holds several, split by "|".
QString Textteil(int16_t sprache, int n, int teil);

} // namespace kovra
